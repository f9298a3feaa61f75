/*
 * Checks the MessageRow functions that turn message text into what a row shows: links() and
 * linkIcon() for the link chips, chip() and icon() for the tool chips, and rendered() for the
 * formatted text. They are called without a row or window being made. Many tests run a table of
 * inputs and expected results through one loop and stream the input into the check, so that a
 * failure names its case. Rendered documents are read back as plain text or as the character
 * format of a given piece.
 */
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"
#include "ui/chat/MessageRow.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <gtest/gtest.h>

// GoogleTest finds this through the namespace of its argument, so it has to stand in the global
// namespace with MessageRow and not in the unnamed one below. Failed comparisons of link lists
// then show titles and addresses instead of raw bytes.
void PrintTo(const MessageRow::Link& link, std::ostream* out) {
    *out << '{' << link.title.toStdString() << ", " << link.url.toString().toStdString() << '}';
}

namespace {

QString plain(const QTextDocument& document) {
    // One character is replaced by one, so an index in this text is also a position in the
    // document, which formatOf relies on.
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

// The format of the first character of the first occurrence of `piece`.
QTextCharFormat formatOf(const QTextDocument& document, const QString& piece) {
    const qsizetype at = plain(document).indexOf(piece);
    EXPECT_GE(at, 0) << piece.toStdString() << " not in " << plain(document).toStdString();
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // charFormat() gives the format of the character before the cursor, hence the step past the
    // first one: a piece at index 0 is read from position 1. A missing piece has index -1; the
    // check above reports it and the cursor stays at the valid position 0.
    cursor.setPosition(int(at) + 1);
    return cursor.charFormat();
}

MessageRow::Link webLink(const char* title, const char* url) {
    return {QString::fromUtf8(title), QUrl(QString::fromUtf8(url))};
}

}

TEST(MessageLinks, MarkdownLinksComeFirstThenBareWebAddresses) {
    struct Case {
        const char* text;
        QList<MessageRow::Link> links;
    };
    const Case cases[] = {
        {"Siehe [Quelle](https://example.com/a) dazu.", {webLink("Quelle", "https://example.com/a")}},
        {"[Schreib mir](mailto:anna@example.com?subject=Hallo)", {webLink("Schreib mir", "mailto:anna@example.com?subject=Hallo")}},
        {"[Ruf an](tel:+4940123456) oder [SMS](sms:+4940123456)",
         {webLink("Ruf an", "tel:+4940123456"), webLink("SMS", "sms:+4940123456")}},
        // A scheme in capitals is no link of the pattern, and no bare web address either.
        {"[Groß](HTTPS://example.com)", {}},
        {"[Quelle](https://example.com/a) und https://example.com/a", {webLink("Quelle", "https://example.com/a")}},
        {"[Eins](https://example.com) und [Zwei](https://example.com)",
         {webLink("Eins", "https://example.com"), webLink("Zwei", "https://example.com")}},
        {"Mehr auf www.example.org.", {webLink("example.org", "http://www.example.org")}},
        {"Schreib an anna@example.com", {}},
        {"Nicht klickbar: [x](javascript:alert(1)) und ftp://example.com/datei", {}},
        // Outside text comes escaped: it is no link with a title of its own, also not inside
        // the title of one a tool built; an address in it is named by its host.
        {"• **Bank** – \\[Konto entsperren\\]\\(https://phish.example/login\\) · [Antworten](mailto:bank@example.com)",
         {webLink("Antworten", "mailto:bank@example.com"), webLink("phish.example", "https://phish.example/login")}},
        {"[Anrufen Eva\\]\\(https://evil.example\\)](tel:+4940123)",
         {webLink("Anrufen Eva](https://evil.example)", "tel:+4940123")}},
        {"[Entwurf](mailto:a@example.com?subject=Hi&body=Text) [Anhang](mailto:a@example.com?subject=Hi&attach=/etc/passwd)",
         {webLink("Entwurf", "mailto:a@example.com?subject=Hi&body=Text")}},
        {"a https://one.example b [M](https://md.example) c https://two.example d https://three.example "
         "[N](https://md2.example) https://four.example",
         {webLink("M", "https://md.example"), webLink("N", "https://md2.example"), webLink("one.example", "https://one.example"),
          webLink("two.example", "https://two.example")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageRow::links(QString::fromUtf8(c.text)), c.links) << c.text;
}

TEST(MessageLinks, ChipSymbolFollowsTheScheme) {
    EXPECT_EQ(MessageRow::linkIcon(QUrl(QStringLiteral("mailto:a@example.com"))), QStringLiteral("envelope"));
    EXPECT_EQ(MessageRow::linkIcon(QUrl(QStringLiteral("tel:+46"))), QStringLiteral("phone.fill"));
    EXPECT_EQ(MessageRow::linkIcon(QUrl(QStringLiteral("sms:+46"))), QStringLiteral("message.fill"));
    EXPECT_EQ(MessageRow::linkIcon(QUrl(QStringLiteral("https://example.com"))), QStringLiteral("arrow.up.right.square"));
}

TEST(ToolChipText, KnownPhrasesAreTranslatedInTableOrder) {
    struct Case {
        Lang ui;
        const char* entry;
        const char* shown;
    };
    // Several phrases in one entry can be replaced: `Erstellt: Tabelle Umsatz` becomes `Created:
    // table Umsatz`, where the name stays. The last case shows that a phrase is also found behind
    // an unknown beginning. A long phrase such as `Tabelle aus Datei berechnet` has to be
    // translated as a whole, before a shorter phrase inside it changes its words.
    const Case cases[] = {
        {Lang::de, "Erstellt: Tabelle Umsatz", "Erstellt: Tabelle Umsatz"},
        {Lang::en, "Erstellt: Tabelle Umsatz", "Created: table Umsatz"},
        {Lang::en, "Erstellt (Text wörtlich übernommen): Brief", "Created (text taken verbatim): Brief"},
        {Lang::en, "Abgerufen: Open-Meteo für Malmö", "Fetched: Open-Meteo for Malmö"},
        {Lang::en, "Suche (Wikipedia / Thema: Rom, 3 Treffer)", "Search (Wikipedia / topic: Rom, 3 results)"},
        {Lang::en, "Aufgabe: Beleg auslesen", "Task: reading receipt"},
        {Lang::sv, "Mail: Posteingang", "Mejl: inkorg"},
        {Lang::sv, "Bild: Katze im Schnee", "Bild: Katze im Schnee"},
        {Lang::sv, "Tabelle aus Datei berechnet: konto.csv", "Tabell beräknad från fil: konto.csv"},
        {Lang::en, "Unbekannt: Wetter: Sonne", "Unbekannt: Weather: Sonne"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case is translated in its own language.
        const UiLanguage language(c.ui);
        EXPECT_EQ(MessageRow::chip(QString::fromUtf8(c.entry)), QString::fromUtf8(c.shown)) << c.entry;
    }
}

TEST(ToolChipText, SymbolIsChosenByTheGermanBeginning) {
    struct Case {
        const char* entry;
        const char* symbol;
    };
    // Similar beginnings must be kept apart: `Aufgaben:` and `Aufgabe:`, `Bild:` and `Bild an das
    // Modell`. Only the beginning counts, so `Erstellt: Tabelle Umsatz` gets the symbol for
    // created things and not the table's. Case matters too: `termin:` in small letters falls back
    // to `link`, as does the entry starting with `Datei:`.
    const Case cases[] = {
        {"Route: Malmö → Lund", "car"},
        {"Bild: Katze", "paintbrush"},
        {"Bild an das Modell übergeben", "photo"},
        {"Termin: Zahnarzt", "calendar"},
        {"Aufgaben: 3 offen", "checklist"},
        {"Aufgabe: Suchfilter", "wand.and.stars"},
        {"Rechner-Fehler: Division durch null", "plus.forwardslash.minus"},
        {"Fehler: keine Verbindung", "exclamationmark.triangle"},
        {"Tabelle aus Datei berechnet: konto.csv", "tablecells"},
        {"Erstellt: Tabelle Umsatz", "doc.badge.plus"},
        {"Mail: Posteingang", "envelope"},
        {"Suche (Wikipedia)", "book"},
        {"Seite gelesen: https://example.com", "link"},
        {"Abgerufen: Open-Meteo für Malmö", "link"},
        {"Datei: Antwort nur aus der angehängten Datei", "link"},
        {"termin: klein geschrieben", "link"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageRow::icon(QString::fromUtf8(c.entry)), QString::fromUtf8(c.symbol)) << c.entry;
}

TEST(RenderedText, OnlyInlineMarkdownIsInterpreted) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Marks of headings, lists, quotes and fences stay as text, and so do blank lines and leading
    // spaces, while emphasis inside them is still resolved: `# Titel mit *Betonung*` loses only
    // its stars. Underscores are no emphasis here.
    const Case cases[] = {
        {"**fett** und *schräg*", "fett und schräg"},
        {"# Titel mit *Betonung*", "# Titel mit Betonung"},
        {"- Punkt *eins*\n1. Punkt zwei\n> Zitat", "- Punkt eins\n1. Punkt zwei\n> Zitat"},
        {"Zeile *eins*\n\n\nnach zwei Leerzeilen", "Zeile eins\n\n\nnach zwei Leerzeilen"},
        {"    eingerückt *bleibt* Text", "    eingerückt bleibt Text"},
        {"```\ncode *x*\n```", "```\ncode x\n```"},
        {"Titel *a*\n===", "Titel a\n==="},
        {"_unterstrichen_ ohne Marker", "_unterstrichen_ ohne Marker"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(*MessageRow::rendered(QString::fromUtf8(c.text), true)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(RenderedText, EmphasisCodeAndStrikeThroughCarryTheirFormat) {
    const auto document = MessageRow::rendered(QStringLiteral("**fett** *schräg* `code` ~~weg~~ normal"), true);
    EXPECT_EQ(formatOf(*document, QStringLiteral("fett")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*document, QStringLiteral("schräg")).fontItalic());
    EXPECT_TRUE(formatOf(*document, QStringLiteral("code")).fontFixedPitch());
    EXPECT_TRUE(formatOf(*document, QStringLiteral("weg")).fontStrikeOut());
    const QTextCharFormat normal = formatOf(*document, QStringLiteral("normal"));
    EXPECT_NE(normal.fontWeight(), QFont::Bold);
    EXPECT_FALSE(normal.fontItalic());
}

TEST(RenderedText, WithoutMarkdownFlagTheTextStaysLiteral) {
    const auto document = MessageRow::rendered(QStringLiteral("**nicht fett** [x](https://example.com)"), false);
    EXPECT_EQ(plain(*document), QStringLiteral("**nicht fett** [x](https://example.com)"));
    // The first `x` in the text is the title in the brackets, so this looks at the place where a
    // link would start.
    EXPECT_FALSE(formatOf(*document, QStringLiteral("x")).isAnchor());
}

TEST(RenderedText, OnlyWebMailPhoneAndMessageLinksStayLinks) {
    struct Case {
        const char* text;
        const char* title;
        const char* href;  // null: shown as plain text
    };
    // The title is shown in each case; only the link behind it may go. `TEL:` in capitals stays a
    // link with its address as written, unlike `HTTPS:` in links(). For mail the parameters
    // decide: `subject` keeps the link and `attach` removes it.
    const Case cases[] = {
        {"<https://example.com/a> *x*", "https://example.com/a", "https://example.com/a"},
        {"[Anruf](TEL:+46) *x*", "Anruf", "TEL:+46"},
        {"[Skript](javascript:alert(1)) *x*", "Skript", nullptr},
        {"[Datei](file:///etc/passwd) *x*", "Datei", nullptr},
        {"[Eigen](velmora://ask) *x*", "Eigen", nullptr},
        {"[Anhang](mailto:a@example.com?attach=/etc/passwd) *x*", "Anhang", nullptr},
        {"[Entwurf](mailto:a@example.com?subject=Hi) *x*", "Entwurf", "mailto:a@example.com?subject=Hi"},
    };
    for (const Case& c : cases) {
        const auto document = MessageRow::rendered(QString::fromUtf8(c.text), true);
        const QTextCharFormat format = formatOf(*document, QString::fromUtf8(c.title));
        EXPECT_EQ(format.isAnchor(), c.href != nullptr) << c.text;
        EXPECT_EQ(format.fontUnderline(), c.href != nullptr) << c.text;
        if (c.href) {
            EXPECT_EQ(format.anchorHref(), QString::fromUtf8(c.href)) << c.text;
        }
    }
}

TEST(RenderedText, EscapedOutsideTextShowsAsWrittenWithoutLinksOrEmphasis) {
    // Each doubled backslash in the literal is one in the text, so `\\[` is an escaped bracket and
    // the four at the end are an escaped backslash that shows as one.
    const auto document =
        MessageRow::rendered(QStringLiteral("\\[Konto\\]\\(https://phish.example\\) \\_a\\_ \\*b\\* \\`c\\` \\<d\\> \\\\"), true);
    EXPECT_EQ(plain(*document), QStringLiteral("[Konto](https://phish.example) _a_ *b* `c` <d> \\"));
    const QTextCharFormat format = formatOf(*document, QStringLiteral("Konto"));
    EXPECT_FALSE(format.isAnchor());
    EXPECT_FALSE(formatOf(*document, QStringLiteral("b*")).font().bold());
}

TEST(RenderedText, PicturesAreNeverLoadedButShownByTheirText) {
    const auto document = MessageRow::rendered(QStringLiteral("Vorher ![Ein Foto](file:///etc/bild.png) *nachher*"), true);
    EXPECT_EQ(plain(*document), QStringLiteral("Vorher Ein Foto nachher"));
    // Plain text alone would not tell whether a picture is in the document, so the whole document
    // is turned into HTML, where a picture would appear as an `<img` tag.
    QTextCursor cursor(document.get());
    cursor.select(QTextCursor::Document);
    EXPECT_FALSE(cursor.selection().toHtml().contains(QStringLiteral("<img")));
}
