/*
 * Shows one chat message as a row: an avatar beside a column with the header, the bubble, and the
 * attachments, files, links, tool entries and note the message brings. A row begins as a copy of
 * its message and may stay unbuilt, answering layout questions from an estimate until build()
 * makes its widgets. From then on setMessage() either hands new text to the bubble or goes through
 * rebuild(), which empties the column, keeps the parts that still fit and lays everything out
 * again in a fixed order. The static functions at the end turn message text into a document, link
 * chips, translated tool entries and symbols. Clicks leave the row mostly as signals; reading
 * aloud goes straight to the shared Speaker, whose changes come back to the button.
 */
#include "ui/chat/MessageRow.h"

#include "ui/SymbolHelp.h"
#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "platform/text/Graphemes.h"
#include "platform/text/LinkDetector.h"
#include "platform/text/Regex.h"
#include "translator/Speaker.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/NewWidgetScope.h"
#include "ui/Symbols.h"
#include "ui/TabChain.h"
#include "ui/TextView.h"
#include "ui/chat/Avatar.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/ClickableLinks.h"
#include "ui/chat/CoreSuggestion.h"
#include "ui/chat/FileChip.h"
#include "ui/chat/GeneratedImageView.h"
#include "ui/chat/LinkChip.h"
#include "ui/chat/PhotoGrid.h"
#include "ui/chat/RowEstimate.h"
#include "ui/chat/TableTile.h"
#include "ui/chat/ToolChip.h"
#include "ui/memory/MemoryLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace {

// The most link chips one answer gets. links() cuts its list to this length last, so Markdown
// links, which are found first, take the places before bare addresses do.
constexpr qsizetype maxLinks = 4;

// One German piece of a tool entry and what replaces it in the two other languages. Entries arrive
// in German, so `de` is both the text searched for and the text a German reader sees unchanged. A
// piece may stand anywhere in the entry, not only at its start.
struct Phrase {
    const char16_t* de;
    const char16_t* en;
    const char16_t* sv;
};

// Applied in this order: a longer phrase comes before the shorter one it contains.
constexpr std::array<Phrase, 42> chipPhrases{{
    {u"Datei: Antwort nur aus der angehängten Datei", u"File: answer only from the attached file", u"Fil: svar endast från den bifogade filen"},
    {u"Bild an das Modell übergeben", u"Image passed to the model", u"Bild skickad till modellen"},
    {u"Filter-Fehlalarm, weiter mit lockererem Filter", u"Filter false alarm, continuing with a looser filter", u"Falsklarm i filtret, fortsätter med mildare filter"},
    {u"Verlauf verdichtet, um Platz zu schaffen", u"History condensed to make room", u"Historiken komprimerad för att frigöra plats"},
    {u"Aufgabe: Beleg auslesen", u"Task: reading receipt", u"Uppgift: läser kvitto"},
    {u"Aufgabe: Suchfilter", u"Task: search filter", u"Uppgift: sökfilter"},
    {u" (langes Dokument, stückweise)", u" (long document, in parts)", u" (långt dokument, i delar)"},
    {u"Erstellt (Text wörtlich übernommen): ", u"Created (text taken verbatim): ", u"Skapad (texten ordagrant): "},
    {u"Tabelle aus Datei berechnet: ", u"Table calculated from file: ", u"Tabell beräknad från fil: "},
    {u"Erstellt: Tabelle ", u"Created: table ", u"Skapad: tabell "},
    {u"Erstellt: ", u"Created: ", u"Skapad: "},
    {u"Aufgabe: ", u"Task: ", u"Uppgift: "},
    {u"Route: ", u"Route: ", u"Rutt: "},
    {u"Bild: kein Bildgenerator auf diesem Computer", u"Image: no image generator on this computer", u"Bild: ingen bildgenerator på den här datorn"},
    {u"Bild: ", u"Image: ", u"Bild: "},
    {u"Musik: ", u"Music: ", u"Musik: "},
    {u"Fotos: ", u"Photos: ", u"Bilder: "},
    {u"Kontakte: ", u"Contacts: ", u"Kontakter: "},
    {u"Kurzbefehl: ", u"Shortcut: ", u"Genväg: "},
    {u"Kalender: ", u"Calendar: ", u"Kalender: "},
    {u"Termin: ", u"Event: ", u"Händelse: "},
    {u"Erinnerung: ", u"Reminder: ", u"Påminnelse: "},
    {u"Aufgaben: ", u"Tasks: ", u"Uppgifter: "},
    {u"Erledigt: ", u"Done: ", u"Klart: "},
    {u"Standort: ", u"Location: ", u"Plats: "},
    {u"Ortssuche: ", u"Place search: ", u"Platssökning: "},
    {u"Websuche: ", u"Web search: ", u"Webbsökning: "},
    {u"Seite gelesen: ", u"Page read: ", u"Sida läst: "},
    {u"Abgerufen: Open-Meteo für ", u"Fetched: Open-Meteo for ", u"Hämtat: Open-Meteo för "},
    {u"Abgerufen: ", u"Fetched: ", u"Hämtat: "},
    {u" Treffer)", u" results)", u" träffar)"},
    {u"Suche (", u"Search (", u"Sökning ("},
    {u" / Thema: ", u" / topic: ", u" / ämne: "},
    {u"Wetter: kein Ort genannt (Modell riet ", u"Weather: no place given (model guessed ", u"Väder: ingen ort angiven (modellen gissade "},
    {u"Wetter: ", u"Weather: ", u"Väder: "},
    {u"Rechner-Fehler: ", u"Calculator error: ", u"Räknarfel: "},
    {u"Rechner: ", u"Calculator: ", u"Räknare: "},
    {u"Mail: Posteingang", u"Mail: inbox", u"Mejl: inkorg"},
    {u"Verstanden als: ", u"Understood as: ", u"Tolkat som: "},
    {u"Archiv: ", u"Archive: ", u"Arkiv: "},
    {u"Tabelle ", u"Table ", u"Tabell "},
    {u"Fehler: ", u"Error: ", u"Fel: "},
}};

// Chooses a symbol by how the German entry begins, so it must be compared with the entry before
// chip() translates it. Longer prefixes stand first: "Aufgaben: …" also begins with "Aufgabe" and
// would get the wand if that row came before the checklist; "Bild:" and "Bild" depend on their
// order in the same way.
struct ChipSymbol {
    std::array<const char16_t*, 2> prefixes;  // the second may be null
    const char16_t* symbol;
};

// The first row whose prefix begins the line wins.
constexpr std::array<ChipSymbol, 26> chipSymbols{{
    {{u"Route", nullptr}, u"car"},
    {{u"Bild:", nullptr}, u"paintbrush"},
    {{u"Health", nullptr}, u"heart.fill"},
    {{u"Musik", nullptr}, u"music.note"},
    {{u"Fotos", nullptr}, u"photo.on.rectangle"},
    {{u"Kontakte", nullptr}, u"person.crop.circle"},
    {{u"Kurzbefehl", nullptr}, u"square.stack.3d.up"},
    {{u"Kalender", u"Termin"}, u"calendar"},
    {{u"Erinnerung", u"Aufgaben"}, u"checklist"},
    {{u"Erledigt", nullptr}, u"checkmark.circle"},
    {{u"Standort", nullptr}, u"location.fill"},
    {{u"Ortssuche", nullptr}, u"mappin.and.ellipse"},
    {{u"Websuche", nullptr}, u"magnifyingglass"},
    {{u"Suche (", nullptr}, u"book"},
    {{u"Wetter", nullptr}, u"cloud.sun"},
    {{u"Rechner", nullptr}, u"plus.forwardslash.minus"},
    {{u"Mail:", nullptr}, u"envelope"},
    {{u"Verstanden", nullptr}, u"text.bubble"},
    {{u"Archiv", nullptr}, u"archivebox"},
    {{u"Aufgabe", nullptr}, u"wand.and.stars"},
    {{u"Fehler", nullptr}, u"exclamationmark.triangle"},
    {{u"Verlauf", nullptr}, u"arrow.down.right.and.arrow.up.left"},
    {{u"Filter", nullptr}, u"shield.lefthalf.filled"},
    {{u"Tabelle", nullptr}, u"tablecells"},
    {{u"Bild", nullptr}, u"photo"},
    {{u"Erstellt", nullptr}, u"doc.badge.plus"},
}};

// Tells rendered() whether the Markdown parser is needed at all. Only these four marks count; a
// text without them is set as plain text, whatever underscores or tildes it holds.
bool hasMarkdownMarker(const QString& text) {
    return text.contains(u'*') || text.contains(u'`') || text.contains(u'\\') || text.contains(QStringLiteral("]("));
}

// A fence line keeps its backticks as written; unescaped they would open a code span that
// runs across the lines to the closing fence.
QString withLiteralFence(const QString& line) {
    // Up to three spaces and then at least three backticks, the form Markdown accepts as a fence.
    // The pattern is static because it is used for every line of every rendered text.
    static const Regex fence(QStringLiteral("^( {0,3})(`{3,})"));
    const std::optional<RegexMatch> found = fence.firstMatch(line);
    if (!found)
        return line;
    const QString ticks = found->group(2);
    // The indentation stays, each backtick gets a backslash and the rest follows from the end of
    // the match: "```cpp" becomes "\`\`\`cpp". The match begins at the start of the line, so its
    // length is also the position where the rest begins.
    return found->group(1) + QString(ticks).replace(u'`', QStringLiteral("\\`")) + line.mid(found->length);
}

// Only inline Markdown counts: a zero-width space before every line keeps headings, lists,
// quotes, fences and indented code from starting, and every line break stays a break.
QString inlineOnly(const QString& text) {
    const QChar guard(0x200B);
    // Windows line ends are made plain first; otherwise a carriage return would stay at the end of
    // each piece after the split.
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // The fence is escaped before the guard goes in front: with the guard already there, the
    // pattern, which is tied to the start of the line, would no longer match.
    for (QString& line : lines)
        line = guard + withLiteralFence(line);
    // Two spaces before a line feed are Markdown's hard break. Without them the parser would join
    // neighbouring lines into one flowing paragraph.
    return lines.join(QStringLiteral("  \n"));
}

// Takes the zero-width spaces of inlineOnly() out again once the parser has run, so that they
// reach neither copied text nor the text given to a screen reader. One that the answer itself
// contained goes too.
void removeGuards(QTextDocument& document) {
    const QString guard(QChar(0x200B));
    QTextCursor found = document.find(guard);
    while (!found.isNull()) {
        found.removeSelectedText();
        // The search goes on from where the last guard was removed, so the text before it is not
        // searched again. A null cursor ends the loop.
        found = document.find(guard, found);
    }
}

// Every line of the answer became a paragraph; they follow each other as lines do.
void removeParagraphSpacing(QTextDocument& document) {
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat tight;
    tight.setTopMargin(0);
    tight.setBottomMargin(0);
    // Merging changes only the two margins set above; the other properties of each block stay as
    // the parser made them.
    cursor.mergeBlockFormat(tight);
}

// Gathers the runs of equal character format into a list before anything is edited, so the callers
// don't walk a block's iterator while they change the text under it.
QList<QTextFragment> fragments(const QTextDocument& document) {
    QList<QTextFragment> all;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            all.append(it.fragment());
    }
    return all;
}

// The first position sets the anchor, the second moves only the caret, so the cursor selects
// exactly the fragment.
QTextCursor selecting(QTextDocument& document, const QTextFragment& fragment) {
    QTextCursor cursor(&document);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    return cursor;
}

// Pictures named in an answer are never loaded: each shows as its alternative text.
void replaceImagesByText(QTextDocument& document) {
    const QList<QTextFragment> all = fragments(document);
    // From back to front: the text put in for a picture is usually longer than the one character
    // the picture took, and going backwards the shift touches only parts already handled.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->charFormat().isImageFormat())
            continue;
        const QTextImageFormat image = it->charFormat().toImageFormat();
        const QString alt = image.property(QTextFormat::ImageAltText).toString();
        QTextCursor cursor = selecting(document, *it);
        // A picture without alternative text shows its address instead, so it does not vanish
        // without a trace: ![cat](a.png) reads "cat" and ![](a.png) reads "a.png". The empty
        // format ends the image format, which would otherwise stay on the new text.
        cursor.insertText(alt.isEmpty() ? image.name() : alt, QTextCharFormat());
    }
}

// Decides link by link what can be clicked in the text. A link that ClickableLinks refuses keeps
// its words but loses its address and look, so it reads as ordinary text. The format starts as a
// copy of the fragment's own, which keeps bold or italic.
void styleLinks(QTextDocument& document) {
    for (const QTextFragment& fragment : fragments(document)) {
        QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor())
            continue;
        if (ClickableLinks::isClickable(QUrl(format.anchorHref()))) {
            format.setFontUnderline(true);
            format.setForeground(Palette::accentText());
        } else {
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            format.setFontUnderline(false);
            format.clearForeground();
        }
        // Set, not merged: a merge only adds properties, and the address cleared above would stay
        // on the fragment.
        selecting(document, fragment).setCharFormat(format);
    }
}

QString rawScheme(const QString& address) {
    const qsizetype separator = address.indexOf(QStringLiteral("://"));
    return separator > 0 ? address.left(separator) : QString();
}

bool containsLink(const QList<MessageRow::Link>& links, const QUrl& url) {
    return std::any_of(links.begin(), links.end(), [&](const MessageRow::Link& link) { return link.url == url; });
}

// Finds the links written as [title](address), in text order. Those with an empty title or an
// address that ClickableLinks refuses are left out. They are not compared with each other, so an
// address linked twice gives two entries.
QList<MessageRow::Link> markdownLinks(const QString& text) {
    QList<MessageRow::Link> found;
    const Regex& pattern = MarkdownText::linkPattern();
    if (!pattern.isValid())
        return found;
    for (const RegexMatch& match : pattern.allMatches(text)) {
        const QString title = MarkdownText::unescaped(match.group(1));
        const QUrl url(match.group(2), QUrl::TolerantMode);
        if (title.isEmpty() || !ClickableLinks::isClickable(url))
            continue;
        found.append({title, url});
    }
    return found;
}

// Bare web addresses; an address written as "www.…" counts as http.
void appendBareLinks(const QString& text, QList<MessageRow::Link>& links) {
    for (const DetectedLink& detected : LinkDetector::links(text)) {
        const QString written = text.mid(detected.start, detected.length);
        // A typed scheme goes before the one the detector reports, which only fills in when none
        // was typed. Anything that is not http or https is passed over, and so is an address the
        // list already has.
        const QString scheme = rawScheme(written).isEmpty() ? detected.url.scheme() : rawScheme(written);
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || containsLink(links, detected.url))
            continue;
        const QString host = detected.url.host(QUrl::FullyEncoded);
        const QString title = host.isEmpty() ? detected.url.toString() : QString(host).remove(QStringLiteral("www."));
        links.append({title, detected.url});
    }
}

// Names, times and notes are shown literally: as plain text, angle brackets in them are not taken
// for rich text.
QLabel* captionLabel(const QString& text, QWidget* parent, Look::TextStyle style, const QColor& colour) {
    // The format before the text: set after, it sets the text again, a second name change.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Look::font(style));
    Look::setForeground(label, colour);
    return label;
}

// Dates are kept in UTC; the reader wants the clock on the wall.
QString shownTime(const QDateTime& date) {
    return Lang::clockLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QLabel* symbolLabel(const QString& symbol, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, size, colour, parent->devicePixelRatioF()));
    return label;
}

// Compares what a row shows. setMessage() does nothing when this is true, so a field of
// ChatMessage that rebuild() starts to show must be added here as well, or a change in it never
// reaches the row. The id and the author are missing because the constructor fixes them for the
// row's life.
bool sameContent(const ChatMessage& a, const ChatMessage& b) {
    return a.text == b.text && a.date == b.date && a.working == b.working && a.tools == b.tools && a.note == b.note
        && a.attachments == b.attachments && a.files == b.files && a.table == b.table && a.photoIDs == b.photoIDs
        && a.imageData == b.imageData
        && a.coreSuggestions == b.coreSuggestions;
}

// Deletes the layout's widgets, all but the `kept`, which only leave the layout.
void clear(QLayout* layout, const QList<const QWidget*>& kept) {
    // Widgets are deleted at once, not on a later turn. rebuild() and syncNoteLine() test the
    // row's part members afterwards, so those must read as null once their widget is gone. An
    // inner layout is emptied first and then deleted as the item it is; a kept widget loses only
    // its item.
    while (QLayoutItem* item = layout->takeAt(0)) {
        QWidget* widget = item->widget();
        if (widget && !kept.contains(widget))
            delete widget;
        else if (QLayout* inner = item->layout())
            clear(inner, kept);
        delete item;
    }
}

}

// Keeps a copy of the message, so an unbuilt row can estimate its height now and be built later
// without asking for the message again.
MessageRow::MessageRow(const ChatMessage& message, QWidget* parent, Build build)
    : QWidget(parent), m_id(message.id()), m_isUser(message.isUser()), m_shown(message) {
    if (build == Build::now)
        this->build();
    // Connected for unbuilt rows too: syncReadAloud() returns while there is no button, and a
    // button made later needs no connection of its own.
    connect(&Speaker::shared(), &Speaker::speakingIDChanged, this, &MessageRow::syncReadAloud);
}

// Makes the widgets once; a second call does nothing. The column must exist before rebuild() runs,
// since that fills it.
void MessageRow::build() {
    if (isBuilt())
        return;
    const NewWidgetScope quiet;
    auto* row = Layouts::row(this, avatarSpacing);
    auto* column = new QWidget(this);
    m_column = Layouts::column(column, columnSpacing);

    auto* avatar = new Avatar(m_isUser, avatarSize, this);
    // The empty room lies on the side away from the avatar: on the left of the user's messages, on
    // the right of an answer. It keeps long bubbles from reaching across the whole row.
    if (m_isUser) {
        row->addSpacing(sideRoom);
        row->addWidget(column, 1);
        row->addWidget(avatar, 0, Qt::AlignBottom);
    } else {
        row->addWidget(avatar, 0, Qt::AlignBottom);
        row->addWidget(column, 1);
        row->addSpacing(sideRoom);
    }
    rebuild(m_shown);
    // In a shown list they would only show on the next turn of the event loop, and the
    // row's first height would leave them out.
    avatar->show();
    column->show();
    // The size now comes from the layout and no longer from the estimate, so the layouts around
    // the row have to ask again.
    updateGeometry();
}

// An unbuilt row has no layout to answer this, yet its height depends on the width, because its
// text wraps. Without the true, the list would not ask heightForWidth() for it.
bool MessageRow::hasHeightForWidth() const {
    return isBuilt() ? QWidget::hasHeightForWidth() : true;
}

// The estimate is made at the first question and kept for later widths. It depends on the message
// and the font; setMessage() drops it when the message changes.
int MessageRow::heightForWidth(int width) const {
    if (isBuilt())
        return QWidget::heightForWidth(width);
    if (!m_estimate)
        m_estimate.emplace(m_shown, font());
    return m_estimate->height(width);
}

// The width of 0 keeps an unbuilt row from asking for any width of its own; it only holds its
// estimated height at the width it has.
QSize MessageRow::sizeHint() const {
    return isBuilt() ? QWidget::sizeHint() : QSize(0, heightForWidth(width()));
}

void MessageRow::setMessage(const ChatMessage& message) {
    if (sameContent(message, m_shown))
        return;
    // The new message is stored before anything is updated, because the estimate and the
    // read-aloud button read m_shown. The old one is still needed to see what changed.
    const ChatMessage before = std::exchange(m_shown, message);
    // With no widgets to update, only the estimate is dropped; the next heightForWidth() makes a
    // new one from m_shown.
    if (!isBuilt()) {
        m_estimate.reset();
        updateGeometry();
        return;
    }
    const NewWidgetScope quiet;
    // A streaming answer's snapshot changes its text alone: made anew at every snapshot, the
    // row's widgets never settled at their real height before the next one came.
    if (!(textAloneChanged(before, message) && m_bubble && m_bubble->showNewText(message)))
        rebuild(message);
    settleLayouts();
}

// A new height goes up through the nested layouts one turn of the event loop per level, and
// frames painted meanwhile showed the row at an older height: the row's layouts take it now,
// from the inside out, and the list takes the row's height from there.
void MessageRow::settleLayouts() {
    QWidget* column = m_column->parentWidget();
    for (QWidget* part : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (part->layout())
            part->layout()->activate();
    }
    // A layout that nothing has invalidated returns from activate() at once, so unchanged parts
    // cost little here.
    m_column->activate();
    layout()->activate();
}

// Null for the user's own messages and for a row not built yet; callers must expect both.
QWidget* MessageRow::answerText() const {
    return m_isUser || !m_bubble ? nullptr : m_bubble->textView();
}

// The text as the bubble shows it, so without Markdown marks. It is empty where answerText() is
// null.
QString MessageRow::spokenAnswer() const {
    const TextView* text = m_isUser || !m_bubble ? nullptr : m_bubble->textView();
    return text ? text->toPlainText() : QString();
}

// Whether the row differs from the one shown only in its bubble's text: the header keeps
// its buttons and the link chips stay the same.
bool MessageRow::textAloneChanged(const ChatMessage& before, const ChatMessage& after) {
    // The old message is given the new text, so sameContent() compares everything except the text.
    // Text that appears or vanishes doesn't count as a change of text alone, because the answer
    // buttons depend on it. Links are compared only for a finished answer: if its new text adds a
    // web address, a chip is due and the row must be rebuilt; while it is being written it has no
    // chips.
    ChatMessage sameText = before;
    sameText.text = after.text;
    return sameContent(sameText, after) && before.text.isEmpty() == after.text.isEmpty()
        && (after.isUser() || after.working || links(before.text) == links(after.text));
}

// A bubble that shows text keeps showing it in the new row: the keyboard, the caret and a
// screen reader's place stay in it when a turn ends or chips and notes come. The header line,
// the note and the chips stay and change in place: made anew, each of their names would reach
// a screen reader as a change, a burst of them with every answer.
void MessageRow::rebuild(const ChatMessage& message) {
    // This does more than ask: a bubble that answers true already shows the new message. It has to
    // come before clear(), which deletes the bubble otherwise.
    const bool keepBubble = m_bubble && m_bubble->showChangedText(message);
    const QList<Link> shownLinks = linksShown(message);
    const bool keepLinks = m_linkLine && m_linksShown == shownLinks;
    const bool keepTools = m_toolLine && m_toolsShown == message.tools;
    QList<const QWidget*> kept;
    // Pairs each reusable part with whether it still fits. The header fits whenever it exists; the
    // note line fits as long as the new message has a note, since its text can be replaced. Parts
    // not listed here, such as attachments, tables, photos and file chips, are made anew each
    // time.
    for (const auto& [keep, part] : {std::pair<bool, QWidget*>{keepBubble, m_bubble.data()}, {bool(m_header), m_header.data()},
                                     {keepLinks, m_linkLine.data()}, {keepTools, m_toolLine.data()},
                                     {message.note.has_value(), m_noteLine.data()}}) {
        if (keep && part)
            kept.append(part);
    }
    // This also takes the kept parts out of the layout. Each has to be added again below, in its
    // place, or it would stay in the column with no position.
    clear(m_column, kept);
    if (m_header)
        syncHeaderLine(message);
    else
        addHeaderLine(message);
    if (!message.attachments.isEmpty())
        addAttachmentLabels(message);
    if (!keepBubble) {
        m_bubble = new Bubble(message, this);
        connect(m_bubble, &Bubble::linkFailed, this, &MessageRow::linkFailed);
    }
    addAligned(m_bubble);
    if (message.table)
        addAligned(new TableTile(*message.table, this));
    if (!message.photoIDs.isEmpty())
        addAligned(new PhotoGrid(message.photoIDs, this));
    addImages(message);
    if (!message.files.isEmpty())
        addFileChips(message);
    if (keepLinks)
        addAligned(m_linkLine);
    else if (!shownLinks.isEmpty())
        addLinkChips(shownLinks);
    // Remembered for the comparison at the next rebuild, as are the tool entries below. Both are
    // stored even when empty, so entries that come back later are seen as new.
    m_linksShown = shownLinks;
    if (!message.coreSuggestions.isEmpty())
        addCoreSuggestion(message.coreSuggestions);
    if (keepTools)
        addAligned(m_toolLine);
    else if (!message.isUser() && !message.tools.isEmpty())
        addToolChips(message);
    m_toolsShown = message.tools;
    if (message.note)
        syncNoteLine(*message.note);
    showAddedWidgets();
    // Without kept parts, everything was just made in layout order and nothing needs sorting.
    if (!kept.isEmpty())
        orderAsLaidOut();
    // Comes last, so a listener finds the new parts added, shown and in order.
    emit controlsChanged();
}

// A kept bubble was made before the parts around it: the row's parts take the order they are
// laid out in, and Tab follows it.
void MessageRow::orderAsLaidOut() {
    for (int i = 0; i < m_column->count(); ++i) {
        // raise() moves a widget to the end of its parent's children. Raising the parts in layout
        // order therefore leaves them in that order, whatever it was before: C, A, B raised as A,
        // B, C ends as A, B, C.
        if (QWidget* part = m_column->itemAt(i)->widget())
            part->raise();
    }
    TabChain::followTree(this);
}

// In a shown row, added widgets would show only on a later turn of the event loop; while an
// answer streams, the next snapshot replaces them before that turn comes, and the row stayed
// empty until the answer ended.
void MessageRow::showAddedWidgets() {
    for (QWidget* child : m_column->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A new child is hidden only because nobody has shown it yet. One that was hidden on
        // purpose carries the explicit show/hide mark as well and stays hidden.
        if (!(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
    }
}

void MessageRow::addAligned(QWidget* widget) {
    // With an alignment the layout gives the widget its own preferred width instead of stretching
    // it over the column. Adding it also makes it a child of the column's widget, where
    // showAddedWidgets() and settleLayouts() look for it.
    m_column->addWidget(widget, 0, m_isUser ? Qt::AlignRight : Qt::AlignLeft);
}

// On a frosted capsule: the bare backdrop is too busy to read small text on.
void MessageRow::addHeaderLine(const ChatMessage& message) {
    auto* line = new Surface(Palette::aiBubble(), this);
    auto* layout = Layouts::row(line, 6);
    layout->setContentsMargins(8, 1, 8, 1);
    QLabel* name = captionLabel(authorName(message.isUser()), line, Look::TextStyle::caption, Palette::accentText());
    name->setObjectName(QStringLiteral("author"));
    name->setFont(Look::font(Look::TextStyle::caption, QFont::DemiBold));
    layout->addWidget(name);
    m_time = captionLabel(shownTime(message.date), line, Look::TextStyle::caption2, Look::secondary());
    m_time->setObjectName(QStringLiteral("time"));
    layout->addWidget(m_time);
    // Set before the buttons are synced: they are made as children of m_header and go into its
    // layout.
    m_header = line;
    syncAnswerButtons(message);
    addAligned(line);
}

// The author never changes; a label given its own text again tells no one.
void MessageRow::syncHeaderLine(const ChatMessage& message) {
    m_time->setText(shownTime(message.date));
    syncAnswerButtons(message);
    addAligned(m_header);
}

// A finished answer gains its buttons in the line it had while it was written.
void MessageRow::syncAnswerButtons(const ChatMessage& message) {
    const bool shown = showsAnswerButtons(message);
    if (!shown) {
        // An answer that is being written again, or has lost its text, loses both buttons.
        // Deleting a null pointer does nothing, so this is also right for a row that never had
        // them.
        delete m_readAloud;
        delete m_exportMenu;
        return;
    }
    // Worked out before the buttons are made or renamed, because their spoken names contain it.
    m_answerOpening = answerOpening(message.text);
    // The two buttons are made and deleted together, so the one stands for both.
    if (m_readAloud) {
        syncReadAloud();
        syncExportName();
        return;
    }
    for (QToolButton* button : {makeReadAloudButton(m_header), makeExportMenu(m_header)}) {
        m_header->layout()->addWidget(button);
        // showAddedWidgets() looks only at the direct children of the column, and these sit one
        // level deeper in the header. In a header already on screen they would otherwise stay
        // hidden for now.
        button->show();
    }
}

// Every answer has the same buttons: a screen reader hears with each which answer it acts on.
QString MessageRow::answerOpening(const QString& text) {
    // Enough of the Markdown for the words shown, however much of it is markup.
    constexpr qsizetype renderedLength = 240;
    // Links are taken out before the cut, so it cannot fall inside one and leave half its markup
    // behind. Cutting by graphemes keeps an emoji or an accented letter whole.
    const QString start = Graphemes::prefix(MarkdownText::withoutLinks(text), renderedLength);
    // Rendering drops the marks: "**Hello** there" gives "Hello there".
    return MemoryLook::openingWords(rendered(start, true)->toPlainText());
}

// Joins what the button does and the answer it does it to, as in "Read aloud: Hello there".
QString MessageRow::actingOnAnswer(const QString& help) const {
    return help + QStringLiteral(": ") + m_answerOpening;
}

bool MessageRow::showsAnswerButtons(const ChatMessage& message) {
    return !message.isUser() && !message.working && !message.text.isEmpty();
}

// An answer still being written has no link chips, so an address that has only half arrived never
// becomes one.
QList<MessageRow::Link> MessageRow::linksShown(const ChatMessage& message) {
    return message.isUser() || message.working ? QList<Link>() : links(message.text);
}

QToolButton* MessageRow::readAloudButton() const {
    return m_readAloud;
}

QToolButton* MessageRow::makeReadAloudButton(QWidget* parent) {
    m_readAloud = new QToolButton(parent);
    m_readAloud->setObjectName(QStringLiteral("readAloud"));
    m_readAloud->setAutoRaise(true);
    // The text is read from m_shown at the click, not copied here, so the button speaks the
    // message as it stands then.
    connect(m_readAloud, &QToolButton::clicked, this, [this] { Speaker::shared().toggle(m_shown.text, m_id); });
    syncReadAloud();
    return m_readAloud;
}

// Runs in every row whenever the spoken message changes. The comparison with the row's own id
// turns the button to "stop" in the row being read and back to "read" in the others.
void MessageRow::syncReadAloud() {
    if (!m_readAloud)
        return;
    const bool speaking = Speaker::shared().speakingID() == m_id;
    const QString symbol = speaking ? QStringLiteral("stop.circle.fill") : QStringLiteral("speaker.wave.2");
    const int size = QFontMetrics(Look::font(Look::TextStyle::caption)).height();
    m_readAloud->setIcon(Symbols::icon(symbol, size, Palette::accentText(), devicePixelRatioF()));
    m_readAloud->setIconSize(QSize(size, size));
    // An icon does not tell which symbol it was made from; the property keeps the name on the
    // button.
    m_readAloud->setProperty("symbol", symbol);
    const QString help = speaking ? Lang::t(QStringLiteral("Vorlesen stoppen"), QStringLiteral("Stop reading aloud"),
                                            QStringLiteral("Sluta läsa upp"))
                                  : Lang::t(QStringLiteral("Vorlesen"), QStringLiteral("Read aloud"), QStringLiteral("Läs upp"));
    SymbolHelp::set(m_readAloud, help, actingOnAnswer(help));
}

void MessageRow::syncExportName() {
    const QString help = Lang::t(QStringLiteral("Antwort als Datei sichern"), QStringLiteral("Save answer as file"),
                                 QStringLiteral("Spara svaret som fil"));
    SymbolHelp::set(m_exportMenu, help, actingOnAnswer(help));
}

QToolButton* MessageRow::makeExportMenu(QWidget* parent) {
    auto* button = new QToolButton(parent);
    // Set before syncExportName() is called, which names the button through this member.
    m_exportMenu = button;
    button->setObjectName(QStringLiteral("exportMenu"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    const int size = QFontMetrics(Look::font(Look::TextStyle::caption)).height();
    button->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.down"), size, Palette::accentText(), devicePixelRatioF()));
    button->setIconSize(QSize(size, size));
    syncExportName();
    auto* menu = new QMenu(button);
    for (const ExportFormat format : availableExportFormats) {
        // The leading colons reach the free function for export formats; inside the class,
        // MessageRow::icon() for tool entries would hide it.
        const QIcon symbol = Symbols::icon(::icon(format), size, palette().color(QPalette::WindowText), devicePixelRatioF());
        // The row writes no file itself: it only reports the chosen format, and whoever listens
        // does the export.
        menu->addAction(symbol, exportTitle(format), this, [this, format] { emit exportRequested(format); });
    }
    button->setMenu(menu);
    return button;
}

// The names flow onto as many lines as they need: a message may carry many files.
void MessageRow::addAttachmentLabels(const ChatMessage& message) {
    auto* line = new QWidget(this);
    auto* layout = new FlowLayout(line, 6, m_isUser ? Qt::AlignRight : Qt::AlignLeft);
    const QFont font = Look::font(Look::TextStyle::caption);
    const QColor ink = Look::text();
    for (const AttachmentLabel& attachment : message.attachments) {
        auto* capsule = new Surface(Palette::aiBubble(), line);
        auto* inner = new QHBoxLayout(capsule);
        inner->setContentsMargins(10, 5, 10, 5);
        inner->setSpacing(5);
        inner->addWidget(symbolLabel(attachment.icon, QFontMetrics(font).height(), ink, capsule));
        auto* name = new ElidedLabel(attachment.name, capsule);
        name->setObjectName(QStringLiteral("attachmentName"));
        name->setFont(font);
        Look::setForeground(name, ink);
        // The label may shorten a long name to fit, so the tooltip carries the whole of it.
        name->setToolTip(attachment.name);
        inner->addWidget(name);
        layout->addWidget(capsule);
    }
    addAligned(line);
}

void MessageRow::addImages(const ChatMessage& message) {
    for (const QByteArray& data : message.imageData)
        addAligned(new GeneratedImageView(data, this));
}

void MessageRow::addFileChips(const ChatMessage& message) {
    for (const GeneratedFile& file : message.files) {
        auto* chip = new FileChip(file, this);
        // The chip's wishes are passed on as the row's own signals; the row itself opens, saves
        // and mails nothing.
        connect(chip, &FileChip::openRequested, this, &MessageRow::openFileRequested);
        connect(chip, &FileChip::saveRequested, this, &MessageRow::saveFileRequested);
        connect(chip, &FileChip::mailRequested, this, &MessageRow::mailFileRequested);
        addAligned(chip);
    }
}

void MessageRow::addLinkChips(const QList<Link>& shown) {
    auto* line = new QWidget(this);
    auto* layout = new FlowLayout(line, 8);
    for (const Link& link : shown) {
        auto* chip = new LinkChip(link.title, link.url, line);
        connect(chip, &LinkChip::openFailed, this, &MessageRow::linkFailed);
        layout->addWidget(chip);
    }
    addAligned(line);
    // Remembered so that rebuild() can keep the whole line while the links stay the same.
    m_linkLine = line;
}

void MessageRow::addCoreSuggestion(const QStringList& suggestions) {
    auto* button = new CoreSuggestion(suggestions, Look::readable(corePurple), Palette::aiBubble(), this);
    // The handler holds its own copy of the suggestions; a reference to the parameter could be
    // gone by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, suggestions] { emit coreRequested(suggestions); });
    addAligned(button);
}

void MessageRow::addToolChips(const ChatMessage& message) {
    // One surface holds all entries, so rebuild() keeps or replaces them together.
    auto* column = new Surface(Palette::aiBubble(), Surface::Corners::all(10), this);
    auto* layout = Layouts::column(column, 2);
    layout->setContentsMargins(8, 4, 8, 4);
    for (const QString& entry : message.tools)
        layout->addWidget(new ToolChip(entry, column), 0, Qt::AlignLeft);
    addAligned(column);
    m_toolLine = column;
}

void MessageRow::addNoteLine(const QString& note) {
    auto* line = new Surface(Palette::aiBubble(), this);
    auto* layout = Layouts::row(line, 4);
    layout->setContentsMargins(8, 1, 8, 1);
    const QFont font = Look::font(Look::TextStyle::caption2);
    layout->addWidget(symbolLabel(QStringLiteral("tray.and.arrow.down"), QFontMetrics(font).height(), Look::secondary(), line));
    m_noteText = captionLabel(note, line, Look::TextStyle::caption2, Look::secondary());
    m_noteText->setObjectName(QStringLiteral("note"));
    m_noteText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_noteText);
    addAligned(line);
    m_noteLine = line;
}

// Makes the line for the first note, or the first after a message without one. Otherwise it
// changes the text of the kept line and puts it back into the column, from which clear() had taken
// it.
void MessageRow::syncNoteLine(const QString& note) {
    if (!m_noteLine) {
        addNoteLine(note);
        return;
    }
    m_noteText->setText(note);
    addAligned(m_noteLine);
}

// The order of the steps matters: lines are guarded before the parser runs, and the guards come
// out after it. Pictures become text before the links are styled, so the link pass meets only the
// final text. The caller owns the document.
std::unique_ptr<QTextDocument> MessageRow::rendered(const QString& text, bool markdown) {
    auto document = std::make_unique<QTextDocument>();
    if (!markdown || !hasMarkdownMarker(text)) {
        document->setPlainText(text);
        return document;
    }
    // Of the parser's extensions only strike-through is on, and HTML tags stay as written text.
    // Bare addresses are not turned into links here; they reach the reader as chips through
    // links().
    const auto features = QTextDocument::MarkdownFeatures::fromInt(0x0200)  // strike-through
        | QTextDocument::MarkdownNoHTML;
    document->setMarkdown(inlineOnly(text), features);
    removeGuards(*document);
    removeParagraphSpacing(*document);
    replaceImagesByText(*document);
    styleLinks(*document);
    return document;
}

QList<MessageRow::Link> MessageRow::links(const QString& text) {
    QList<Link> found = markdownLinks(text);
    // Escapes would cling to an address in outside text; it is found as it reads.
    appendBareLinks(MarkdownText::unescaped(MarkdownText::withoutLinks(text)), found);
    // With three Markdown links and two bare addresses, the chips are the three and the first of
    // the two.
    return found.mid(0, maxLinks);
}

// Entries can be put together from several phrases, each replaced on its own: "Suche (3 Treffer)"
// first becomes "Suche (3 results)" and then "Search (3 results)". "Erstellt: Tabelle Umsatz"
// becomes "Created: table Umsatz"; had the shorter "Erstellt: " come first, it would end as
// "Created: Table Umsatz".
QString MessageRow::chip(const QString& entry) {
    const Lang ui = Lang::ui();
    if (ui == Lang::de)
        return entry;
    QString text = entry;
    for (const Phrase& phrase : chipPhrases) {
        text.replace(QString::fromUtf16(phrase.de), QString::fromUtf16(ui == Lang::en ? phrase.en : phrase.sv));
    }
    return text;
}

// Takes the untranslated entry. "Aufgaben: Einkauf" gets the checklist and "Aufgabe: Suchfilter"
// the wand; an entry that no prefix fits, such as "Abgerufen: …", gets the link symbol.
QString MessageRow::icon(const QString& entry) {
    for (const ChipSymbol& row : chipSymbols) {
        for (const char16_t* prefix : row.prefixes) {
            if (prefix && entry.startsWith(QString::fromUtf16(prefix)))
                return QString::fromUtf16(row.symbol);
        }
    }
    return QStringLiteral("link");
}

// QUrl keeps schemes in lower case, so an address written with "MAILTO:" is matched too. Web
// addresses and anything else get the arrow.
QString MessageRow::linkIcon(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("mailto"))
        return QStringLiteral("envelope");
    if (scheme == QLatin1String("tel"))
        return QStringLiteral("phone.fill");
    if (scheme == QLatin1String("sms"))
        return QStringLiteral("message.fill");
    return QStringLiteral("arrow.up.right.square");
}

QString MessageRow::exportTitle(ExportFormat format) {
    return Lang::t(QStringLiteral("Als %1 sichern …"), QStringLiteral("Save as %1 …"), QStringLiteral("Spara som %1 …"))
        .arg(label(format));
}

QString MessageRow::authorName(bool isUser) {
    // The assistant is named after this app, not after the maker of any model it runs.
    return isUser ? Lang::t(QStringLiteral("Du"), QStringLiteral("You"), QStringLiteral("Du")) : QStringLiteral("Velmora");
}
