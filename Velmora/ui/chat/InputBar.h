#pragma once

#include <QSet>
#include <QWidget>
#include <optional>

class Announcer;
class AttachmentChip;
class BusyRow;
class ChatModel;
struct ChatAttachment;
class ClearScroller;
class FlowLayout;
class MessageField;
class QHBoxLayout;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

// The bottom strip of the chat: the attachments waiting for the next message, the growing
// text field bound to the model's input, and the send button.
class InputBar : public QWidget {
    Q_OBJECT
public:
    explicit InputBar(ChatModel& model, QWidget* parent = nullptr);

    // Whether the send button is live: not busy, no files loading, and a text with more
    // than blanks (line breaks count as text) or an attachment waiting.
    bool canSend() const;
    MessageField* field() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }
    QList<AttachmentChip*> attachmentChips() const { return m_attachmentChips; }
    QToolButton* attachButton() const { return m_attach; }
    QToolButton* scanButton() const { return m_scan; }
    QMenu* scanMenu() const { return m_scanMenu; }
    // Pops up the scan button's menu (scan a document, take a photo) just above it.
    void showScanMenu();
    QLabel* readingLabel() const;
    QToolButton* cancelLoadingButton() const;
    // The row that shows a scan is under way from the moment it is asked for, with Cancel.
    void showScanning(bool scanning);
    BusyRow* scanningRow() const { return m_scanning; }
    // The chips' row, which wraps the chips onto a few lines and scrolls through more.
    ClearScroller* chipScroller() const { return m_chipsRow; }
    // Starts a turn with what the field holds; the model ignores it when there is nothing
    // to send or a turn is running.
    void send();
    // The dictation and talk-mode buttons, placed between the text field and send.
    void placeVoiceButtons(QToolButton* mic, QToolButton* talk);
    // The message of a failed dictation start, in red above the controls; none hides it.
    void showDictationError(const std::optional<QString>& error);
    QLabel* dictationError() const { return m_dictationError; }
    // The look of the bar's round buttons, washed in a tint.
    static QString roundButtonStyle(const QColor& tint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user wants to pick files to attach.
    void attachRequested();
    // The user wants a page scanned or a photo taken and attached.
    void scanRequested();
    void photoRequested();
    // The user no longer wants the scan that is under way.
    void scanCancelled();

private:
    ClearScroller* makeChipsRow();
    QWidget* makeReadingLine();
    QWidget* makeControls();
    QToolButton* makeScanButton(QWidget* parent);
    void nameScanEntries();
    QToolButton* circleButton(QWidget* parent, const QString& name, const QString& symbol) const;
    void syncChips();
    void announceArrivals(const QStringList& added);
    AttachmentChip* makeChip(const ChatAttachment& attachment);
    void orderTabChain();
    void syncChipsRow();
    void syncReading();
    void syncSendButton();
    void syncPlaceholder();
    void removeAttachment(const QUuid& id);
    static QString attachmentsName();

    ChatModel& m_model;
    ClearScroller* m_chipsRow;
    FlowLayout* m_chips;
    QList<AttachmentChip*> m_attachmentChips;
    QWidget* m_readingLine;
    BusyRow* m_reading;
    BusyRow* m_scanning;
    // Asks the model for the pages read while files load.
    QTimer* m_readingPoll;
    QToolButton* m_attach;
    QToolButton* m_scan;
    QMenu* m_scanMenu;
    MessageField* m_field;
    QToolButton* m_send;
    QHBoxLayout* m_controls = nullptr;
    QLabel* m_dictationError;
    Announcer* m_announcer;
    QStringList m_unannounced;  // files attached while more are being read
    std::optional<QString> m_refusal;  // files refused while more are being read
};
