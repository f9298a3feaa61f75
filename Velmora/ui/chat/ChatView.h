#pragma once

#include "app/AppInbox.h"
#include "documents/CameraImport.h"
#include "documents/GeneratedFile.h"

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class ChatModel;
class AppBackdrop;
class DropHighlight;
class InputBar;
class MessageList;
class VoiceControls;

// The chat tab: the model's readiness on top, the conversation, and the input bar. It owns
// the chat's model for as long as it lives, saves the chat whenever a turn ends, takes
// dropped and picked files as attachments, and takes requests from outside (the app's
// URLs) into its input, where they wait for the user's Send.
class ChatView : public QWidget {
    Q_OBJECT
public:
    // The file dialogs, replaceable for tests. An empty answer means the user cancelled.
    struct Dialogs {
        std::function<QList<QUrl>(QWidget* parent)> chooseAttachments;
        std::function<QString(QWidget* parent, const GeneratedFile& file)> chooseSavePath;
    };

    explicit ChatView(QWidget* parent = nullptr);

    ChatModel& model() { return *m_model; }
    MessageList* messageList() const { return m_list; }
    InputBar* inputBar() const { return m_inputBar; }
    DropHighlight* dropHighlight() const { return m_dropHighlight; }
    VoiceControls* voiceControls() const { return m_voiceControls; }
    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The phrase naming the language a text is to be translated into ("auf Englisch"):
    // the UI language for a foreign text, else English, or German for an English UI.
    static QString targetPhrase(const QString& text);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader();
    void takeInboxItem();
    QCoro::Task<> handleInbox(AppInbox::Item item);
    void focusInput();
    void attachChosenFiles();
    void saveFile(const GeneratedFile& file);
    // A scanned page or a photo is attached like a picked file; without a device the
    // error line says what was looked for.
    QCoro::Task<> attachImported(QCoro::Task<CameraImport::Imported> importing);

    ChatModel* m_model;
    MessageList* m_list;
    InputBar* m_inputBar;
    DropHighlight* m_dropHighlight;
    AppBackdrop* m_backdrop;
    VoiceControls* m_voiceControls;
    Dialogs m_dialogs;
};
