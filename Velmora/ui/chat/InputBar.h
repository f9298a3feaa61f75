#pragma once

#include <QWidget>

class AttachmentChip;
class ChatModel;
class MessageField;
class QHBoxLayout;
class QLabel;
class QTimer;
class QToolButton;
class Spinner;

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
    QLabel* readingLabel() const { return m_reading; }
    QToolButton* cancelLoadingButton() const { return m_cancelLoading; }
    // Starts a turn with what the field holds; the model ignores it when there is nothing
    // to send or a turn is running.
    void send();

signals:
    // The user wants to pick files to attach.
    void attachRequested();

private:
    QWidget* makeChipsRow();
    QWidget* makeControls();
    void syncChips();
    void syncReading();
    void syncSendButton();
    void syncPlaceholder();
    void removeAttachment(const QUuid& id);

    ChatModel& m_model;
    QWidget* m_chipsRow;
    QHBoxLayout* m_chips;
    QList<AttachmentChip*> m_attachmentChips;
    Spinner* m_spinner;
    QLabel* m_reading;
    QToolButton* m_cancelLoading;
    // Asks the model for the pages read while files load.
    QTimer* m_readingPoll;
    QToolButton* m_attach;
    MessageField* m_field;
    QToolButton* m_send;
};
