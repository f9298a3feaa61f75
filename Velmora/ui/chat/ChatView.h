#pragma once

#include "documents/CameraImport.h"
#include "documents/GeneratedFile.h"
#include "ui/chat/ChatRequest.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

class ChatHeader;
class QDeadlineTimer;
class ChatHistoryView;
class ChatModel;
class AppBackdrop;
class DropHighlight;
class EmptyChatState;
class InputBar;
class MessageList;
class QShortcut;
class SetAsideNotice;
class SettingsPanel;
class SettingsView;
class VoiceControls;

// The chat tab: the header, the settings panel when open, the conversation (or the empty
// chat's introduction), and the input bar; the saved-chats sheet opens over it. It owns
// the chat's model for as long as it lives, saves the chat whenever a turn ends, takes
// dropped and picked files as attachments, and takes the requests from outside it is
// handed (the app's URLs) into its input, where they wait for the user's Send.
class ChatView : public QWidget {
    Q_OBJECT
public:
    // The file dialogs, replaceable for tests. An empty answer means the user cancelled.
    struct Dialogs {
        std::function<QList<QUrl>(QWidget* parent)> chooseAttachments;
        std::function<QString(QWidget* parent, const GeneratedFile& file)> chooseSavePath;
    };

    // Puts the keyboard on the newest answer, from the input or anywhere in the chat.
    static constexpr QKeyCombination newestAnswerKey{Qt::AltModifier, Qt::Key_Up};
    // Puts the keyboard back in the input, from anywhere in the chat.
    static constexpr QKeyCombination inputKey{Qt::AltModifier, Qt::Key_Down};
    // The two keys, as the input's description tells a screen-reader user.
    static QString keysHelp();

    explicit ChatView(QWidget* parent = nullptr);

    ChatModel& model() { return *m_model; }
    ChatHeader* header() const { return m_header; }
    // The settings panel while it is open.
    SettingsPanel* settingsPanel() const;
    EmptyChatState* emptyState() const { return m_emptyState; }
    // The open saved-chats sheet and settings form, if any.
    ChatHistoryView* historyView() const;
    SettingsView* settingsForm() const;
    MessageList* messageList() const { return m_list; }
    InputBar* inputBar() const { return m_inputBar; }
    DropHighlight* dropHighlight() const { return m_dropHighlight; }
    // Says once which data files could not be read at start and where they were set aside.
    SetAsideNotice* setAsideNotice() const { return m_setAsideNotice; }
    VoiceControls* voiceControls() const { return m_voiceControls; }
    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }
    // The scanner a scan asks for its page; tests give a stand-in.
    void setScanner(CameraImport::PageScanner scanPage) { m_scanPage = std::move(scanPage); }

    // The phrase naming the language a text is to be translated into ("auf Englisch"):
    // the UI language for a foreign text, else English, or German for an English UI.
    static QString targetPhrase(const QString& text);

    // Nothing from outside reaches the model on its own: a request attaches its files and
    // fills the input, and then waits for the user's Send.
    QCoro::Task<> takeRequest(ChatRequest item);
    void focusInput();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggleSettings();
    // Closes the open settings panel; the focus goes to the button that opens it.
    void closeSettings();
    void showHistory();
    void showSettingsForm();
    void attachChosenFiles();
    void saveFile(const GeneratedFile& file);
    // The input bar shows the scan under way until its page is attached or Cancel lets it go.
    QCoro::Task<> scanDocument();
    void cancelScan();
    QCoro::Task<> takePhoto();
    // A scanned page or a photo is attached like a picked file; without a device the
    // error line says what was looked for.
    void attachImported(const CameraImport::Imported& imported);
    void fillInput(const QString& text);
    void keepOnQuit();
    void awaitTurnEnd(const QDeadlineTimer& deadline);

    ChatModel* m_model;
    // The example prompts of the UI language when the view was made.
    QStringList m_examples;
    ChatHeader* m_header;
    QPointer<SettingsPanel> m_settings;
    // Escape, while the settings panel is open.
    QShortcut* m_settingsEscape;
    EmptyChatState* m_emptyState;
    QPointer<ChatHistoryView> m_history;
    QPointer<SettingsView> m_settingsForm;
    MessageList* m_list;
    InputBar* m_inputBar;
    DropHighlight* m_dropHighlight;
    AppBackdrop* m_backdrop;
    SetAsideNotice* m_setAsideNotice;
    VoiceControls* m_voiceControls;
    Dialogs m_dialogs;
    // What the last request from outside wrote into the input.
    QString m_requestText;
    // Changes made for the user before the running turn began (EndingGate).
    quint64 m_changesBeforeTurn = 0;
    CameraImport::PageScanner m_scanPage = SaneScanner::scanPage;
    // The scan under way, if any.
    std::optional<std::stop_source> m_scan;
};
