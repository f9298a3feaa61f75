#include "ui/memory/ArchiveView.h"

#include "engine/Lang.h"
#include "platform/text/DateFormatter.h"
#include "ui/memory/MemoryLook.h"
#include "ui/memory/Tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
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

void ArchiveView::refresh() {
    MemoryLook::removeRows(m_rows);
    const QList<MemoryEntry> entries = m_store.entries();
    // The exchange archived last stands first.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->kind == MemoryEntry::Kind::chat)
            m_rows->addWidget(row(*entry));
    }
}

QWidget* ArchiveView::row(const MemoryEntry& exchange) {
    auto* tile = new Tile(nullptr, 12, 4);
    tile->setObjectName(QStringLiteral("exchangeRow"));
    // The system's own date style: the interface language plays no part here.
    QLabel* date = MemoryLook::label(
        DateFormatter::withSkeleton(exchange.date, QStringLiteral("yMMMdjmm"), QLocale::system()), tile);
    MemoryLook::caption(date);
    MemoryLook::secondary(date);
    tile->column()->addWidget(date);
    tile->column()->addWidget(MemoryLook::selectableLabel(exchange.text, tile));
    auto* remove = new QPushButton(
        Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera")), tile);
    remove->setFlat(true);
    MemoryLook::caption(remove);
    connect(remove, &QPushButton::clicked, this, [this, exchange] { m_store.remove(exchange); });
    tile->column()->addWidget(remove, 0, Qt::AlignLeft);
    return tile;
}
