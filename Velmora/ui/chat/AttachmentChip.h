#pragma once

#include "documents/ChatAttachment.h"
#include "ui/Surface.h"

class QLabel;

// An attachment that waits for the next message: its kind, name, whether its text was cut
// (or is kept whole as a long document), and a button that takes it off again. The chip
// takes the keyboard focus; Delete, Backspace or Space then takes it off.
class AttachmentChip : public Surface {
    Q_OBJECT
public:
    explicit AttachmentChip(const ChatAttachment& attachment, QWidget* parent = nullptr);

    // "lang · 12.345 Zeichen", "gekürzt" or empty, in the UI language.
    static QString statusWord(const ChatAttachment& attachment);

    QUuid attachmentID() const { return m_id; }

signals:
    void removeRequested(const QUuid& attachmentID);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QUuid m_id;
};
