#include "ui/memory/ArchiveView.h"

#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "platform/text/DateFormatter.h"
#include "ui/Accessibility.h"
#include "ui/Confirmation.h"
#include "ui/NewWidgetScope.h"
#include "ui/TabChain.h"
#include "ui/memory/MemoryLook.h"
#include "ui/memory/Tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

ArchiveView::ArchiveView(ContextStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* toolbar = new QHBoxLayout;
    toolbar->addStretch();
    auto* clearAll = new QPushButton(
        Lang::t(QStringLiteral("Alle löschen"), QStringLiteral("Delete all"), QStringLiteral("Radera alla")), this);
    clearAll->setObjectName(QStringLiteral("deleteAll"));
    connect(clearAll, &QPushButton::clicked, this, [this] { m_store.clearChats(); });
    toolbar->addWidget(clearAll);
    outer->addLayout(toolbar);

    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(navigationTitle());
    // The list inside is what a screen reader reads; the scroller is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    Accessibility::setRole(list, QAccessible::List);
    list->setAccessibleName(navigationTitle());
    auto* column = new QVBoxLayout(list);
    m_rows = new QVBoxLayout;
    column->addLayout(m_rows);
    column->addStretch();
    scroll->setWidget(list);
    outer->addWidget(scroll);

    connect(&m_store, &ContextStore::entriesChanged, this, &ArchiveView::refresh);
    refresh();
}

QString ArchiveView::navigationTitle() {
    return Lang::t(QStringLiteral("Gesprächsarchiv"), QStringLiteral("Conversation archive"),
                   QStringLiteral("Samtalsarkiv"));
}

// Answers are kept as the model wrote them; the archive shows them as the chat does, without
// the marks of bold text and escapes. The user's words stay as typed.
QString ArchiveView::readable(const QString& exchange) {
    const QString answerStart = QStringLiteral("\nKI: ");
    const qsizetype at = exchange.indexOf(answerStart);
    if (at < 0)
        return exchange;
    const qsizetype answer = at + answerStart.size();
    return exchange.left(answer) + MarkdownText::unescaped(exchange.mid(answer).remove(QStringLiteral("**")));
}

QString ArchiveView::openingWords(const QString& exchange) {
    return MemoryLook::openingWords(readable(exchange));
}

QString ArchiveView::deleteName(const QString& exchange) {
    return Lang::t(QStringLiteral("Löschen: "), QStringLiteral("Delete: "), QStringLiteral("Radera: ")) + openingWords(exchange);
}

// Delete or Backspace on an exchange's text or button asks to delete it, as the button does.
bool ArchiveView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_exchangeOf.contains(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            askToDelete(m_exchangeOf.value(watched));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* ArchiveView::firstFocus() const {
    return m_texts.isEmpty() ? nullptr : m_texts.first();
}

// A Delete button that had the focus hands it to the row now in its place.
void ArchiveView::refresh() {
    const NewWidgetScope quiet;
    const qsizetype focusedAt = m_deleteButtons.indexOf(qobject_cast<QPushButton*>(focusWidget()));
    m_deleteButtons.clear();
    m_texts.clear();
    m_exchangeOf.clear();
    MemoryLook::removeRows(m_rows);
    const QList<MemoryEntry> entries = m_store.entries();
    // The exchange archived last stands first.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->kind == MemoryEntry::Kind::chat)
            m_rows->addWidget(row(*entry));
    }
    TabChain::followTree(this);
    if (focusedAt < 0 || m_deleteButtons.isEmpty())
        return;
    QPushButton* inPlace = m_deleteButtons.at(std::min(focusedAt, m_deleteButtons.size() - 1));
    // A hidden widget takes no focus, and the layout shows its new rows only later.
    inPlace->parentWidget()->show();
    inPlace->setFocus(Qt::TabFocusReason);
}

void ArchiveView::askToDelete(const MemoryEntry& exchange) {
    if (m_confirmation && m_confirmation->isVisible())
        return;
    const QString remove = Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera"));
    m_confirmation = Confirmation::ask(
        this,
        Lang::t(QStringLiteral("Gespräch löschen?"), QStringLiteral("Delete exchange?"), QStringLiteral("Radera samtalet?")),
        remove,
        Lang::t(QStringLiteral("Es wird aus dem Gesprächsarchiv gelöscht."),
                QStringLiteral("It is deleted from the conversation archive."),
                QStringLiteral("Det raderas ur samtalsarkivet.")),
        [this, exchange] { m_store.remove(exchange); });
}

QWidget* ArchiveView::row(const MemoryEntry& exchange) {
    auto* tile = new Tile(nullptr, 12, 4);
    tile->setObjectName(QStringLiteral("exchangeRow"));
    Accessibility::setRole(tile, QAccessible::ListItem);
    // An exchange runs to thousands of characters, too many for a screen reader to speak as
    // a name.
    tile->setAccessibleName(openingWords(exchange.text));
    // The system's own date style: the interface language plays no part here.
    QLabel* date = MemoryLook::label(
        DateFormatter::withSkeleton(exchange.date, QStringLiteral("yMMMdjmm"), QLocale::system()), tile);
    MemoryLook::caption(date);
    MemoryLook::secondary(date);
    tile->column()->addWidget(date);
    QLabel* text = MemoryLook::selectableLabel(readable(exchange.text), tile);
    text->setAccessibleName(openingWords(exchange.text));
    tile->column()->addWidget(text);
    m_texts.append(text);
    m_exchangeOf.insert(text, exchange);
    text->installEventFilter(this);
    auto* remove = new QPushButton(
        Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera")), tile);
    remove->setFlat(true);
    remove->setObjectName(QStringLiteral("deleteExchange"));
    MemoryLook::caption(remove);
    remove->setAccessibleName(deleteName(exchange.text));
    m_exchangeOf.insert(remove, exchange);
    remove->installEventFilter(this);
    connect(remove, &QPushButton::clicked, this, [this, exchange] { askToDelete(exchange); });
    tile->column()->addWidget(remove, 0, Qt::AlignLeft);
    m_deleteButtons.append(remove);
    return tile;
}
