/*
 * Shows the core window, the backup controls and the way to the archive as cards on a root page,
 * with editor and archive pages stacked above it. The constructor builds the cards without their
 * changing texts; refresh() fills them from the store and runs again when the store reports
 * changed windows or entries. push() puts a page on the stack and remembers the focused control of
 * the root, and popToRoot() removes the pages and hands the keyboard back. Export and import both
 * go through a file dialog and report through setBackupInfo(). The root page must stay at index 0
 * of the stack.
 */
#include "ui/memory/ContextView.h"

#include "ui/Accessibility.h"
#include "engine/Lang.h"
#include "engine/NoteCount.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Quarantine.h"
#include "ui/Confirmation.h"
#include "ui/AppBackdrop.h"
#include "ui/NewWidgetScope.h"
#include "ui/Look.h"
#include "ui/SymbolHelp.h"
#include "ui/Symbols.h"
#include "ui/memory/ArchiveView.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/ContextActionsHost.h"
#include "ui/memory/ContextMenuItems.h"
#include "ui/memory/MemoryLook.h"
#include "ui/memory/Tile.h"
#include "ui/memory/WindowDetailView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by both file dialogs. It only narrows what the dialog lists; whether a chosen file is a
// backup is decided by importData().
const QString jsonFilter = QStringLiteral("JSON (*.json)");

// Drawn from our own symbols: the style reads its icons through every image-format plugin.
QLabel* symbolLabel(const QString& symbol, int size, const QColor& colour, QWidget* parent) {
    // The pixmap is rendered once, for the parent's pixel ratio at this moment, so the parent has
    // to exist before the symbol is made.
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, size, colour, parent->devicePixelRatioF()));
    return label;
}

// A row of a card's heading: an icon, the text, and a chevron when the card leads on.
QHBoxLayout* headingRow(QLabel* text, QLabel* symbol, bool chevron, QWidget* parent) {
    // Created without a parent: the row belongs to nobody until the caller hands it to
    // addLayout().
    auto* row = new QHBoxLayout;
    row->addWidget(symbol);
    MemoryLook::headline(text);
    // The stretch gives the text all the spare width, which pushes the chevron to the right edge
    // of the card.
    row->addWidget(text, 1);
    if (chevron)
        row->addWidget(symbolLabel(QStringLiteral("chevron.right"), 12, Look::tertiary(), parent));
    return row;
}

// Takes a QIcon where symbolLabel() takes a symbol name. A theme without the icon yields a null
// pixmap, and the label then stays blank.
QLabel* iconLabel(const QIcon& icon, QWidget* parent) {
    auto* symbol = new QLabel(parent);
    symbol->setPixmap(icon.pixmap(16, 16));
    return symbol;
}

// The two styling calls don't disturb each other, since caption() changes the font and secondary()
// the palette.
QLabel* secondaryCaption(const QString& text, QWidget* parent) {
    QLabel* line = MemoryLook::label(text, parent);
    MemoryLook::caption(line);
    MemoryLook::secondary(line);
    return line;
}
}

// The backdrop is the first child created, so it lies beneath the siblings that follow. It is in
// no layout; resizeEvent() gives it its size.
ContextView::ContextView(ContextStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_backdrop(new AppBackdrop(this)), m_actions(new ContextActions(store, this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildNavigationBar());
    m_stack = new QStackedWidget(this);
    // The root goes in before any other page and so gets index 0, which popToRoot() relies on when
    // it removes everything from index 1 upwards.
    m_root = buildRoot();
    m_stack->addWidget(m_root);
    outer->addWidget(m_stack);

    new ContextActionsHost(*m_actions, this);
    // A missing info both empties and hides the line, so an old message can't come back when the
    // line is next shown.
    connect(m_actions, &ContextActions::infoChanged, this, [this] {
        m_infoLine->setText(m_actions->info().value_or(QString()));
        m_infoLine->setVisible(m_actions->info().has_value());
    });
    // Either signal leads to a complete refresh, because the core card shows values of the window,
    // such as its name and capacity, beside values drawn from its notes, and the archive title
    // counts entries.
    connect(&m_store, &ContextStore::windowsChanged, this, &ContextView::refresh);
    connect(&m_store, &ContextStore::entriesChanged, this, &ContextView::refresh);
    // The builders leave names, counts and previews empty, and this first call fills them. It has
    // to come after buildRoot(), since refresh() uses the labels without checking that they exist.
    refresh();
}

void ContextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The backdrop is outside the layout, so without this it would keep its old size when the tab
    // grows.
    m_backdrop->setGeometry(rect());
}

// Built once and shared by the pages above the root: push() sets the title and shows the bar,
// popToRoot() hides it again.
QWidget* ContextView::buildNavigationBar() {
    m_navigationBar = new QWidget(this);
    auto* row = new QHBoxLayout(m_navigationBar);
    m_back = new QToolButton(m_navigationBar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(Symbols::icon(QStringLiteral("chevron.left"), 16,
                                  m_navigationBar->palette().color(QPalette::WindowText), devicePixelRatioF()));
    m_back->setAutoRaise(true);
    const QString back = Lang::t(QStringLiteral("Zurück"), QStringLiteral("Back"), QStringLiteral("Tillbaka"));
    SymbolHelp::set(m_back, back);
    connect(m_back, &QToolButton::clicked, this, &ContextView::popToRoot);
    row->addWidget(m_back);
    m_title = MemoryLook::label(QString(), m_navigationBar);
    MemoryLook::headline(m_title);
    row->addWidget(m_title, 1);
    m_navigationBar->hide();
    return m_navigationBar;
}

// Lays out a scroll area with the cards and, beneath it, the info line. m_root is assigned only
// when this returns, so the card builders called from here still see it as null; their tiles start
// without a parent and get one when the column's layout takes them in.
QWidget* ContextView::buildRoot() {
    auto* page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);

    auto* scroll = new QScrollArea(page);
    scroll->setAccessibleName(Lang::t(QStringLiteral("Grundwissen"), QStringLiteral("Core knowledge"), QStringLiteral("Grundkunskap")));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards take the focus and scroll into view, not the page around them, which would
    // stand between the tab and the core card under the same name.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget(scroll);
    // Centres the cards in a wide tab. The column alone has a stretch factor, so it takes the
    // width up to its maximum of 820, and only then do the two spacers share the rest. On a canvas
    // 1200 wide, 380 remain, which puts 190 on each side; on one 600 wide, the spacers get
    // nothing.
    auto* centring = new QHBoxLayout(canvas);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(820);
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(14, 12, 14, 12);
    cards->setSpacing(14);
    cards->addWidget(buildExplanation());
    cards->addWidget(buildCoreCard());
    cards->addWidget(buildBackupCard());
    cards->addWidget(buildArchiveCard());
    // Takes up the spare height, so that the cards stay together at the top of a tall tab and
    // don't spread out.
    cards->addStretch();
    centring->addStretch();
    centring->addWidget(column, 1);
    centring->addStretch();
    scroll->setWidget(canvas);
    // The tab's backdrop shows around the cards.
    scroll->viewport()->setAutoFillBackground(false);
    canvas->setAutoFillBackground(false);
    pageColumn->addWidget(scroll);

    // Sits below the scroll area, not inside it, so a message stays in view however far the cards
    // are scrolled. As part of the root page it is covered while an editor or the archive is open.
    m_infoLine = MemoryLook::label(QString(), page);
    m_infoLine->setObjectName(QStringLiteral("infoLine"));
    MemoryLook::caption(m_infoLine);
    m_infoLine->setContentsMargins(8, 8, 8, 8);
    m_infoLine->setAutoFillBackground(true);
    m_infoLine->setBackgroundRole(QPalette::AlternateBase);
    m_infoLine->hide();
    pageColumn->addWidget(m_infoLine);
    return page;
}

Tile* ContextView::buildExplanation() {
    auto* tile = new Tile(m_root);
    QLabel* text = MemoryLook::label(
        Lang::t(QStringLiteral("📌 Das Grundwissen gilt in jedem Chat: Name, Wohnort, Familie, Arbeit. Was du in einem "
                               "einzelnen Chat erzählst, merkt sich Velmora in diesem Chat. Du findest es über den "
                               "Uhr-Knopf im Chat. Ins Grundwissen kommt etwas mit „Merk dir dauerhaft: …“ oder über "
                               "die Vorschläge unter einer Antwort."),
                QStringLiteral("📌 Core knowledge applies in every chat: name, home town, family, work. What you tell "
                               "a single chat is remembered in that chat; you'll find it via the clock button in the "
                               "chat. Things go into core knowledge with “Remember permanently: …” or via the "
                               "suggestions under an answer."),
                QStringLiteral("📌 Grundkunskapen gäller i varje chatt: namn, bostadsort, familj, arbete. Det du "
                               "berättar i en enskild chatt minns Velmora i den chatten. Du hittar den via "
                               "klockknappen i chatten. Något hamnar i grundkunskapen med ”Kom ihåg för alltid: …” "
                               "eller via förslagen under ett svar.")),
        tile);
    MemoryLook::secondary(text);
    tile->column()->addWidget(text);
    return tile;
}

// Creates the card's parts empty and keeps pointers to them; refreshCore() supplies the texts, the
// bar and the note previews.
Tile* ContextView::buildCoreCard() {
    m_coreCard = new Tile(m_root);
    m_coreCard->setObjectName(QStringLiteral("coreCard"));
    m_coreCard->setClickable(true);
    // Qt emits customContextMenuRequested only under this policy, so the connection to
    // showCoreMenu() below depends on it.
    m_coreCard->setContextMenuPolicy(Qt::CustomContextMenu);
    // The core window is looked up at the click and not remembered from the last refresh, so the
    // editor opens for the window the store has now, or not at all when there is none.
    connect(m_coreCard, &Tile::clicked, this, [this] {
        if (const auto core = m_store.coreWindow())
            openWindow(core->id);
    });
    connect(m_coreCard, &QWidget::customContextMenuRequested, this, &ContextView::showCoreMenu);

    m_coreName = MemoryLook::label(QString(), m_coreCard);
    m_coreName->setObjectName(QStringLiteral("coreName"));
    m_coreCard->column()->addLayout(headingRow(m_coreName, iconLabel(QIcon::fromTheme(QStringLiteral("pin")), m_coreCard), true, m_coreCard));
    m_coreBar = new QProgressBar(m_coreCard);
    m_coreCard->column()->addWidget(m_coreBar);
    m_coreCount = secondaryCaption(QString(), m_coreCard);
    m_coreCount->setObjectName(QStringLiteral("coreCount"));
    m_coreCard->column()->addWidget(m_coreCount);
    // Holds nothing but preview tiles, because refreshCore() empties the whole layout before it
    // adds new ones.
    m_corePreview = new QVBoxLayout;
    m_corePreview->setSpacing(6);
    m_coreCard->column()->addLayout(m_corePreview);
    return m_coreCard;
}

Tile* ContextView::buildBackupCard() {
    auto* tile = new Tile(m_root);
    QLabel* heading = MemoryLook::label(Lang::t(QStringLiteral("Sichern und übertragen"),
                                                QStringLiteral("Back up and transfer"),
                                                QStringLiteral("Säkerhetskopiera och flytta")),
                                        tile);
    MemoryLook::headline(heading);
    tile->column()->addWidget(heading);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* exportButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-export")),
                                         Lang::t(QStringLiteral("Exportieren …"), QStringLiteral("Export …"),
                                                 QStringLiteral("Exportera …")),
                                         tile);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QPushButton::clicked, this, &ContextView::startExport);
    auto* importButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-import")),
                                         Lang::t(QStringLiteral("Importieren …"), QStringLiteral("Import …"),
                                                 QStringLiteral("Importera …")),
                                         tile);
    importButton->setObjectName(QStringLiteral("importButton"));
    connect(importButton, &QPushButton::clicked, this, &ContextView::startImport);
    buttons->addWidget(exportButton);
    buttons->addWidget(importButton);
    buttons->addStretch();
    tile->column()->addLayout(buttons);

    // Stays hidden until the first export or import has something to report.
    m_backupInfoLine = secondaryCaption(QString(), tile);
    m_backupInfoLine->setObjectName(QStringLiteral("backupInfo"));
    m_backupInfoLine->hide();
    tile->column()->addWidget(m_backupInfoLine);
    // This line and the delete button below it are shown or hidden together by refreshSetAside(),
    // according to whether there are such files.
    m_setAsideLine = secondaryCaption(QString(), tile);
    m_setAsideLine->setObjectName(QStringLiteral("setAsideFiles"));
    tile->column()->addWidget(m_setAsideLine);
    m_setAsideDelete = new QPushButton(Lang::t(QStringLiteral("Beiseitegelegte Dateien löschen …"),
                                               QStringLiteral("Delete set-aside files …"),
                                               QStringLiteral("Radera undanlagda filer …")),
                                       tile);
    m_setAsideDelete->setObjectName(QStringLiteral("deleteSetAside"));
    connect(m_setAsideDelete, &QPushButton::clicked, this, &ContextView::askToDeleteSetAside);
    // The alignment keeps the button at its own width; without it, the column would stretch the
    // button across the card.
    tile->column()->addWidget(m_setAsideDelete, 0, Qt::AlignLeft);
    tile->column()->addWidget(secondaryCaption(
        Lang::t(QStringLiteral("Speichert Grundwissen, Chat-Gedächtnisse und das Archiv als Datei, z. B. in einem "
                               "Cloud-Ordner oder für einen anderen Computer. Beim Importieren wird nur ergänzt, nichts "
                               "überschrieben."),
                QStringLiteral("Saves all contexts, notes and the archive as a file, e.g. in a cloud folder or for "
                               "another computer. Importing only adds, nothing is overwritten."),
                QStringLiteral("Sparar alla kontexter, anteckningar och arkivet som en fil, t.ex. i en molnmapp "
                               "eller för en annan dator. Vid import läggs bara till, inget skrivs över.")),
        tile));
    return tile;
}

// The tile is kept in m_archiveCard because refresh() renames it for screen readers whenever the
// number in its title changes.
Tile* ContextView::buildArchiveCard() {
    auto* tile = new Tile(m_root);
    m_archiveCard = tile;
    tile->setObjectName(QStringLiteral("archiveCard"));
    tile->setClickable(true);
    connect(tile, &Tile::clicked, this, &ContextView::openArchive);
    m_archiveTitle = MemoryLook::label(QString(), tile);
    m_archiveTitle->setObjectName(QStringLiteral("archiveTitle"));
    tile->column()->addLayout(
        headingRow(m_archiveTitle,
                   symbolLabel(QStringLiteral("archivebox"), 16, tile->palette().color(QPalette::WindowText), tile),
                   true, tile));
    tile->column()->addWidget(secondaryCaption(
        Lang::t(QStringLiteral("Das Archiv hat keine feste Größe. Der Chat durchsucht es, wenn du nach früheren "
                               "Gesprächen fragst."),
                QStringLiteral("The archive has no fixed size. The chat searches it when you ask about earlier "
                               "conversations."),
                QStringLiteral("Arkivet har ingen fast storlek. Chatten söker i det när du frågar om tidigare "
                               "samtal.")),
        tile));
    return tile;
}

// Brings all the changing parts of the root page up to date. Pages above the root are not touched
// here.
void ContextView::refresh() {
    const NewWidgetScope quiet;
    refreshCore();
    refreshSetAside();
    // Only entries of the kind chat are counted: with five entries of which three are chats, the
    // title ends in (3).
    qsizetype exchanges = 0;
    for (const MemoryEntry& entry : m_store.entries())
        exchanges += entry.kind == MemoryEntry::Kind::chat ? 1 : 0;
    // arg() binds more tightly than the plus sign, so it fills the literal alone and never
    // searches the title for placeholders.
    m_archiveTitle->setText(ArchiveView::navigationTitle() + QStringLiteral(" (%1)").arg(exchanges));
    Accessibility::setName(m_archiveCard, m_archiveTitle->text());
}

// Fills the core card from the store. Without a core window the card disappears and the other
// cards move up.
void ContextView::refreshCore() {
    const auto core = m_store.coreWindow();
    m_coreCard->setVisible(core.has_value());
    // Clearing comes before the early return, so that a core window that has gone leaves no
    // previews behind, and before the loop below, which would otherwise add the same notes again
    // at every refresh.
    MemoryLook::removeRows(m_corePreview);
    if (!core)
        return;
    const QList<MemoryEntry> notes = m_store.notes(*core);
    const int used = m_store.used(*core);
    m_coreName->setText(MemoryLook::shownName(*core));
    // The bar stops at full while the text below gives the real figure: with 2300 tokens used of
    // 2000, the bar is full and the count still says 2300.
    MemoryLook::fill(m_coreBar, used, core->capacity);
    // Both numbers are filled in before the note count is appended. With 450 used of 2000, the
    // English text starts with "450 of 2000 tokens · ".
    m_coreCount->setText(Lang::t(QStringLiteral("%1 von %2 Tokens · "), QStringLiteral("%1 of %2 tokens · "),
                                 QStringLiteral("%1 av %2 tokens · "))
                             .arg(used)
                             .arg(core->capacity)
                         + NoteCount::text(notes.size()));
    // Told apart from the tab of the same name by what it holds.
    Accessibility::setName(m_coreCard, m_coreName->text() + QStringLiteral(", ") + m_coreCount->text());
    // At most the first eight notes get a preview, in the store's order; mid() returns the whole
    // list when there are fewer. The count above covers them all.
    for (const MemoryEntry& note : notes.mid(0, 8)) {
        auto* preview = new Tile(m_coreCard, 0, 0);
        preview->setObjectName(QStringLiteral("notePreview"));
        preview->column()->setContentsMargins(12, 8, 12, 8);
        preview->setBackgroundRole(QPalette::AlternateBase);
        preview->column()->addWidget(MemoryLook::label(note.text, preview));
        m_corePreview->addWidget(preview);
    }
}

// Builds a new menu for each request, from the core window as it is now.
void ContextView::showCoreMenu() {
    const auto core = m_store.coreWindow();
    if (!core)
        return;
    auto* menu = new QMenu(m_coreCard);
    // popup() returns at once, so the menu can't live on the stack; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ContextMenuItems(*core, *m_actions).addTo(*menu);
    menu->popup(QCursor::pos());
}

QWidget* ContextView::currentPage() const {
    return m_stack->currentWidget();
}

// Opens the editor for one window. Leaving it through its own dismiss signal takes the same path
// as the back button and Escape.
void ContextView::openWindow(const QUuid& id) {
    auto* editor = new WindowDetailView(id, m_store, m_stack);
    connect(editor, &WindowDetailView::dismiss, this, &ContextView::popToRoot);
    // The bar's title follows the editor, for example after a renaming. The lambda may hold the
    // bare pointer, because the connection ends when the editor, its sender, is destroyed.
    connect(editor, &WindowDetailView::navigationTitleChanged, this,
            [this, editor] { m_title->setText(editor->navigationTitle()); });
    push(editor, editor->navigationTitle(), editor->noteField());
}

void ContextView::openArchive() {
    auto* archive = new ArchiveView(m_store, m_stack);
    push(archive, ArchiveView::navigationTitle(), archive->firstFocus());
}

void ContextView::push(QWidget* page, const QString& title, QWidget* firstFocus) {
    // Read before the page changes, since the switch hides the root and moves the focus. If the
    // focus is not inside the root, the opener is cleared, so that popToRoot() doesn't jump to a
    // control left over from an earlier page.
    QWidget* focused = focusWidget();
    m_opener = focused && m_root->isAncestorOf(focused) ? focused : nullptr;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    m_title->setText(title);
    m_navigationBar->show();
    // While the tab is hidden the focus is left alone; Qt would otherwise remember the request and
    // apply it once the page becomes visible.
    if (isVisible())
        (firstFocus ? firstFocus : static_cast<QWidget*>(m_back))->setFocus(Qt::OtherFocusReason);
}

// Ends in the same state from wherever it is called: root on top, bar hidden, other pages gone. On
// the root it changes no page and no focus, and only the token count at the end runs.
void ContextView::popToRoot() {
    // Determined first, because switching the page and hiding the bar both move the focus. The bar
    // counts as part of the page, since a click on the back button may have put the focus there.
    // If the keyboard is elsewhere, it is not taken away.
    const bool keyboardOnPage = m_stack->currentWidget() != m_root
        && (m_stack->currentWidget()->isAncestorOf(focusWidget()) || m_navigationBar->isAncestorOf(focusWidget()));
    // Switching pages first lets a leaving editor keep a typed name.
    m_stack->setCurrentWidget(m_root);
    m_navigationBar->hide();
    // Has to follow the switch, as the opener counts as visible only once the root is on screen
    // again. m_opener is a QPointer, so it is null if the control was deleted in the meantime.
    if (keyboardOnPage && m_opener && m_opener->isVisible())
        m_opener->setFocus(Qt::OtherFocusReason);
    // removeWidget() only takes the page off the stack, so it must be deleted separately. That
    // happens later, because the call may come from the page's own dismiss signal, and the page is
    // still running its code then.
    while (m_stack->count() > 1) {
        QWidget* page = m_stack->widget(1);
        m_stack->removeWidget(page);
        page->deleteLater();
    }
    // The notes counted while the root is on screen; counts already stored stay.
    m_store.backfillTokens();
}

void ContextView::keyPressEvent(QKeyEvent* event) {
    // Escape is used up only while a page is open. On the root it goes to the base class, so a
    // surrounding widget can still react to it.
    if (event->key() == Qt::Key_Escape && m_stack->currentWidget() != m_root) {
        popToRoot();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Joins the store's own copies with those of the chats folder. The result holds full paths;
// refreshSetAside() shortens them to file names for display.
QStringList ContextView::setAsideCopies() const {
    return m_store.setAsideCopies() + Quarantine::copiesIn(m_store.folder(), QStringLiteral("chats"));
}

void ContextView::refreshSetAside() {
    QStringList names;
    for (const QString& path : setAsideCopies())
        names.append(QFileInfo(path).fileName());
    m_setAsideLine->setText(Lang::t(QStringLiteral("Beiseitegelegt, weil unlesbar: %1. Diese Dateien enthalten weiter, "
                                                   "was in ihnen stand."),
                                    QStringLiteral("Set aside as unreadable: %1. These files still hold what was in them."),
                                    QStringLiteral("Undanlagda som olästa: %1. Filerna innehåller fortfarande det som "
                                                   "stod i dem."))
                                .arg(names.join(QStringLiteral(", "))));
    m_setAsideLine->setVisible(!names.isEmpty());
    m_setAsideDelete->setVisible(!names.isEmpty());
}

// Asks first and deletes only in the callback, which looks up the copies in the chats folder
// again, so the deletion goes by what is there at that moment and not by the list on screen.
void ContextView::askToDeleteSetAside() {
    Confirmation::ask(
        this,
        Lang::t(QStringLiteral("Beiseitegelegte Dateien löschen?"), QStringLiteral("Delete set-aside files?"),
                QStringLiteral("Radera undanlagda filer?")),
        Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera")),
        Lang::t(QStringLiteral("Was in den unlesbaren Dateien stand, ist danach verloren."),
                QStringLiteral("What the unreadable files held is lost afterwards."),
                QStringLiteral("Det som stod i de olästa filerna går sedan förlorat.")),
        [this] {
            m_store.removeSetAsideCopies();
            for (const QString& copy : Quarantine::copiesIn(m_store.folder(), QStringLiteral("chats")))
                QFile::remove(copy);
            // The list is read anew instead of being cleared, so a chat copy that couldn't be
            // removed is still shown.
            refreshSetAside();
        });
}

void ContextView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshSetAside();
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and leave an open editor in place. When the program itself shows the tab, it
    // starts at the root.
    if (!event->spontaneous())
        popToRoot();
}

void ContextView::startExport() {
    // The snapshot is taken before the dialog opens, and exportTo() writes exactly this one. Notes
    // that change while the user chooses a place are not in the file.
    m_backup = BackupDocument{m_store.exportData()};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = BackupDocument::defaultFileName(QDateTime::currentDateTimeUtc()) + QStringLiteral(".json");
    auto* dialog = new QFileDialog(this, QString(), QDir(folder).filePath(name), jsonFilter);
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without an ending: notes becomes notes.json.
    dialog->setDefaultSuffix(QStringLiteral("json"));
    connect(dialog, &QFileDialog::fileSelected, this, &ContextView::exportTo);
    // open() doesn't wait for an answer. The work continues in exportTo() through fileSelected,
    // which a cancelled dialog doesn't emit, so cancelling writes nothing and shows no message.
    dialog->open();
}

void ContextView::exportTo(const QString& path) {
    const FileOutcome outcome = m_backup.value_or(BackupDocument{}).write(path);
    if (outcome.ok) {
        setBackupInfo(QStringLiteral("Gesichert: ") + QFileInfo(path).fileName());
    } else {
        setBackupInfo(Lang::t(QStringLiteral("Sichern fehlgeschlagen: "), QStringLiteral("Backup failed: "),
                              QStringLiteral("Säkerhetskopiering misslyckades: "))
                      + outcome.error);
    }
}

void ContextView::startImport() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(this, QString(), folder, jsonFilter);
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to a single file that exists; importFrom() then does the reading.
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, &ContextView::importFrom);
    dialog->open();
}

// Checks the size, reads the file and hands its bytes to the store. Each way out leaves a message
// in the backup card.
void ContextView::importFrom(const QString& path) {
    // The size is checked before reading, so an oversized file is never loaded just to be refused.
    // A path that doesn't exist has size 0 and passes; the read status below deals with it.
    if (QFileInfo(path).size() > AtomicFile::defaultReadCap) {
        // Whole megabytes by integer division: a cap of 67108864 bytes would be shown as 64.
        const QString cap = QString::number(AtomicFile::defaultReadCap / (1024 * 1024));
        setBackupInfo(Lang::t(QStringLiteral("Import fehlgeschlagen: Die Datei ist zu groß (höchstens %1 MB)."),
                              QStringLiteral("Import failed: the file is too large (at most %1 MB)."),
                              QStringLiteral("Importen misslyckades: filen är för stor (högst %1 MB)."))
                          .arg(cap));
        return;
    }
    // A file that can't be read and one the store doesn't accept both end without a report and so
    // get the same message. Otherwise the store's own report is shown.
    const FileRead file = AtomicFile::read(path);
    const std::optional<QString> report =
        file.status == ReadStatus::read ? m_store.importData(file.bytes) : std::nullopt;
    setBackupInfo(report.value_or(Lang::t(QStringLiteral("Import fehlgeschlagen: Die Datei ist keine Velmora-Sicherung."),
                                          QStringLiteral("Import failed: the file is not a Velmora backup."),
                                          QStringLiteral("Importen misslyckades: filen är ingen Velmora-säkerhetskopia."))));
}

// Keeps the text for backupInfo() as well as showing it. The line is not hidden again afterwards;
// a message stays until the next one replaces it.
void ContextView::setBackupInfo(const QString& info) {
    m_backupInfo = info;
    m_backupInfoLine->setText(info);
    m_backupInfoLine->show();
}
