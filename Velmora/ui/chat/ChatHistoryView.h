#pragma once

#include "memory/Clock.h"
#include "memory/SavedChat.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <functional>

class AppBackdrop;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SavedChatRow;

// The saved-chats sheet: every saved chat, newest first. A click, or Return on the row the
// arrows reached, opens one and closes the sheet; one chat, the marked ones (Delete key) or
// all of them can be deleted, each time after a question that names the memory windows and
// notes that go with them.
class ChatHistoryView : public QDialog {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const SavedChat&)>;

    explicit ChatHistoryView(OpenAction onOpen, Clock clock = systemClock(), QWidget* parent = nullptr);

    QList<SavedChatRow*> rows() const { return m_rows; }
    QToolButton* deleteAllButton() const { return m_deleteAll; }
    QToolButton* doneButton() const { return m_done; }
    // The open question before a deletion, if any.
    QMessageBox* confirmation() const { return m_confirmation; }

    // Asks first, then deletes these chats one after another.
    void askToDelete(const QList<QUuid>& chatIDs);
    void askToDeleteAll();
    // What a deletion of these chats takes along, in the UI language.
    static QString consequences(const QList<QUuid>& chatIDs);
    // What deleting every chat takes along besides: the unreadable files set aside; empty when none lie there.
    static QString setAsideConsequence();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeaderBar();
    QWidget* makeEmptyContent();
    void syncRows();
    void openChat(const SavedChat& chat);
    QList<QUuid> markedChats() const;
    // `more` follows what the deletion of the chats takes along.
    void confirm(const QString& title, const QString& action, const QList<QUuid>& chatIDs,
                 std::function<void()> onConfirm, const QString& more = QString());

    AppBackdrop* m_backdrop;
    OpenAction m_onOpen;
    Clock m_clock;
    QToolButton* m_deleteAll;
    QToolButton* m_done;
    QStackedWidget* m_content;
    QScrollArea* m_scroller;
    QVBoxLayout* m_list;
    QList<SavedChatRow*> m_rows;
    QPointer<QMessageBox> m_confirmation;
};
