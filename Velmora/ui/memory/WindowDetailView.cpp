/*
 * Builds the editor of a single stored window and keeps it in step with the store. The constructor
 * creates the fixed widgets once; the store's two change signals then run refresh, which looks the
 * window up by id and rebuilds the note and suggestion rows. Buttons and menu entries leave the
 * rows alone: they call the store, whose signals bring the result back. Adding, moving and naming
 * are coroutines that can outlast the editor, so they check a QPointer to it after waiting. Once
 * the id is not found, a short line replaces the editor and dismiss follows.
 */
#include "ui/memory/WindowDetailView.h"

#include "engine/Lang.h"
#include "memory/ContextUpdater.h"
#include "ui/Look.h"
#include "ui/NewWidgetScope.h"
#include "ui/SymbolHelp.h"
#include "ui/Symbols.h"
#include "ui/TabChain.h"
#include "ui/memory/ContextActionsHost.h"
#include "ui/memory/MemoryLook.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString fullCoreLine() {
    return Lang::t(QStringLiteral("Das Grundwissen ist voll."), QStringLiteral("Core knowledge is full."),
                   QStringLiteral("Grundkunskapen är full."));
}

QString deleteTitle() {
    return Lang::t(QStringLiteral("Löschen"), QStringLiteral("Delete"), QStringLiteral("Radera"));
}

// Drawn from our own symbols, red as the deletion is: the style reads its icons through every
// image-format plugin.
QIcon deleteSymbol(const QWidget* widget) {
    return Symbols::icon(QStringLiteral("trash"), 16, Look::failure(), widget->devicePixelRatioF());
}

// The layout installs itself on the box and is owned by it. Callers cast box->layout() to
// QVBoxLayout without a check, so the layout type here and those casts have to change together.
QGroupBox* section(const QString& header, QWidget* parent) {
    auto* box = new QGroupBox(header, parent);
    new QVBoxLayout(box);
    return box;
}
}

// The order counts: m_content must exist before buildHeader and buildNewNote, which use it as
// parent, and the first refresh comes last because it touches widgets from all the sections.
WindowDetailView::WindowDetailView(QUuid id, ContextStore& store, QWidget* parent)
    : QWidget(parent), m_id(id), m_store(store) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_missing = MemoryLook::label(Lang::t(QStringLiteral("Dieses Fenster gibt es nicht mehr."),
                                          QStringLiteral("This window no longer exists."),
                                          QStringLiteral("Det här fönstret finns inte längre.")),
                                  this);
    MemoryLook::secondary(m_missing);
    m_missing->hide();
    // The missing line and the scroll area share the outer layout; showMissing hides one and shows
    // the other.
    outer->addWidget(m_missing);

    m_scroll = new QScrollArea(this);
    // No stop of its own, which a screen reader could only call a filler.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the content take the width of the viewport, so the sections grow and shrink with the
    // editor.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(m_content);
    column->addWidget(buildHeader());
    column->addWidget(buildNewNote());

    QGroupBox* notes = section(Lang::t(QStringLiteral("Notizen"), QStringLiteral("Notes"), QStringLiteral("Anteckningar")),
                               m_content);
    m_notes = static_cast<QVBoxLayout*>(notes->layout());
    column->addWidget(notes);
    // A note deleted here leaves the exchange it was learned from in the archive.
    QLabel* archiveNote = MemoryLook::label(
        Lang::t(QStringLiteral("Gelöschte Notizen verschwinden aus dem Gedächtnis. "),
                QStringLiteral("Deleted notes are gone from memory. "), QStringLiteral("Raderade anteckningar försvinner ur minnet. "))
            + ContextActionsHost::archiveKeepsWords(),
        m_content);
    archiveNote->setObjectName(QStringLiteral("archiveKeepsWords"));
    MemoryLook::caption(archiveNote);
    MemoryLook::secondary(archiveNote);
    column->addWidget(archiveNote);

    m_suggestionsSection = section(Lang::t(QStringLiteral("Vorschläge aus anderen Fenstern"),
                                           QStringLiteral("Suggestions from other windows"),
                                           QStringLiteral("Förslag från andra fönster")),
                                   m_content);
    m_suggestions = static_cast<QVBoxLayout*>(m_suggestionsSection->layout());
    column->addWidget(m_suggestionsSection);

    // refresh shows this section only for a window that is not the core one, so the core window
    // gets no delete button here.
    m_deleteSection = section(QString(), m_content);
    auto* deleteWindow = new QPushButton(
        Lang::t(QStringLiteral("Fenster löschen"), QStringLiteral("Delete window"), QStringLiteral("Radera fönster")),
        m_deleteSection);
    deleteWindow->setObjectName(QStringLiteral("deleteWindow"));
    // The window is looked up at the moment of the click; if it is already gone, nothing is
    // deleted and no dismiss is sent from here.
    connect(deleteWindow, &QPushButton::clicked, this, [this] {
        if (const auto current = window()) {
            m_store.deleteWindow(*current);
            emit dismiss();
        }
    });
    m_deleteSection->layout()->addWidget(deleteWindow);
    column->addWidget(m_deleteSection);
    column->addStretch();
    // Set only after the layout is on m_content, as QScrollArea requires; with a layout added
    // later the content would not become visible.
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);

    connect(&m_store, &ContextStore::windowsChanged, this, &WindowDetailView::refresh);
    connect(&m_store, &ContextStore::entriesChanged, this, &WindowDetailView::refresh);
    refresh();
}

QWidget* WindowDetailView::buildHeader() {
    QGroupBox* header = section(QString(), m_content);
    auto* column = static_cast<QVBoxLayout*>(header->layout());

    auto* nameRow = new QHBoxLayout;
    m_nameField = new QLineEdit(header);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setPlaceholderText(Lang::t(QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Namn")));
    // No label stands beside the field, so the placeholder also serves as the name a screen reader
    // speaks.
    m_nameField->setAccessibleName(m_nameField->placeholderText());
    m_renameButton = new QPushButton(
        Lang::t(QStringLiteral("Umbenennen"), QStringLiteral("Rename"), QStringLiteral("Byt namn")), header);
    m_renameButton->setObjectName(QStringLiteral("renameButton"));
    // textChanged, unlike textEdited, also fires for setText, so the rename button is judged again
    // when showEvent or makeName fills the field.
    connect(m_nameField, &QLineEdit::textChanged, this, &WindowDetailView::refreshHeader);
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] { renameTo(m_nameField->text()); });
    connect(m_renameButton, &QPushButton::clicked, this, [this] { renameTo(m_nameField->text()); });
    nameRow->addWidget(m_nameField);
    nameRow->addWidget(m_renameButton);
    column->addLayout(nameRow);

    m_nameButton = new QPushButton(header);
    m_nameButton->setObjectName(QStringLiteral("suggestNameButton"));
    connect(m_nameButton, &QPushButton::clicked, this, &WindowDetailView::suggestName);
    column->addWidget(m_nameButton, 0, Qt::AlignLeft);

    m_usageBar = new QProgressBar(header);
    column->addWidget(m_usageBar);
    m_usageLine = MemoryLook::label(QString(), header);
    MemoryLook::caption(m_usageLine);
    MemoryLook::secondary(m_usageLine);
    column->addWidget(m_usageLine);
    return header;
}

QGroupBox* WindowDetailView::buildNewNote() {
    QGroupBox* box = section(
        Lang::t(QStringLiteral("Neue Notiz"), QStringLiteral("New note"), QStringLiteral("Ny anteckning")), m_content);
    auto* column = static_cast<QVBoxLayout*>(box->layout());

    m_noteField = new QPlainTextEdit(box);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_noteField->setPlaceholderText(Lang::t(QStringLiteral("z. B. Ich wohne in Hamburg"),
                                            QStringLiteral("e.g. I live in London"),
                                            QStringLiteral("t.ex. Jag bor i Malmö")));
    // Without this, Tab would insert a tab character and a keyboard user could not leave the field
    // with it.
    m_noteField->setTabChangesFocus(true);
    // Room for three lines plus 12 pixels for frame and margins: a line spacing of 16 gives 16 * 3
    // + 12 = 60.
    m_noteField->setFixedHeight(m_noteField->fontMetrics().lineSpacing() * 3 + 12);
    connect(m_noteField, &QPlainTextEdit::textChanged, this, &WindowDetailView::refreshEstimate);
    column->addWidget(m_noteField);

    m_estimateLine = MemoryLook::label(QString(), box);
    m_estimateLine->setObjectName(QStringLiteral("estimateLine"));
    MemoryLook::caption(m_estimateLine);
    column->addWidget(m_estimateLine);

    m_addButton = new QPushButton(Lang::t(QStringLiteral("Hinzufügen"), QStringLiteral("Add"), QStringLiteral("Lägg till")),
                                  box);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    connect(m_addButton, &QPushButton::clicked, this, &WindowDetailView::addNote);
    column->addWidget(m_addButton, 0, Qt::AlignLeft);

    m_messageLine = MemoryLook::label(QString(), box);
    m_messageLine->setObjectName(QStringLiteral("messageLine"));
    MemoryLook::caption(m_messageLine);
    MemoryLook::red(m_messageLine);
    m_messageLine->hide();
    column->addWidget(m_messageLine);
    return box;
}

// Returns a copy, so a caller can go on using the values while its own call changes the store. The
// copy does not follow later changes, which is why the methods here ask again instead of keeping
// one.
std::optional<ContextWindow> WindowDetailView::window() const {
    for (const ContextWindow& candidate : m_store.windows()) {
        if (candidate.id == m_id)
            return candidate;
    }
    return std::nullopt;
}

// Gives the title cached by refresh. Once the window is gone, refresh returns before touching it,
// so the last known name stays.
QString WindowDetailView::navigationTitle() const {
    return m_title;
}

// Runs once from the constructor and again on each of the store's two signals. The lookup comes
// first because the steps after it need a stored window.
void WindowDetailView::refresh() {
    const NewWidgetScope quiet;
    const auto current = window();
    if (!current) {
        showMissing();
        return;
    }
    // The signal goes out only when the shown name differs, so a change to the notes alone does
    // not announce a new title.
    if (m_title != MemoryLook::shownName(*current)) {
        m_title = MemoryLook::shownName(*current);
        m_scroll->setAccessibleName(m_title);
        emit navigationTitleChanged();
    }
    refreshHeader();
    refreshEstimate();
    refreshNotes(*current);
    refreshSuggestions(*current);
    // Qt appends new widgets to the end of the tab order wherever the layout puts them, so this
    // has to follow the rebuilding of both lists.
    TabChain::followTree(m_content);
    m_deleteSection->setVisible(!current->isCore());
}

// Runs on each change of the name field as well as from refresh and setNaming. It reads the field
// but never writes it, so a half-typed name survives a change in the store.
void WindowDetailView::refreshHeader() {
    const auto current = window();
    if (!current)
        return;
    const ContextWindow& window = *current;
    const QString typed = m_nameField->text();
    // Blankness is judged on the trimmed text, but the comparison uses the text as typed. With
    // "Work" stored, "Work" and "  " leave the button disabled, while "Work " enables it.
    m_renameButton->setEnabled(!MemoryLook::trimmedOfBlanks(typed).isEmpty() && typed != window.name);
    m_nameButton->setText(m_naming ? Lang::t(QStringLiteral("KI überlegt …"), QStringLiteral("AI is thinking …"),
                                             QStringLiteral("AI funderar …"))
                                   : Lang::t(QStringLiteral("Name von KI vorschlagen"),
                                             QStringLiteral("Suggest name with AI"),
                                             QStringLiteral("Föreslå namn med AI")));
    // Disabled while a request runs, so the button cannot start a second one, and also while the
    // window has no notes to draw a name from.
    m_nameButton->setEnabled(!m_naming && !m_store.notes(window).isEmpty());
    const int used = m_store.used(window);
    MemoryLook::fill(m_usageBar, used, window.capacity);
    // Each arg fills the lowest-numbered mark left, so the order of the calls must match the
    // numbering. With 300 used, a capacity of 1000 and 700 from free(), the English line reads
    // "300 of 1000 tokens used, 700 free".
    m_usageLine->setText(Lang::t(QStringLiteral("%1 von %2 Tokens belegt, %3 frei"),
                                 QStringLiteral("%1 of %2 tokens used, %3 free"),
                                 QStringLiteral("%1 av %2 tokens används, %3 lediga"))
                             .arg(used)
                             .arg(window.capacity)
                             .arg(m_store.free(window)));
}

// Follows both the typed text and the store, since deleting a note can change the free space while
// the text stays the same.
void WindowDetailView::refreshEstimate() {
    const auto current = window();
    if (!current)
        return;
    const QString text = m_noteField->toPlainText();
    const int needed = text.isEmpty() ? 0 : ContextStore::estimateTokens(text);
    m_estimateLine->setText(Lang::t(QStringLiteral("Braucht ca. %1 Tokens"), QStringLiteral("Needs approx. %1 tokens"),
                                    QStringLiteral("Behöver ca %1 tokens"))
                                .arg(needed));
    // A note that fits exactly is not marked: with 40 tokens free, a need of 40 keeps the
    // secondary colour and 41 turns the line red.
    if (!text.isEmpty() && m_store.free(*current) < needed)
        MemoryLook::red(m_estimateLine);
    else
        MemoryLook::secondary(m_estimateLine);
    // Only blank text disables the button. A note estimated as too large can still be submitted;
    // the outcome from the store then decides which message appears.
    m_addButton->setEnabled(!MemoryLook::trimmedOfBlanks(text).isEmpty());
}

// A note's delete button that had the focus hands it to the note now in its place, or to
// the field of a new note after the last one.
void WindowDetailView::refreshNotes(const ContextWindow& window) {
    // Read before the list is cleared, as the position is lost afterwards. The result is -1 when
    // the focus is not on a delete button, and then the focus is left alone.
    const qsizetype focusedAt = m_noteDeleteButtons.indexOf(focusWidget());
    m_noteDeleteButtons.clear();
    MemoryLook::removeRows(m_notes);
    for (const MemoryEntry& note : m_store.notes(window))
        m_notes->addWidget(noteRow(note, window));
    if (focusedAt < 0)
        return;
    if (m_noteDeleteButtons.isEmpty()) {
        m_noteField->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The old position now belongs to the following note, and min covers the end of the list. With
    // three notes, deleting index 0 focuses the new index 0; deleting index 2 leaves two buttons,
    // so min(2, 1) picks index 1.
    QWidget* inPlace = m_noteDeleteButtons.at(std::min(focusedAt, m_noteDeleteButtons.size() - 1));
    // A hidden widget takes no focus, and the layout shows its new rows only later.
    inPlace->parentWidget()->show();
    inPlace->setFocus(Qt::TabFocusReason);
}

// Builds a row and also appends its delete button to m_noteDeleteButtons. Calling it in display
// order is what keeps button positions equal to note positions, on which refreshNotes relies when
// it restores the focus.
QWidget* WindowDetailView::noteRow(const MemoryEntry& note, const ContextWindow& window) {
    auto* row = new QWidget(m_content);
    row->setObjectName(QStringLiteral("noteRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* text = MemoryLook::selectableLabel(note.text, row);
    // Reached by Tab right before its delete button, so the note is heard before it goes.
    text->setFocusPolicy(Qt::StrongFocus);
    texts->addWidget(text);
    // The flag is optional; a note without it counts as not automatic and gets no extra line.
    if (note.automatic.value_or(false)) {
        QLabel* automatic = MemoryLook::label(
            Lang::t(QStringLiteral("automatisch"), QStringLiteral("automatic"), QStringLiteral("automatisk")), row);
        MemoryLook::caption(automatic);
        MemoryLook::secondary(automatic);
        texts->addWidget(automatic);
    }
    line->addLayout(texts, 1);

    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("deleteNote"));
    remove->setIcon(deleteSymbol(this));
    // Named by its note: a row of buttons called only "Delete" leaves unheard which goes.
    SymbolHelp::set(remove, deleteTitle(), deleteTitle() + QStringLiteral(": ") + MemoryLook::openingWords(note.text));
    remove->setAutoRaise(true);
    // The note is captured by value because the reference passed in belongs to the loop in
    // refreshNotes, which has long ended when the button is clicked.
    connect(remove, &QToolButton::clicked, this, [this, note] { m_store.remove(note); });
    line->addWidget(remove, 0, Qt::AlignTop);
    m_noteDeleteButtons.append(remove);

    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this,
            [this, row, note, window] { showNoteMenu(row, note, window); });
    return row;
}

void WindowDetailView::showNoteMenu(QWidget* row, const MemoryEntry& note, const ContextWindow& window) {
    // popup returns at once, so the menu must live on the heap and delete itself when closed. As a
    // child of the row it also goes when a rebuild deletes the row.
    auto* menu = new QMenu(row);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto core = m_store.coreWindow();
    // Moving is offered only when a core window exists and the note is not already in it;
    // otherwise the menu holds just the delete entry.
    if (!window.isCore() && core) {
        menu->addAction(QIcon::fromTheme(QStringLiteral("pin")),
                        Lang::t(QStringLiteral("Ins Grundwissen verschieben"), QStringLiteral("Move to core knowledge"),
                                QStringLiteral("Flytta till grundkunskap")),
                        this, [this, note, core = *core] {
                            moveToCore(QPointer<WindowDetailView>(this), &m_store, note, core);
                        });
    }
    menu->addAction(deleteSymbol(this), deleteTitle(), this,
                    [this, note] { m_store.remove(note); });
    menu->popup(QCursor::pos());
}

// Old rows are removed first, whatever the window. Only the core window asks the store for
// suggestions; any other gets an empty list, which hides the whole section.
void WindowDetailView::refreshSuggestions(const ContextWindow& window) {
    MemoryLook::removeRows(m_suggestions);
    const QList<MemoryEntry> suggestions = window.isCore() ? m_store.coreSuggestions() : QList<MemoryEntry>();
    m_suggestionsSection->setVisible(!suggestions.isEmpty());
    for (const MemoryEntry& suggestion : suggestions) {
        auto* row = new QWidget(m_suggestionsSection);
        row->setObjectName(QStringLiteral("suggestionRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(MemoryLook::label(suggestion.text, row), 1);
        auto* accept = new QPushButton(
            Lang::t(QStringLiteral("Übernehmen"), QStringLiteral("Accept"), QStringLiteral("Godkänn")), row);
        accept->setFlat(true);
        // Window and text are copied into the handler, as the local list of suggestions ends with
        // this method while the button stays.
        connect(accept, &QPushButton::clicked, this, [this, window, text = suggestion.text] {
            acceptSuggestion(QPointer<WindowDetailView>(this), &m_store, window, text);
        });
        line->addWidget(accept);
        m_suggestions->addWidget(row);
    }
}

// isHidden tells whether the line itself was hidden, even if the editor is not on screen yet. Once
// it has been shown, later refreshes return here, so the timer below is started only once.
void WindowDetailView::showMissing() {
    if (!m_missing->isHidden())
        return;
    m_scroll->hide();
    m_missing->show();
    // Waits for the event loop. refresh may be running inside the constructor, before an owner
    // could connect to dismiss, or inside a signal of the store, where leaving at once would cut
    // into its caller.
    QTimer::singleShot(0, this, &WindowDetailView::dismiss);
}

// Fills the name field each time the editor is opened. Spontaneous events come from the window
// system, for instance when a minimised window returns; refilling then would throw away a
// half-typed name.
void WindowDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (const auto current = window())
        m_nameField->setText(current->name);
}

// The counterpart to showEvent, which put the stored name in the field, so a difference here means
// the text has changed since. Minimising is spontaneous and saves nothing, and a deleted window is
// not found and so not renamed.
void WindowDetailView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Leaving the editor keeps a typed name without Return or the button.
    const auto current = window();
    if (current && m_nameField->text() != current->name)
        m_store.rename(*current, m_nameField->text());
}

void WindowDetailView::renameTo(const QString& name) {
    if (const auto current = window())
        m_store.rename(*current, name);
}

// Joins the texts of the notes with spaces as the source for a name: "Likes tea" and "Has a dog"
// become "Likes tea Has a dog". If the result is empty, the current name is used instead.
void WindowDetailView::suggestName() {
    const auto current = window();
    if (!current)
        return;
    QStringList texts;
    for (const MemoryEntry& note : m_store.notes(*current))
        texts.append(note.text);
    QString source = texts.join(u' ');
    if (source.isEmpty())
        source = current->name;
    makeName(QPointer<WindowDetailView>(this), &m_store, *current, source);
}

// Static and with parameters by value, because the coroutine resumes after the caller has returned
// and perhaps after the editor is destroyed. The QPointer turns null in that case, while the store
// is reached through its own pointer and must outlive the request.
QCoro::Task<> WindowDetailView::makeName(QPointer<WindowDetailView> self, ContextStore* store, ContextWindow window,
                                         QString source) {
    self->setNaming(true);
    auto request = ContextUpdater::suggestName(source);
    const std::optional<QString> name = co_await request;
    // Without a name, field and store stay as they are. With one, the store is renamed even if the
    // editor is gone. The field is filled first, so a refresh set off by the rename already
    // compares the new text.
    if (name) {
        if (self)
            self->m_nameField->setText(*name);
        store->rename(window, *name);
    }
    // Reached with or without a name, so the button comes back after a request that brought none.
    if (self)
        self->setNaming(false);
}

void WindowDetailView::addNote() {
    if (const auto current = window())
        addNoteText(QPointer<WindowDetailView>(this), &m_store, *current, m_noteField->toPlainText());
}

// The text is handed over as a copy taken at the click. Only a saved note clears the field; after
// the other outcomes the text stays, ready to be shortened or sent again.
QCoro::Task<> WindowDetailView::addNoteText(QPointer<WindowDetailView> self, ContextStore* store,
                                            ContextWindow window, QString text) {
    auto adding = store->addNote(text, window, false);
    const ContextStore::NoteOutcome added = co_await adding;
    if (!self)
        co_return;
    if (added == ContextStore::NoteOutcome::saved) {
        // "Add" is disabled with the field empty; the keyboard goes back to the field for
        // the next note instead of leaving the page.
        const bool wasHere = self->isAncestorOf(QApplication::focusWidget()) || !QApplication::focusWidget();
        // Clearing runs refreshEstimate, which disables "Add", and Qt takes the focus away from a
        // disabled button. That is why wasHere is worked out before this call.
        self->m_noteField->clear();
        if (wasHere)
            self->m_noteField->setFocus(Qt::OtherFocusReason);
        // Removes the message a previous failed attempt may have left.
        self->setMessage(std::nullopt);
    } else if (added == ContextStore::NoteOutcome::notSaved) {
        self->setMessage(store->lastError());
    } else {
        self->setMessage(Lang::t(QStringLiteral("Passt nicht mehr ins Fenster. Notiz kürzen oder Platz schaffen."),
                                 QStringLiteral("Doesn’t fit in the window any more. Shorten the note or make room."),
                                 QStringLiteral("Får inte plats i fönstret längre. Korta anteckningen eller frigör plats.")));
    }
}

// Takes the same store call as a typed note but leaves the note field alone, since the text came
// from a suggestion row. Only the message line is touched afterwards, and only if the editor still
// exists.
QCoro::Task<> WindowDetailView::acceptSuggestion(QPointer<WindowDetailView> self, ContextStore* store,
                                                 ContextWindow window, QString text) {
    auto adding = store->addNote(text, window, false);
    const ContextStore::NoteOutcome added = co_await adding;
    if (self)
        self->showRefusal(added);
}

// Note and core window are copies, so the move does not depend on the row or the menu that started
// it; both may be gone before the store answers.
QCoro::Task<> WindowDetailView::moveToCore(QPointer<WindowDetailView> self, ContextStore* store, MemoryEntry note,
                                           ContextWindow core) {
    auto moving = store->move(note, core);
    const ContextStore::NoteOutcome moved = co_await moving;
    if (self)
        self->showRefusal(moved);
}

// Refused can be reported as a full core because both callers add to it: suggestion rows exist
// only for the core window, and moveToCore gets the one from coreWindow. addNoteText has its own
// wording, as its target can be any window.
void WindowDetailView::showRefusal(ContextStore::NoteOutcome outcome) {
    if (outcome == ContextStore::NoteOutcome::refused)
        setMessage(fullCoreLine());
    else if (outcome == ContextStore::NoteOutcome::notSaved)
        setMessage(m_store.lastError());
}

// Keeps the value for message() and the label in step. Without a message the label is hidden, not
// just emptied, so it takes no room in the layout.
void WindowDetailView::setMessage(const std::optional<QString>& message) {
    m_message = message;
    m_messageLine->setText(message.value_or(QString()));
    m_messageLine->setVisible(message.has_value());
}

// The flag is set before refreshHeader, which reads it to choose the button's text and whether it
// can be pressed.
void WindowDetailView::setNaming(bool naming) {
    m_naming = naming;
    refreshHeader();
}
