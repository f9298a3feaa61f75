/*
 * Builds the strip above a chat: a banner, a label for the chat's memory and three buttons on a
 * glass tile. The history and settings buttons only emit signals, while the new button calls the
 * model directly. Changes in the model or in the shared ContextStore lead to syncMemoryLabel,
 * which works the label out afresh. Resizes and layout requests of the banner lead to
 * arrangeBanner, which moves it between two layouts. The first time the strip is shown it also
 * starts the upkeep of the stored memory.
 */
#include "ui/chat/ChatHeader.h"

#include "ui/AvailabilityBanner.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "engine/NoteCount.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "ui/GlassButton.h"
#include "ui/Look.h"
#include "ui/GlassTile.h"
#include "ui/SymbolLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QToolButton>
#include <utility>

namespace {
constexpr qreal tileRadius = 22;
}

ChatHeader::ChatHeader(ChatModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 4, 12, 6);
    auto* tile = new GlassTile(tileRadius, std::nullopt, this);
    auto* lines = new QVBoxLayout(tile);
    lines->setContentsMargins(14, 8, 14, 8);
    lines->setSpacing(6);
    // Stays empty, and so takes no height, until arrangeBanner moves the banner into it.
    m_bannerLine = new QHBoxLayout;
    lines->addLayout(m_bannerLine);
    auto* row = new QHBoxLayout;
    lines->addLayout(row);
    m_row = row;
    m_banner = new AvailabilityBanner(tile);
    // Its words change with the model's state, and with them the room it needs.
    m_banner->installEventFilter(this);
    row->addWidget(m_banner);
    row->addStretch(1);
    m_memory = new SymbolLabel(Look::TextStyle::callout, Look::secondary(), tile);
    m_memory->setObjectName(QStringLiteral("memoryLabel"));
    m_memory->setToolTip(Lang::t(
        QStringLiteral("Jeder Chat merkt sich, was du darin erzählst. Das Grundwissen gilt in allen Chats."),
        QStringLiteral("Each chat remembers what you tell it. Core knowledge applies in every chat."),
        QStringLiteral("Varje chatt minns vad du berättar i den. Grundkunskapen gäller i alla chattar.")));
    row->addWidget(m_memory);

    using GlassButton::Shows;
    m_history = GlassButton::make(Lang::t(QStringLiteral("Chats"), QStringLiteral("Chats"), QStringLiteral("Chattar")),
                                  QStringLiteral("clock.arrow.circlepath"), Shows::symbolOnly, tile);
    m_history->setObjectName(QStringLiteral("historyButton"));
    m_history->setToolTip(Lang::t(QStringLiteral("Gespeicherte Chats"), QStringLiteral("Saved chats"),
                                  QStringLiteral("Sparade chattar")));
    m_settings = GlassButton::make(
        Lang::t(QStringLiteral("Einstellungen"), QStringLiteral("Settings"), QStringLiteral("Inställningar")),
        QStringLiteral("slider.horizontal.3"), Shows::symbolOnly, tile);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    m_new = GlassButton::make(Lang::t(QStringLiteral("Neu"), QStringLiteral("New"), QStringLiteral("Ny")),
                              QStringLiteral("square.and.pencil"), Shows::titleAndSymbol, tile);
    m_new->setObjectName(QStringLiteral("newButton"));
    for (QToolButton* button : {m_history, m_settings, m_new})
        row->addWidget(button);
    outer->addWidget(tile);

    connect(m_history, &QToolButton::clicked, this, &ChatHeader::historyRequested);
    connect(m_settings, &QToolButton::clicked, this, &ChatHeader::settingsToggled);
    // The typed text and the waiting attachments stay; every finished turn is saved already.
    connect(m_new, &QToolButton::clicked, this, [this] { m_model.newChat(); });
    // The label depends on which contexts the chat uses and on the windows and entries in the
    // store, so each of the three signals must refresh it.
    connect(&m_model, &ChatModel::contextIDsChanged, this, &ChatHeader::syncMemoryLabel);
    connect(&ContextStore::shared(), &ContextStore::windowsChanged, this, &ChatHeader::syncMemoryLabel);
    connect(&ContextStore::shared(), &ContextStore::entriesChanged, this, &ChatHeader::syncMemoryLabel);
    // The signals tell only of later changes; without this call the label would start out blank.
    syncMemoryLabel();
}

// Takes the first match in the store's order, not the set's, which has none. Core windows are
// skipped because they do not belong to a single chat, and ids the store does not know are passed
// over. A chat with only a core window therefore gives nullopt.
std::optional<ContextWindow> ChatHeader::memoryWindow(const QSet<QUuid>& contextIDs, const ContextStore& store) {
    for (const ContextWindow& window : store.windows()) {
        if (contextIDs.contains(window.id) && !window.isCore())
            return window;
    }
    return std::nullopt;
}

// Without a window of its own the chat reads as new; otherwise the text is the window's name and
// its number of notes.
QString ChatHeader::memoryText(const QSet<QUuid>& contextIDs, const ContextStore& store) {
    const std::optional<ContextWindow> window = memoryWindow(contextIDs, store);
    if (!window)
        return Lang::t(QStringLiteral("Neuer Chat"), QStringLiteral("New chat"), QStringLiteral("Ny chatt"));
    return window->name + QStringLiteral(" · ") + NoteCount::text(store.notes(*window).size());
}

void ChatHeader::syncMemoryLabel() {
    const ContextStore& store = ContextStore::shared();
    // Uses the same lookup as memoryText, so the symbol and the words agree on whether the chat
    // has a window.
    const bool hasWindow = memoryWindow(m_model.contextIDs(), store).has_value();
    m_memory->setContent(hasWindow ? QStringLiteral("brain") : QStringLiteral("bubble.left"),
                         memoryText(m_model.contextIDs(), store));
}

// The banner shares the row with the buttons while all fits at full width; else it takes a
// line of its own above them, so that its words and "Modelldatei wählen …" stay whole.
void ChatHeader::arrangeBanner() {
    // The banner is counted even while it sits on its own line. The sum therefore does not depend
    // on where it is now, and moving it cannot tip the next decision back.
    int needed = 0;
    const QList<QWidget*> inRow{m_banner, m_memory, m_history, m_settings, m_new};
    for (const QWidget* item : inRow)
        needed += item->sizeHint().width();
    // Between the items, the stretch among them, and the tile's and the strip's margins.
    const QMargins tile = m_row->parentWidget()->layout()->contentsMargins();
    const QMargins strip = layout()->contentsMargins();
    // One spacing is counted for each of the five widgets; m_row sets none itself and takes the 6
    // of the layout around it. With hints adding up to 600 this gives 600 + 30 + 28 + 24 = 682, so
    // a strip 680 wide puts the banner on its own line.
    needed += int(inRow.size()) * m_row->spacing() + tile.left() + tile.right() + strip.left() + strip.right();
    const bool ownLine = needed > width();
    // Where the banner sits is the only record of the state: indexOf gives -1 when it is not in
    // the upper line. Leaving early when nothing changes avoids needless layout work on each
    // resize.
    if (ownLine == (m_bannerLine->indexOf(m_banner) >= 0))
        return;
    if (ownLine) {
        m_row->removeWidget(m_banner);
        m_bannerLine->addWidget(m_banner);
    } else {
        m_bannerLine->removeWidget(m_banner);
        // Index 0 puts it back before the stretch, which keeps the label and buttons at the right.
        m_row->insertWidget(0, m_banner);
    }
}

bool ChatHeader::eventFilter(QObject* watched, QEvent* event) {
    // The banner gets a LayoutRequest when its contents want other room. The event is only
    // observed and then passed on, so the banner still lays itself out.
    if (watched == m_banner && event->type() == QEvent::LayoutRequest)
        arrangeBanner();
    return QWidget::eventFilter(watched, event);
}

void ChatHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeBanner();
}

void ChatHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // exchange returns the old value while setting the flag, so the first show goes on and later
    // ones, such as after hiding the window, stop here.
    if (std::exchange(m_maintained, true))
        return;
    maintainMemory();
}

// Runs on by itself; the label and the buttons work meanwhile.
QCoro::Task<> ChatHeader::maintainMemory() {
    // Runs before the first co_await, so the orphans are dealt with before the backfill starts.
    ChatHistory::shared().adoptOrphanContexts();
    auto backfilling = ContextStore::shared().backfillTokens();
    // Suspends here if the backfill is not finished, which lets showEvent return and the event
    // loop go on; the local task lives in the coroutine until then.
    co_await backfilling;
}
