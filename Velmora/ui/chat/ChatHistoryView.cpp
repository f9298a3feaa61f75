/*
 * Shows the stored chats as rows that are rebuilt from ChatHistory whenever it reports a change,
 * so the rows are a view and the history stays the source of truth. Deleting never touches a row
 * directly: a request goes through askToDelete or askToDeleteAll to confirm, the confirmed
 * callback changes ChatHistory, and its chatsChanged signal leads back to syncRows. Opening a chat
 * hands it to the callback given at construction and closes the sheet. Keys pressed on a row or a
 * header button pass through eventFilter first; what it leaves alone can still reach
 * keyPressEvent.
 */
#include "ui/chat/ChatHistoryView.h"

#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "engine/NoteCount.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "ui/Accessibility.h"
#include "ui/AppBackdrop.h"
#include "ui/Confirmation.h"
#include "ui/GlassButton.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/NewWidgetScope.h"
#include "ui/Surface.h"
#include "ui/Symbols.h"
#include "ui/chat/SavedChatRow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int sheetWidth = 460;
constexpr int sheetHeight = 500;

}

ChatHistoryView::ChatHistoryView(OpenAction onOpen, Clock clock, QWidget* parent)
    : QDialog(parent), m_onOpen(std::move(onOpen)), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("savedChats"));
    setWindowTitle(Lang::t(QStringLiteral("Chats"), QStringLiteral("Chats"), QStringLiteral("Chattar")));
    setMinimumSize(sheetWidth, sheetHeight);
    // Made first, so it lies under everything else.
    m_backdrop = new AppBackdrop(this);
    auto* column = Layouts::column(this, 0);
    // The header comes before the first syncRows because it creates the Delete all button that
    // syncRows enables or disables.
    column->addWidget(makeHeaderBar());

    m_content = new QStackedWidget(this);
    auto* list = new QWidget;
    Accessibility::setRole(list, QAccessible::List);
    list->setAccessibleName(windowTitle());
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(14, 5, 14, 5);
    m_list->setSpacing(10);
    // The stretch stays the last item of the layout and pushes a short list to the top; syncRows
    // relies on it being there.
    m_list->addStretch(1);
    m_scroller = Layouts::clearScroller(list, m_content);
    m_scroller->setWidgetResizable(true);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The order of these two pages matters: syncRows selects them by number, 0 for the list and 1
    // for the empty state.
    m_content->addWidget(m_scroller);
    m_content->addWidget(makeEmptyContent());
    column->addWidget(m_content, 1);

    // The signal only reports later changes, so the direct call below it fills the list the first
    // time.
    connect(&ChatHistory::shared(), &ChatHistory::chatsChanged, this, &ChatHistoryView::syncRows);
    syncRows();
}

void ChatHistoryView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The backdrop belongs to no layout, so it has to follow the size of the sheet by hand.
    m_backdrop->setGeometry(rect());
}

// The sheet opens on the newest chat, or on "Done" when there is none: never on a button
// that deletes.
void ChatHistoryView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* first = m_rows.isEmpty() ? static_cast<QWidget*>(m_done) : m_rows.first()) {
        first->show();
        first->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* ChatHistoryView::makeHeaderBar() {
    auto* frame = new QWidget(this);
    auto* outer = new QHBoxLayout(frame);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* tile = new Surface(Palette::aiBubble(), Surface::Corners::all(22), frame);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    auto* title = new QLabel(Lang::t(QStringLiteral("Chats"), QStringLiteral("Chats"), QStringLiteral("Chattar")), tile);
    title->setFont(Look::font(Look::TextStyle::title2, QFont::DemiBold));
    row->addWidget(title);
    row->addStretch(1);
    using GlassButton::Shows;
    m_deleteAll = GlassButton::destructive(
        Lang::t(QStringLiteral("Alle löschen"), QStringLiteral("Delete all"), QStringLiteral("Radera alla")),
        QStringLiteral("trash"), Shows::titleAndSymbol, tile);
    m_deleteAll->setObjectName(QStringLiteral("deleteAll"));
    m_deleteAll->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_deleteAll, &QToolButton::clicked, this, &ChatHistoryView::askToDeleteAll);
    // The filter on the header's buttons is what lets the arrow keys lead from them into the rows.
    m_deleteAll->installEventFilter(this);
    row->addWidget(m_deleteAll);
    m_done = GlassButton::make(Lang::t(QStringLiteral("Fertig"), QStringLiteral("Done"), QStringLiteral("Klar")),
                               QString(), Shows::titleAndSymbol, tile);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_done, &QToolButton::clicked, this, &QDialog::accept);
    m_done->installEventFilter(this);
    row->addWidget(m_done);
    outer->addWidget(tile);
    return frame;
}

QWidget* ChatHistoryView::makeEmptyContent() {
    // The page is a child of m_content, which therefore has to exist before this call.
    auto* empty = new QWidget(m_content);
    empty->setObjectName(QStringLiteral("noChats"));
    auto* column = Layouts::column(empty, 8);
    column->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("bubble.left.and.bubble.right"), 44, Look::secondary(),
                                      devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new QLabel(
        Lang::t(QStringLiteral("Noch keine Chats"), QStringLiteral("No chats yet"), QStringLiteral("Inga chattar än")), empty);
    title->setFont(Look::font(Look::TextStyle::title3, QFont::DemiBold));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* description = new QLabel(Lang::t(QStringLiteral("Jeder Chat wird automatisch gespeichert."),
                                           QStringLiteral("Every chat is saved automatically."),
                                           QStringLiteral("Varje chatt sparas automatiskt.")),
                                   empty);
    Look::setForeground(description, Look::secondary());
    column->addWidget(description, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// A row that had the focus hands it to the row now in its place, so that the keyboard
// stays in the list after a deletion.
void ChatHistoryView::syncRows() {
    const NewWidgetScope quiet;
    // Read before the rows are deleted, since the focus goes with them. If something other than a
    // row has the focus, the cast gives null, which is not in the list, and the result is -1.
    const qsizetype focusedAt = m_rows.indexOf(qobject_cast<SavedChatRow*>(focusWidget()));
    for (SavedChatRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    const ChatHistory& history = ChatHistory::shared();
    // The clock is read once, so that all rows are built against the same moment.
    const QDateTime now = m_clock();
    for (const SavedChat& chat : history.chats()) {
        auto* row = new SavedChatRow(chat, history.memoryName(chat), now, m_list->parentWidget());
        // The lambda keeps its own copy of the chat, because the loop's reference does not outlive
        // the loop.
        connect(row, &SavedChatRow::openRequested, this, [this, chat] { openChat(chat); });
        const QUuid id = chat.id;
        connect(row, &SavedChatRow::deleteRequested, this, [this, id] { askToDelete({id}); });
        row->installEventFilter(this);
        // Inserts just before the closing stretch: with two rows and the stretch the count is 3,
        // so the new row goes to index 2, after both rows and in the order of the history.
        m_list->insertWidget(m_list->count() - 1, row);
        m_rows.append(row);
    }
    m_content->setCurrentIndex(m_rows.isEmpty() ? 1 : 0);
    m_deleteAll->setEnabled(!m_rows.isEmpty());
    if (focusedAt >= 0 && !m_rows.isEmpty()) {
        // If the last of three rows had the focus and was deleted, focusedAt is 2 and two rows
        // remain, so min(2, 1) picks the new last row. In any other place the index stays and
        // names the row that moved up.
        SavedChatRow* inPlace = m_rows.at(std::min(focusedAt, m_rows.size() - 1));
        // A hidden widget takes no focus, and the layout shows its new rows only later.
        inPlace->show();
        inPlace->setFocus(Qt::TabFocusReason);
    }
}

void ChatHistoryView::openChat(const SavedChat& chat) {
    // The callback runs while the sheet is still open. ChatView uses it to put the focus on its
    // input, which then has the keyboard once the sheet has closed.
    m_onOpen(chat);
    accept();
}

// The marks live only in the rows, so they are collected afresh for each key press, in the order
// shown.
QList<QUuid> ChatHistoryView::markedChats() const {
    QList<QUuid> marked;
    for (const SavedChatRow* row : m_rows) {
        if (row->isMarked())
            marked.append(row->chat().id);
    }
    return marked;
}

// Delete asks about the marked chats; Return is "Done".
void ChatHistoryView::keyPressEvent(QKeyEvent* event) {
    const QList<QUuid> marked = markedChats();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !marked.isEmpty()) {
        askToDelete(marked);
        return;
    }
    // Handled here because QDialog would look for a default push button on Return, and the header
    // has only tool buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The arrows lead from the header's buttons into the rows and from row to row; on a row,
// Return opens it and Delete asks about it (or about the marked chats, if any).
bool ChatHistoryView::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<SavedChatRow*>(watched);
    // Keeps the focused row in sight while the arrows move through a long list. The event itself
    // still goes on to the row.
    if (row && event->type() == QEvent::FocusIn)
        m_scroller->ensureWidgetVisible(row);
    if (event->type() != QEvent::KeyPress || m_rows.isEmpty())
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // For a header button row is null and at is -1, which the steps below use to tell buttons from
    // rows.
    const qsizetype at = m_rows.indexOf(row);
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const qsizetype step = key == Qt::Key_Down ? 1 : -1;
        // From a header button, Down goes to the first row and Up to the last. Between rows the
        // index is clamped: with four rows, Down on index 3 gives 4 and is held at 3, so the focus
        // stops at the ends and does not wrap or return to the header.
        const qsizetype next = at < 0 ? (step > 0 ? 0 : m_rows.size() - 1) : std::clamp<qsizetype>(at + step, 0, m_rows.size() - 1);
        m_rows.at(next)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (at < 0)
        return QDialog::eventFilter(watched, event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        openChat(row->chat());
        // The key ends here; passed on, it could reach keyPressEvent, which takes Return as
        // "Done".
        return true;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const QList<QUuid> marked = markedChats();
        // Marked chats take precedence over the focused one: with A and B marked and the focus on
        // C, the question is about A and B, and C stays.
        askToDelete(marked.isEmpty() ? QList<QUuid>{row->chat().id} : marked);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ChatHistoryView::askToDelete(const QList<QUuid>& chatIDs) {
    if (chatIDs.isEmpty())
        return;
    const QString title = chatIDs.size() == 1
        ? Lang::t(QStringLiteral("Chat löschen?"), QStringLiteral("Delete chat?"), QStringLiteral("Radera chatten?"))
        : Lang::t(QStringLiteral("%1 Chats löschen?"), QStringLiteral("Delete %1 chats?"),
                  QStringLiteral("Radera %1 chattar?"))
              .arg(chatIDs.size());
    // The callback holds a copy of the IDs, not of rows, because it runs after the answer, and
    // each deletion may rebuild the rows.
    confirm(title, Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera")), chatIDs,
            [chatIDs] {
                for (const QUuid& id : chatIDs)
                    ChatHistory::shared().deleteChat(id);
            });
}

void ChatHistoryView::askToDeleteAll() {
    QList<QUuid> all;
    for (const SavedChat& chat : ChatHistory::shared().chats())
        all.append(chat.id);
    // The collected IDs serve only to word the consequences; the deletion itself is left to
    // deleteAll.
    confirm(Lang::t(QStringLiteral("Alle Chats löschen?"), QStringLiteral("Delete all chats?"),
                    QStringLiteral("Radera alla chattar?")),
            Lang::t(QStringLiteral("Alle löschen"), QStringLiteral("Delete all"), QStringLiteral("Radera alla")), all,
            [] { ChatHistory::shared().deleteAll(); }, setAsideConsequence());
}

QString ChatHistoryView::consequences(const QList<QUuid>& chatIDs) {
    // The archive keeps a chat's exchanges for the model to search; they go with the chat.
    const QString archive = u' '
        + Lang::t(QStringLiteral("Die Gespräche werden auch aus dem Gesprächsarchiv gelöscht."),
                  QStringLiteral("The exchanges are deleted from the conversation archive too."),
                  QStringLiteral("Samtalen raderas också ur samtalsarkivet."));
    const QList<ContextWindow> going = ChatHistory::shared().windowsGoingWith(chatIDs);
    if (going.isEmpty())
        return Lang::t(QStringLiteral("Gedächtnisfenster und Notizen bleiben erhalten."),
                       QStringLiteral("Memory windows and notes stay."),
                       QStringLiteral("Minnesfönster och anteckningar finns kvar."))
            + archive;
    QStringList named;
    for (const ContextWindow& window : going) {
        const int notes = int(ContextStore::shared().notes(window).size());
        // Both values go in with a single arg call, so a window name that happens to contain "%2"
        // is not itself replaced.
        named.append(Lang::t(QStringLiteral("»%1« mit %2"), QStringLiteral("»%1« with %2"), QStringLiteral("»%1« med %2"))
                         .arg(window.name, NoteCount::text(notes)));
    }
    return Lang::t(QStringLiteral("Mit gelöscht werden diese Gedächtnisfenster und ihre Notizen: "),
                   QStringLiteral("These memory windows and their notes are deleted too: "),
                   QStringLiteral("Dessa minnesfönster och deras anteckningar raderas också: "))
        + named.join(QStringLiteral(", ")) + u'.' + archive;
}

// Deleting every chat also deletes the unreadable files set aside earlier, which hold chats and notes.
QString ChatHistoryView::setAsideConsequence() {
    QStringList names;
    // Gathers the copies of both stores, and shows only file names, without their folders.
    for (const QString& path : ChatHistory::shared().setAsideCopies() + ContextStore::shared().setAsideCopies())
        names.append(QFileInfo(path).fileName());
    if (names.isEmpty())
        return QString();
    // Starts with a space because confirm appends it directly to the sentence from consequences.
    return u' '
        + Lang::t(QStringLiteral("Auch die beiseitegelegten unlesbaren Dateien werden gelöscht: "),
                  QStringLiteral("The unreadable files that were set aside are deleted too: "),
                  QStringLiteral("De olästa filerna som lades undan raderas också: "))
        + names.join(QStringLiteral(", ")) + u'.';
}

// A request made while a question is visible is dropped together with its onConfirm; the open
// question keeps its own text and callback. The consequences are worked out when the question is
// put, not when it is answered. The pointer is a QPointer, so it turns null by itself once the box
// is deleted.
void ChatHistoryView::confirm(const QString& title, const QString& action, const QList<QUuid>& chatIDs,
                              std::function<void()> onConfirm, const QString& more) {
    // A closed question lingers until deleted later; only an open one blocks another.
    if (!m_confirmation || !m_confirmation->isVisible())
        m_confirmation = Confirmation::ask(this, title, action, consequences(chatIDs) + more, std::move(onConfirm));
}
