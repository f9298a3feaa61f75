/*
 * Lets the user choose contexts up to a token limit, and if offered one of them for new notes,
 * from a button with a popup panel. The setters for selection and write target compare, store,
 * signal and then call refresh, which renews the button's text and, while the panel is open,
 * builds it anew. Changes in the store and in the busy and info state take the same way. Rows
 * therefore hold no state of their own: a click goes through toggle to setSelection and comes back
 * as a new panel.
 */
#include "ui/memory/ContextPicker.h"

#include "engine/Lang.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/ContextActionsHost.h"
#include "ui/memory/ContextMenuItems.h"
#include "ui/Accessibility.h"
#include "ui/memory/MemoryLook.h"
#include "ui/memory/Tile.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int rowHeight = 48;
constexpr int listHeightCap = 280;

bool isReturn(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}
}

// m_panel has to be declared ahead of m_panelColumn in the class, because members are set up in
// declaration order and the column is installed on the panel. As a Qt::Popup the panel is a window
// of its own, yet still deleted with the picker.
ContextPicker::ContextPicker(bool offersWriteTarget, ContextStore& store, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_offersWriteTarget(offersWriteTarget),
      m_actions(new ContextActions(store, this)),
      m_button(new QToolButton(this)),
      m_panel(new QFrame(this, Qt::Popup)),
      m_panelColumn(new QVBoxLayout(m_panel)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button->setObjectName(QStringLiteral("pickerButton"));
    m_button->setIcon(QIcon::fromTheme(QStringLiteral("view-list-details")));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setMaximumWidth(300);
    m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_button, &QToolButton::clicked, this, [this] { setOpen(!m_open); });
    layout->addWidget(m_button);

    m_panel->setObjectName(QStringLiteral("pickerPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setFixedWidth(360);
    m_panelColumn->setSpacing(10);
    // Without the filter the picker would miss the panel closing by itself and the Return key.
    m_panel->installEventFilter(this);
    new ContextActionsHost(*m_actions, this);

    connect(&m_store, &ContextStore::windowsChanged, this, &ContextPicker::refresh);
    connect(&m_store, &ContextStore::entriesChanged, this, &ContextPicker::refresh);
    connect(m_actions, &ContextActions::busyChanged, this, &ContextPicker::refresh);
    connect(m_actions, &ContextActions::infoChanged, this, &ContextPicker::refresh);
    refresh();
}

void ContextPicker::setSelection(const QSet<QUuid>& selection) {
    if (m_selection == selection)
        return;
    // Stored before the signal, so a listener that reads the picker sees the new value, and one
    // that sets it again is stopped by the check above.
    m_selection = selection;
    emit selectionChanged();
    refresh();
}

void ContextPicker::setWriteTarget(const std::optional<QUuid>& target) {
    if (m_writeTarget == target)
        return;
    m_writeTarget = target;
    emit writeTargetChanged();
    refresh();
}

void ContextPicker::setOpen(bool open) {
    if (m_open == open)
        return;
    // Set before hiding, because hide sends a Hide event that eventFilter answers with
    // setOpen(false); that inner call then finds nothing to change.
    m_open = open;
    if (open) {
        // Each time the panel comes up, a confirmed delete also leaves the selection.
        m_actions->setOnDelete([this](const ContextWindow& window) { forgetDeleted(window); });
        // refresh leaves a closed panel alone, so its content can be out of date by now.
        rebuildPanel();
        m_panel->adjustSize();
        // A popup is placed in screen coordinates; the point is the picker's lower left corner.
        m_panel->move(mapToGlobal(QPoint(0, height())));
        m_panel->show();
    } else {
        m_panel->hide();
    }
}

bool ContextPicker::eventFilter(QObject* watched, QEvent* event) {
    // A click outside closes the popup by itself; the picker follows.
    if (watched == m_panel && event->type() == QEvent::Hide)
        setOpen(false);
    // "Fertig" is the panel's default action; outside a dialog a default button hears no Return.
    if (watched == m_panel && event->type() == QEvent::KeyPress && isReturn(*static_cast<QKeyEvent*>(event))) {
        setOpen(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Walks the store's windows instead of the ids, so the result keeps the store's order and ids the
// store no longer knows drop out.
QList<ContextWindow> ContextPicker::chosen() const {
    QList<ContextWindow> windows;
    for (const ContextWindow& window : m_store.windows()) {
        if (m_selection.contains(window.id))
            windows.append(window);
    }
    return windows;
}

// Counts the full capacity of a chosen window, however few tokens its notes use.
int ContextPicker::totalCapacity() const {
    int total = 0;
    for (const ContextWindow& window : chosen())
        total += window.capacity;
    return total;
}

QString ContextPicker::labelText() const {
    const QList<ContextWindow> windows = chosen();
    if (windows.isEmpty())
        return Lang::t(QStringLiteral("Kein Kontext"), QStringLiteral("No context"), QStringLiteral("Ingen kontext"));
    QStringList names;
    // Two names at most are written out and the rest become a number: windows A, B, C and D give
    // "A + B + 2".
    for (const ContextWindow& window : windows.mid(0, 2))
        names.append(window.name);
    if (windows.size() > 2)
        names.append(QString::number(windows.size() - 2));
    return names.join(QStringLiteral(" + "));
}

void ContextPicker::toggle(const ContextWindow& window) {
    // Works on a copy, as setSelection compares with m_selection; a change made in place would
    // look like none and send no signal.
    QSet<QUuid> selection = m_selection;
    if (selection.contains(window.id)) {
        selection.remove(window.id);
        setSelection(selection);
        if (m_offersWriteTarget && m_writeTarget == window.id)
            setWriteTarget(std::nullopt);
    } else if (totalCapacity() + window.capacity <= maxCapacity) {
        // A window that fills the maximum exactly still fits: with 1000 allowed and 600 chosen,
        // 400 is accepted and 401 is ignored. row marks such a window by the same sum, so the two
        // conditions have to change together.
        selection.insert(window.id);
        setSelection(selection);
    }
}

// Also runs for windows that were not chosen: removing an unknown id leaves the set equal, and
// setSelection returns without a signal.
void ContextPicker::forgetDeleted(const ContextWindow& window) {
    QSet<QUuid> selection = m_selection;
    selection.remove(window.id);
    setSelection(selection);
    if (m_offersWriteTarget && m_writeTarget == window.id)
        setWriteTarget(std::nullopt);
}

void ContextPicker::refresh() {
    const QString text = labelText();
    // Shortened in the middle, so the start of the first name and the closing number stay
    // readable; 250 pixels keep the text below the button's maximum of 300. The tooltip has it in
    // full.
    m_button->setText(m_button->fontMetrics().elidedText(text, Qt::ElideMiddle, 250));
    m_button->setToolTip(text);
    if (m_open)
        rebuildPanel();
}

void ContextPicker::rebuildPanel() {
    // The old content goes as a whole and is built anew from the members. This can happen inside a
    // click on one of the old rows, through toggle, setSelection and refresh, so a row's handler
    // must not touch its widgets afterwards.
    MemoryLook::removeRows(m_panelColumn);
    QWidget* content = new QWidget(m_panel);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_panelColumn->addWidget(content);

    QLabel* title = MemoryLook::label(
        Lang::t(QStringLiteral("Kontexte"), QStringLiteral("Contexts"), QStringLiteral("Kontexter")), content);
    MemoryLook::headline(title);
    column->addWidget(title);
    QLabel* hint = MemoryLook::label(
        Lang::t(QStringLiteral("Klick wählt aus. Rechtsklick: umbenennen, verdichten, leeren, löschen."),
                QStringLiteral("Click to select. Right-click: rename, condense, clear, delete."),
                QStringLiteral("Klicka för att välja. Högerklick: byt namn, komprimera, töm, radera.")),
        content);
    MemoryLook::caption(hint);
    MemoryLook::secondary(hint);
    column->addWidget(hint);
    // The core window stands apart from the list and its row has no click handler, so it can't be
    // toggled here.
    if (const auto core = m_store.coreWindow())
        column->addWidget(coreRow(*core));

    const QList<ContextWindow> regular = m_store.regularWindows();
    if (regular.isEmpty()) {
        QLabel* empty = MemoryLook::label(
            Lang::t(QStringLiteral("Noch keine weiteren Fenster. Sie entstehen von selbst, sobald du im Chat etwas "
                                   "erzählst oder recherchierst."),
                    QStringLiteral("No other windows yet. They are created automatically as soon as you tell the "
                                   "chat something or research a topic."),
                    QStringLiteral("Inga andra fönster än. De skapas automatiskt så snart du berättar något i "
                                   "chatten eller söker information.")),
            content);
        MemoryLook::secondary(empty);
        column->addWidget(empty);
    }
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("windowList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list grows by 48 per window until the cap: 5 windows give 240, 6 would need 288 and get
    // 280, with the rest reached by scrolling. Without regular windows the height is 0 and only
    // the text above shows.
    scroll->setFixedHeight(qMin(int(regular.size()) * rowHeight, listHeightCap));
    auto* rows = new QWidget(scroll);
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(4);
    for (const ContextWindow& window : regular)
        rowColumn->addWidget(row(window));
    rowColumn->addStretch();
    scroll->setWidget(rows);
    column->addWidget(scroll);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    QLabel* total = MemoryLook::label(Lang::t(QStringLiteral("Gesamt: %1 von max. %2 Tokens"),
                                              QStringLiteral("Total: %1 of max. %2 tokens"),
                                              QStringLiteral("Totalt: %1 av max. %2 tokens"))
                                          .arg(totalCapacity())
                                          .arg(maxCapacity),
                                      content);
    total->setObjectName(QStringLiteral("totalLine"));
    MemoryLook::caption(total);
    MemoryLook::secondary(total);
    column->addWidget(total);

    const QList<ContextWindow> windows = chosen();
    // Only chosen windows can be picked as write target, so with none chosen the box is left out.
    if (m_offersWriteTarget && !windows.isEmpty())
        addWriteTargetChoice(column, windows);
    // The last condensing report stays in the panel until another replaces it, since info is not
    // emptied here.
    if (const auto info = m_actions->info()) {
        QLabel* infoLine = MemoryLook::label(*info, content);
        MemoryLook::caption(infoLine);
        MemoryLook::secondary(infoLine);
        column->addWidget(infoLine);
    }

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(
        Lang::t(QStringLiteral("Auswahl aufheben"), QStringLiteral("Clear selection"), QStringLiteral("Avmarkera")),
        content);
    clear->setObjectName(QStringLiteral("clearSelection"));
    clear->setEnabled(!m_selection.isEmpty());
    connect(clear, &QPushButton::clicked, this, [this] { setSelection({}); });
    auto* done = new QPushButton(Lang::t(QStringLiteral("Fertig"), QStringLiteral("Done"), QStringLiteral("Klar")),
                                 content);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { setOpen(false); });
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(done);
    column->addLayout(buttons);
    // A layout shows a new child of a visible panel only later; the panel is current now.
    content->show();
}

void ContextPicker::addWriteTargetChoice(QVBoxLayout* column, const QList<ContextWindow>& chosen) {
    auto* line = new QHBoxLayout;
    line->addWidget(MemoryLook::label(Lang::t(QStringLiteral("Automatisch notieren in"),
                                              QStringLiteral("Automatically note in"),
                                              QStringLiteral("Anteckna automatiskt i"))));
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("writeTargetChoice"));
    // This entry carries no id; its invalid data is what the handler below turns into an empty
    // target.
    choice->addItem(Lang::t(QStringLiteral("Nirgends"), QStringLiteral("Nowhere"), QStringLiteral("Ingenstans")));
    for (const ContextWindow& window : chosen)
        choice->addItem(window.name, window.id);
    // findData gives -1 for a target that is not among the chosen windows, and qMax turns that
    // into entry 0, Nowhere.
    const int current = m_writeTarget ? choice->findData(*m_writeTarget) : 0;
    choice->setCurrentIndex(qMax(current, 0));
    // activated comes only from the user, so setting the index in code never writes the target
    // back.
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        const QVariant id = choice->itemData(index);
        setWriteTarget(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
    });
    line->addWidget(choice, 1);
    column->addLayout(line);
}

Tile* ContextPicker::rowFrame(const ContextWindow& window, const QString& objectName) {
    auto* frame = new Tile(nullptr, 0, 2);
    frame->setObjectName(objectName);
    frame->setProperty("windowID", window.id);
    frame->setFrameShape(QFrame::NoFrame);
    frame->column()->setContentsMargins(8, 6, 8, 6);
    frame->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frame, &QWidget::customContextMenuRequested, this, [this, frame, window] {
        auto* menu = new QMenu(frame);
        // popup returns while the menu is still open, so the menu lives on the heap and deletes
        // itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        ContextMenuItems(window, *m_actions).addTo(*menu);
        menu->popup(QCursor::pos());
    });
    return frame;
}

// Each arg fills the lowest number left, so the order counts: 3 notes, 120 used tokens and a
// capacity of 500 read "3 notes · 120/500 tokens".
QString ContextPicker::statusLine(const ContextWindow& window) const {
    return Lang::t(QStringLiteral("%1 Notizen · %2/%3 Tokens"), QStringLiteral("%1 notes · %2/%3 tokens"),
                   QStringLiteral("%1 anteckningar · %2/%3 tokens"))
        .arg(m_store.notes(window).size())
        .arg(m_store.used(window))
        .arg(window.capacity);
}

Tile* ContextPicker::coreRow(const ContextWindow& core) {
    Tile* frame = rowFrame(core, QStringLiteral("coreRow"));
    QPalette tint = frame->palette();
    tint.setColor(QPalette::Base, QColor(128, 0, 128, 20));
    frame->setPalette(tint);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = MemoryLook::label(MemoryLook::shownName(core), frame);
    MemoryLook::headline(name);
    texts->addWidget(name);
    QLabel* status = MemoryLook::label(Lang::t(QStringLiteral("immer aktiv · "), QStringLiteral("always active · "),
                                               QStringLiteral("alltid aktiv · "))
                                           + statusLine(core),
                                       frame);
    MemoryLook::caption(status);
    MemoryLook::secondary(status);
    texts->addWidget(status);
    line->addLayout(texts, 1);
    line->addWidget(menuButton(core, frame));
    frame->column()->addLayout(line);
    return frame;
}

Tile* ContextPicker::row(const ContextWindow& window) {
    const bool on = m_selection.contains(window.id);
    // A chosen window never counts as too large, so it can still be deselected. With 1000 allowed
    // and 700 chosen, an unchosen window of 400 is marked.
    const bool tooLarge = !on && totalCapacity() + window.capacity > maxCapacity;
    Tile* frame = rowFrame(window, QStringLiteral("windowRow"));
    frame->setProperty("tooLarge", tooLarge);
    // Rows that are too large stay clickable too; toggle is what turns the click down.
    frame->setClickable(true);
    frame->setAccessibleName(window.name);
    // The row is a plain frame, so a screen reader learns from here that it can be checked and
    // whether it is.
    Accessibility::setRole(frame, QAccessible::CheckBox);
    Accessibility::setChecked(frame, on);
    connect(frame, &Tile::clicked, this, [this, window] { toggle(window); });
    QPalette tint = frame->palette();
    QColor accent = tint.color(QPalette::Highlight);
    accent.setAlphaF(on ? 0.1f : 0.0f);
    tint.setColor(QPalette::Base, accent);
    frame->setPalette(tint);
    if (tooLarge) {
        // Dims the row with all its children, but disables nothing: the menu button keeps working.
        auto* dim = new QGraphicsOpacityEffect(frame);
        dim->setOpacity(0.5);
        frame->setGraphicsEffect(dim);
    }

    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* mark = new QLabel(frame);
    mark->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
    line->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = MemoryLook::label(window.name, frame);
    if (on)
        MemoryLook::headline(name);
    texts->addWidget(name);
    QString status = statusLine(window);
    if (tooLarge)
        status += Lang::t(QStringLiteral(" · zu groß für die Auswahl"), QStringLiteral(" · too large for the selection"),
                          QStringLiteral(" · för stort för urvalet"));
    QLabel* statusLabel = MemoryLook::label(status, frame);
    MemoryLook::caption(statusLabel);
    MemoryLook::secondary(statusLabel);
    texts->addWidget(statusLabel);
    line->addLayout(texts, 1);
    if (m_actions->busy() == window.id) {
        auto* progress = new QProgressBar(frame);
        // A range of 0 to 0 makes the bar show activity without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(40);
        line->addWidget(progress);
    }
    if (m_offersWriteTarget && m_writeTarget == window.id) {
        auto* target = new QLabel(frame);
        target->setObjectName(QStringLiteral("writeTargetMark"));
        target->setPixmap(QIcon::fromTheme(QStringLiteral("document-edit")).pixmap(12, 12));
        target->setToolTip(Lang::t(QStringLiteral("Neue Notizen landen hier"), QStringLiteral("New notes go here"),
                                   QStringLiteral("Nya anteckningar hamnar här")));
        line->addWidget(target);
    }
    line->addWidget(menuButton(window, frame));
    frame->column()->addLayout(line);
    return frame;
}

QToolButton* ContextPicker::menuButton(const ContextWindow& window, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("rowMenu"));
    button->setIcon(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    // Filled on opening, not with the row, so what is enabled matches the notes and busy state of
    // that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, window] {
        // The menu is reused, and without this each opening would add the entries again.
        menu->clear();
        ContextMenuItems(window, *m_actions).addTo(*menu);
    });
    button->setMenu(menu);
    return button;
}
