#pragma once

#include "memory/SavedChat.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

// One saved chat in the saved-chats sheet: title, memory window, the last answer and how
// long ago. A click opens it; a click with Ctrl or Shift marks it for deleting several.
class SavedChatRow : public QWidget {
    Q_OBJECT
public:
    SavedChatRow(const SavedChat& chat, const std::optional<QString>& memoryName, const QDateTime& now,
                 QWidget* parent = nullptr);

    // The text of the last answer as plain text: its "**" markers and the backslashes of its
    // escapes gone; nothing without an answer.
    static std::optional<QString> preview(const SavedChat& chat);

    const SavedChat& chat() const { return m_chat; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);
    // The lines as shown, top to bottom.
    QStringList shownLines() const;

signals:
    void openRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static QString spokenName(const SavedChat& chat, const std::optional<QString>& memoryName, const QString& date);

    SavedChat m_chat;
    bool m_marked = false;
};
