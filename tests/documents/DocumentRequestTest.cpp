/*
 * Fixes how DocumentMaker understands a chat request in German, English and Swedish, and what it
 * makes of an attached table. First comes the wording: whether a message asks for a document or a
 * table at all, which part of it is the command, and whether it brings its own text or means the
 * previous answer. Then come the tables: groupColumn and numberColumn pick columns, sortedTable
 * orders rows, and tableOfFile brings grouping, sorting and filtering together into a titled
 * table. tableRefusal supplies the sentence for the user when a named column or value does not
 * exist. The tests share small table builders but no state, so they can run in any order.
 */
#include "documents/DocumentMaker.h"
#include "support/FixtureServer.h"

#include <gtest/gtest.h>

namespace {
using Request = DocumentMaker::Request;

// The text is UTF-8 and goes through QString::fromUtf8 before use. An expected nullopt means the
// message is ordinary chat and no file is to be made.
struct DetectCase {
    const char* text;
    std::optional<Request> expected;
};

TEST(DocumentRequest, DetectsCreationRequestsInThreeLanguages) {
    // The request starts after 170 filler characters. With no colon to end the command earlier, it
    // lies wholly beyond the 160 characters that are judged.
    const QString longWithoutColon = QString(170, u'x') + QStringLiteral(" erstelle ein PDF");
    // A request needs a verb of making and a thing to make: "Was ist ein PDF?" lacks the first,
    // "make it shorter" the second. A named format beats the word table, so "Tabelle der Kosten
    // als PDF" is a document. A letter without a format becomes a PDF, while a poem stays in the
    // chat. Formats listed after a colon are content and do not count.
    const DetectCase cases[] = {
        {"Schreib mir eine Kündigung als PDF", Request::document(ExportFormat::pdf)},
        {"Mach mir eine Tabelle der Kosten als PDF", Request::document(ExportFormat::pdf)},
        {"Erstelle ein Word-Dokument über Bienen", Request::document(ExportFormat::word)},
        {"create a docx about bees", Request::document(ExportFormat::word)},
        {"write a story in 200 words", Request::document(ExportFormat::word)},
        {"Erstelle eine Liste: pdf, word, excel", std::nullopt},
        {"Schreib einen Brief an meinen Vermieter", Request::document(ExportFormat::pdf)},
        {"Schreib mir ein Gedicht", std::nullopt},
        {"Bau mir eine Tabelle", Request::table()},
        {"Baue mir eine Tabelle", std::nullopt},
        {"make it shorter", std::nullopt},
        {"create a table of the planets", Request::table()},
        {"write an apology to my neighbour", Request::document(ExportFormat::pdf)},
        {"gör en tabell över veckans utgifter", Request::table()},
        {"skriv ett brev till hyresvärden", Request::document(ExportFormat::pdf)},
        {"spara svaret som pdf", Request::document(ExportFormat::pdf)},
        {"Was ist ein PDF?", std::nullopt},
        // a letter named by a word of its own, not inside another
        {"write a cover letter for the job", Request::document(ExportFormat::pdf)},
        {"Can you help me write a newsletter for our club?", std::nullopt},
        {"Schreib einen Newsletter für den Verein", std::nullopt},
    };
    for (const DetectCase& c : cases)
        EXPECT_EQ(DocumentMaker::detect(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(DocumentMaker::detect(longWithoutColon), std::nullopt)
        << "words after character 160 are not judged";
}

TEST(DocumentRequest, APastedOrQuotedTextAsksForNoDocument) {
    // A real page is used because it carries what a pasted text brings along: its own colons, many
    // lines and, near the top, words that look like a request for a table.
    const QString columnPage = QString::fromUtf8(FixtureServer::fixtureFile(QStringLiteral("documentation/en-column-description.txt")));
    // What stands before the colon decides. In "Summarize this: create a table" the command is to
    // summarize, so the pasted request is ignored; in "Make a PDF of this: create a table" the
    // command asks for a PDF and the table behind the colon must not change that. Words in
    // quotation marks are talked about, not asked for.
    const DetectCase cases[] = {
        {"Summarize this: create a table of the planets", std::nullopt},
        {"Fasse das zusammen: Erstelle eine Tabelle der Kosten als PDF", std::nullopt},
        {"Sammanfatta: gör en tabell över veckans utgifter", std::nullopt},
        {"Is \"create a table of the planets\" correct English?", std::nullopt},
        {"Erstelle eine Tabelle: Miete 800, Essen 300, Strom 60", Request::table()},
        {"Make a PDF of this: create a table of the planets", Request::document(ExportFormat::pdf)},
    };
    for (const DetectCase& c : cases)
        EXPECT_EQ(DocumentMaker::detect(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(DocumentMaker::detect(columnPage), std::nullopt) << "a manual page whose first lines create a table";
    // The page that asked for nothing a line earlier now yields a table, purely because a command
    // stands in front of it.
    EXPECT_EQ(DocumentMaker::detect(QStringLiteral("Make a table of this:\n\n") + columnPage), Request::table());
}

TEST(DocumentRequest, ALongTextsLastLineAsksForTheDocument) {
    // Trimmed so that the gap added below is the whole distance between page and request; a line
    // break left at the end of the fixture would turn the single gap into a blank line.
    const QString columnPage = QString::fromUtf8(FixtureServer::fixtureFile(QStringLiteral("documentation/en-column-description.txt"))).trimmed();
    // Both a plain line break and a blank line must set the request apart from the text above it.
    for (const QString& gap : {QStringLiteral("\n"), QStringLiteral("\n\n")}) {
        // The command part ends long before this line, so a request under a long text is found
        // only if the last line is judged as well.
        EXPECT_EQ(DocumentMaker::detect(columnPage + gap + QStringLiteral("Mach daraus eine Tabelle")), Request::table());
        EXPECT_EQ(DocumentMaker::detect(columnPage + gap + QStringLiteral("Make a PDF of this")),
                  Request::document(ExportFormat::pdf));
        EXPECT_EQ(DocumentMaker::detect(columnPage + gap + QStringLiteral("Gör en tabell av det")), Request::table());
        // The counter-check: when the last line asks for nothing, the table words within the page
        // must not be picked up in its place.
        EXPECT_EQ(DocumentMaker::detect(columnPage + gap + QStringLiteral("Danke!")), std::nullopt);
    }
}

TEST(DocumentRequest, CommandPartEndsAtTheFirstColonOrAfter160Characters) {
    // The cut is at the first of the two colons, and neither the colon nor anything behind it is
    // kept.
    EXPECT_EQ(DocumentMaker::commandPart(QStringLiteral("Erstelle ein PDF: a: b")),
              QStringLiteral("Erstelle ein PDF"));
    // With no colon the length decides: 300 characters go in and exactly 160 come out.
    EXPECT_EQ(DocumentMaker::commandPart(QString(300, u'a')), QString(160, u'a'));
}

TEST(DocumentRequest, RefersToPreviousAnswer) {
    // A pointing word alone is not enough: "save it" is false, but "save it as pdf" is true
    // because it also names a format. "Katzen" gives the request a subject of its own, so nothing
    // earlier is meant, whereas "diesen Brief" points back although a noun follows.
    const std::pair<const char*, bool> cases[] = {
        {"Mach daraus ein PDF", true},
        {"gör en pdf av svaret", true},
        {"Erstelle ein PDF über Katzen", false},
        {"save it", false},
        {"save it as pdf", true},
        {"make a table from this", true},
        {"Erstelle diesen Brief als PDF", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DocumentMaker::refersToPrevious(QString::fromUtf8(text)), expected) << text;
}

// Letters are recognised by more than the word letter: mail counts, and so does a notice of
// termination, here the Swedish "Uppsägning". A document about bees does not.
TEST(DocumentRequest, LetterWordsIncludeMail) {
    EXPECT_TRUE(DocumentMaker::isLetter(QStringLiteral("Schreib eine E-Mail an den Chef")));
    EXPECT_TRUE(DocumentMaker::isLetter(QStringLiteral("Uppsägning av avtalet")));
    EXPECT_FALSE(DocumentMaker::isLetter(QStringLiteral("Erstelle ein Dokument über Bienen")));
}

// Text after the colon is used word for word only if it is long enough, and how long depends on
// the command. With a phrase such as "mit folgendem Inhalt" 40 characters suffice; without one it
// takes more than 400. The flags at the end make the unit visible: 39 of them are 156 UTF-16 code
// units, yet they stay below 40.
TEST(DocumentRequest, VerbatimContentNeedsAColonAndEnoughText) {
    // Puts spaces and line breaks on both sides of the content. They have to be trimmed before
    // counting, or 39 characters would slip over the limit of 40.
    const auto with = [](const QString& head, qsizetype length) {
        return head + QStringLiteral(":  \n") + QString(length, u'a') + QStringLiteral("\n ");
    };
    const QString marker = QStringLiteral("Erstelle ein PDF mit folgendem Inhalt");
    const QString plain = QStringLiteral("Erstelle ein PDF");
    EXPECT_EQ(DocumentMaker::verbatimContent(with(marker, 40)), QString(40, u'a'));
    EXPECT_EQ(DocumentMaker::verbatimContent(with(marker, 39)), std::nullopt);
    EXPECT_EQ(DocumentMaker::verbatimContent(with(plain, 401)), QString(401, u'a'));
    EXPECT_EQ(DocumentMaker::verbatimContent(with(plain, 400)), std::nullopt);
    // However long a text is, without a colon there is no boundary between command and content, so
    // nothing is taken verbatim.
    EXPECT_EQ(DocumentMaker::verbatimContent(QString(1000, u'a')), std::nullopt);
    // Characters are what a reader sees: a flag is one, not four code units.
    EXPECT_EQ(DocumentMaker::verbatimContent(marker + u':' + QString::fromUtf8("🇩🇪").repeated(39)),
              std::nullopt);
}

// The drafted field is the name a draft was signed with, and context is the remembered text about
// the user. The language picks the placeholder when neither yields a name.
struct SenderCase {
    const char* drafted;
    const char* context;
    Lang lang;
    const char* expected;
};

TEST(DocumentRequest, SenderNameFromDraftMemoryOrPlaceholder) {
    // The draft is tried first, then the context, then the placeholder. Two words pass unproven,
    // but the four of "Anna Maria von Berg" are accepted only when the context contains them.
    // "Your Name" and "[Name]" are fillers and count as no name. From a sentence in the context at
    // most two capitalised words are taken, so "Tove Lind Berg" gives "Tove Lind", and the
    // lower-case "tove" gives nothing.
    const SenderCase cases[] = {
        {"Anna Berg", "", Lang::de, "Anna Berg"},
        {"  Anna Maria von Berg\t", "", Lang::de, "[Name]"},
        {"Anna Maria von Berg", "Notiz: Anna Maria von Berg", Lang::de, "Anna Maria von Berg"},
        {"Your Name", "", Lang::en, "[Name]"},
        {"[Name]", "Der Nutzer heißt Jorun Falk.", Lang::de, "Jorun Falk"},
        {"", "The user is called Tove Lind Berg.", Lang::en, "Tove Lind"},
        {"", "The user's name is tove.", Lang::en, "[Name]"},
        {"", "Användaren heter Saga.", Lang::sv, "Saga"},
        {"", "", Lang::sv, "[Namn]"},
        {"", "", Lang::de, "[Name]"},
    };
    for (const SenderCase& c : cases) {
        const QString expected = QString::fromUtf8(c.expected);
        const QString context = QString::fromUtf8(c.context);
        const QString got = DocumentMaker::senderName(QString::fromUtf8(c.drafted), context, c.lang);
        EXPECT_EQ(got, expected) << c.drafted << " / " << c.context;
    }
}

// Builds the table from finished cells without CSVTable::parse. Tests in which the notation of a
// whole file matters parse a text instead.
CSVTable tableOf(const QStringList& header, const QList<QStringList>& rows) {
    return CSVTable{header, rows};
}

// The first column cycles through as many labels as kinds asks for, the second counts up and never
// repeats. rowsWithKinds(15, 8) gives A to H once and then A to G again. kinds must be at least 1,
// because it is the divisor, and at most 26 for the labels to stay letters.
QList<QStringList> rowsWithKinds(qsizetype rows, qsizetype kinds) {
    QList<QStringList> result;
    for (qsizetype index = 0; index < rows; ++index)
        result.append({QStringLiteral("Art ") + QChar(char16_t(u'A' + index % kinds)), QString::number(index)});
    return result;
}

TEST(DocumentRequest, GroupColumnByNameOrFirstCategory) {
    const CSVTable sales = tableOf({"Datum", "Kunde", "Region", "Betrag"},
                                   {{"1.2.2024", "Ari", "Nord", "10"},
                                    {"2.2.2024", "Bo", "Süd", "20"},
                                    {"3.2.2024", "Ari", "Nord", "5"}});
    // "Region" wins over "Kunde" although that column stands further left: a named column goes
    // before the first usable one.
    EXPECT_EQ(DocumentMaker::groupColumn(QStringLiteral("Summe pro Region als Tabelle"), sales), 2);
    // Brackets and commas around the name must not hide it, and the lower-case spelling still
    // matches the header.
    EXPECT_EQ(DocumentMaker::groupColumn(QStringLiteral("total by (region), please"), sales), 2);
    EXPECT_EQ(DocumentMaker::groupColumn(QStringLiteral("Summe pro Monat als Tabelle"), sales), 0)
        << "an unknown word falls back to the first category column (dates are text here)";
    // These requests group without saying by what, so the first category column is the answer,
    // just as for an unknown name.
    for (const char* request : {"Tabelle gruppiert", "Gruppiere die Ausgaben als Tabelle",
                                "Gruppera utgifterna som tabell", "tabell grupperad"})
        EXPECT_EQ(DocumentMaker::groupColumn(QString::fromUtf8(request), sales), 0) << request;
    // No word of grouping at all, hence no column, even though the table has some that would do.
    EXPECT_EQ(DocumentMaker::groupColumn(QStringLiteral("Mach eine Tabelle"), sales), std::nullopt);

    const QString grouped = QStringLiteral("grouped table");
    // A column with too many different values is no category, and the limit grows with the table:
    // of 15 rows 8 kinds pass and 9 fail, of 40 rows 20 pass and 21 fail. When "Art" fails, the
    // answer is nullopt and not "Wert", since a column of numbers does not step in as a category.
    EXPECT_EQ(DocumentMaker::groupColumn(grouped, tableOf({"Art", "Wert"}, rowsWithKinds(15, 8))), 0);
    EXPECT_EQ(DocumentMaker::groupColumn(grouped, tableOf({"Art", "Wert"}, rowsWithKinds(15, 9))),
              std::nullopt);
    EXPECT_EQ(DocumentMaker::groupColumn(grouped, tableOf({"Art", "Wert"}, rowsWithKinds(40, 20))), 0);
    EXPECT_EQ(DocumentMaker::groupColumn(grouped, tableOf({"Art", "Wert"}, rowsWithKinds(40, 21))),
              std::nullopt);
    EXPECT_EQ(DocumentMaker::groupColumn(grouped, tableOf({"Art", "Wert"}, rowsWithKinds(5, 1))),
              std::nullopt)
        << "one kind is no grouping";
}

TEST(DocumentRequest, NumberColumnIsTheRightmostMostlyNumericColumnWithoutDates) {
    struct Case {
        CSVTable table;
        std::optional<qsizetype> expected;
    };
    // The last column wins among equals, but a single date among its cells rules a column out.
    // Four numbers and an empty cell are numeric enough; three numbers, a word and an empty cell
    // are not. In the last table the rows are shorter than the header, so the second column has no
    // cells and must give nullopt without reading past a row.
    const Case cases[] = {
        {tableOf({"A", "B", "C"}, {{"x", "1", "2"}, {"y", "3", "4"}}), 2},
        {tableOf({"A", "B", "Datum"}, {{"x", "1", "12.05.2024"}, {"y", "3", "4"}}), 1},
        {tableOf({"A", "B"}, {{"x", "1"}, {"y", "2"}, {"z", "3"}, {"w", "4"}, {"v", ""}}), 1},
        {tableOf({"A", "B"}, {{"x", "1"}, {"y", "2"}, {"z", "3"}, {"w", "n"}, {"v", ""}}), std::nullopt},
        {tableOf({"A", "B"}, {{"x"}, {"y"}}), std::nullopt},
    };
    // The empty request names no column, and -1 says that no column is taken by a grouping, so the
    // table alone decides.
    for (const Case& c : cases)
        EXPECT_EQ(DocumentMaker::numberColumn(QString(), c.table, -1), c.expected) << c.table.header.join(u',').toStdString();
}

// Bank exports put account numbers, bank codes and references right of the amount.
TEST(DocumentRequest, NumberColumnIsTheAmountNotAnAccountOrReferenceBesideIt) {
    struct Case {
        CSVTable table;
        std::optional<qsizetype> expected;
    };
    // Being rightmost no longer helps here. "Buchungsbetrag" at index 2 beats the reference and
    // code columns to its right, and "Wert" beats both the quantity and the customer number. A
    // note such as "Lieferung 12a3" contains digits but is not a number, and a quantity is still a
    // better sum than a plain "Nummer".
    const Case cases[] = {
        {tableOf({"Umsatzart", "Betrag", "Konto", "IBAN Auftraggeberkonto"},
                 {{"Lastschrift", "-17,22", "538917600", "DE44200400000538917600"},
                  {"Gutschrift", "100", "538917601", "DE44200400000538917601"}}),
         1},
        {tableOf({"Originalbetrag", "Umrechnungskurs", "Buchungsbetrag", "Buchungsreferenz", "Abrechnungskennzeichen"},
                 {{"-5,00", "1,00", "-5,00", "05100000000", "201800000"}}),
         2},
        {tableOf({"Kategorie", "Wert", "Menge", "Kundennummer"}, {{"a", "12,50", "3", "10077"}, {"b", "7", "1", "10078"}}),
         1},
        {tableOf({"Datum", "Kategorie", "Betrag", "Notiz"},
                 {{"01.03.2024", "Essen", "12", "Zeile 12 äöü"}, {"02.03.2024", "Miete", "800", "Zeile 13 äöü"}}),
         2},
        {tableOf({"Notiz", "Menge"}, {{"Lieferung 12a3", "4"}, {"Paket 7b2", "5"}}), 1},
        {tableOf({"Menge", "Nummer"}, {{"4", "100"}, {"5", "200"}}), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentMaker::numberColumn(QString(), c.table, -1), c.expected) << c.table.header.join(u',').toStdString();
}

// An amount word names an amount as a word or a compound's last part ("Gesamtkosten"), not as
// its first ("Kostenstelle"); among unnamed columns without decimals, one whose cells hold no
// words beside a currency is the amount, not an IBAN or a note with a number in it.
TEST(DocumentRequest, NumberColumnIsNotACodeOrNoteThatOnlyLooksLikeAnAmount) {
    struct Case {
        CSVTable table;
        std::optional<qsizetype> expected;
    };
    // "Kostenstelle" and "Preisgruppe" begin with an amount word and lose to "Wert" with its
    // decimals, while "Gesamtkosten" ends with one and wins from the left. "Umsatzsteuer-ID" must
    // not beat "Betrag in EUR". In the last table the currency stands before or after the figure,
    // as a code or a sign, and the cells still count as numbers.
    const Case cases[] = {
        {tableOf({"Kostenstelle", "Kategorie", "Wert"}, {{"4711", "Essen", "12,50"}, {"4712", "Miete", "7,00"}}), 2},
        {tableOf({"Kategorie", "Preisgruppe", "Wert"}, {{"a", "3", "12,50"}, {"b", "4", "7,00"}}), 2},
        {tableOf({"Gesamtkosten", "Kostenstelle"}, {{"12,50", "4711"}, {"7,00", "4712"}}), 0},
        {tableOf({"Kategorie", "Betrag in EUR", "Umsatzsteuer-ID"}, {{"a", "12", "DE123456789"}, {"b", "7", "DE123456780"}}), 1},
        {tableOf({"Datum", "Kategorie", "Wert", "IBAN"},
                 {{"01.03.2024", "Essen", "12", "DE44200400000538917600"}, {"02.03.2024", "Miete", "800", "DE44200400000538917601"}}),
         2},
        {tableOf({"Datum", "Kategorie", "Wert", "Notiz"},
                 {{"01.03.2024", "Essen", "12", "Zeile 12 äöü"}, {"02.03.2024", "Miete", "800", "Zeile 13 äöü"}}),
         2},
        {tableOf({"Wert", "Notiz"}, {{"EUR 12", "Zeile 1"}, {"7 kr", "Zeile 2"}, {"5 €", "Zeile 3"}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentMaker::numberColumn(QString(), c.table, -1), c.expected) << c.table.header.join(u',').toStdString();
}

TEST(DocumentRequest, GroupingWordsAreWholeWords) {
    // "Essen" occurs twice, so "Kategorie" is a real category and a nullopt below comes from the
    // wording of the request, not from the table.
    const CSVTable sales = tableOf({"Datum", "Kategorie", "Betrag"},
                                   {{"1.3.2024", "Essen", "10"}, {"2.3.2024", "Miete", "20"}, {"3.3.2024", "Essen", "5"}});
    // Each request hides a grouping word inside a longer one: "nach" in "danach", "by" in
    // "standby", "pro" in "Projektposten". A plain substring search would group all of them.
    for (const char* request : {"Lies die Datei und erstelle danach eine Tabelle aller Einträge im März",
                                "Mach danach eine Tabelle mit allem", "Make a table, standby for more",
                                "Mach eine Tabelle aller Projektposten"})
        EXPECT_EQ(DocumentMaker::groupColumn(QString::fromUtf8(request), sales), std::nullopt) << request;
    // "per" groups by itself, whereas "nach" and "by" do so here because a sum or totals come
    // before them.
    for (const char* request : {"Erstelle eine Tabelle: Summe nach Kategorie", "Gör en tabell per kategorie",
                                "Make a table of the totals by kategorie"})
        EXPECT_EQ(DocumentMaker::groupColumn(QString::fromUtf8(request), sales), 1) << request;
    // Without a sum, count or average "nach", "by" and "efter" put the table in order.
    for (const char* request : {"Nach Kategorie als Tabelle", "Make a table by kategorie", "Gör en tabell efter kategorie"}) {
        EXPECT_EQ(DocumentMaker::groupColumn(QString::fromUtf8(request), sales), std::nullopt) << request;
        // What groupColumn turns down is picked up as a sort by tableOfFile. The title follows the
        // language passed in, not that of the request, and shows the header as the file spells it.
        const auto sorted = DocumentMaker::tableOfFile(QString::fromUtf8(request), sales, Lang::de);
        ASSERT_TRUE(sorted) << request;
        EXPECT_EQ(sorted->title, QStringLiteral("Sortiert nach Kategorie")) << request;
    }
}
}

// Real exports beside the amount carry a running balance, a page count or a checksum; the
// column the request names wins, in three languages, as written, in the plural or a compound.
TEST(DocumentRequest, NumberColumnIsTheNamedOneAndNeverARunningBalance) {
    // Debit and credit are half empty while the balance is filled in every row and stands
    // rightmost, so judging by filled cells or by position would pick the one column that makes no
    // sense to add up.
    const CSVTable bank = tableOf({"Date", "Description", "Category", "Debit", "Credit", "Balance"},
                                  {{"2024-01-02", "Market", "Food", "12,30", "", "5.582,10"},
                                   {"2024-01-03", "Salary", "Income", "", "2.000,00", "7.582,10"},
                                   {"2024-01-04", "Bakery", "Food", "36,00", "", "7.546,10"}});
    const CSVTable konto = tableOf({"Datum", "Kategorie", "Soll", "Haben", "Saldo"},
                                   {{"02.01.2024", "Essen", "12,30", "", "5.582,10"},
                                    {"03.01.2024", "Lohn", "", "2.000,00", "7.582,10"}});
    const CSVTable firms = tableOf({"Firma", "Jahr", "Investition", "Wert", "Kapital"},
                                   {{"GM", "1935", "317.6", "3078.5", "2.8"}, {"GE", "1935", "33.1", "1170.6", "97.8"},
                                    {"GM", "1936", "391.8", "4661.7", "52.6"}});
    const CSVTable haushalt = tableOf({"Datum", "Kategorie", "Ausgaben", "Kontostand"},
                                      {{"02.01.2024", "Essen", "12,30", "1.250,00"}, {"03.01.2024", "Miete", "800,00", "450,00"}});
    // "Total Pages" is numeric, rightmost and even carries the word total, but the price is the
    // amount.
    const CSVTable books = tableOf({"Author", "Price", "Total Pages"},
                                   {{"Ann", "12.99", "320"}, {"Bo", "9.50", "210"}, {"Ann", "15.00", "412"}});
    const CSVTable checked = tableOf({"Kategorie", "Betrag", "Prüfsumme"},
                                     {{"Essen", "12,30", "4711"}, {"Miete", "800,00", "4712"}});
    const CSVTable svenska = tableOf({"Kategori", "Belopp", "Moms", "Saldo"},
                                     {{"Mat", "120,50", "24,10", "1 000,00"}, {"Hyra", "8 000,00", "0,00", "2 000,00"}});
    // The table is held by reference, so the tables have to be declared before the cases and
    // outlive them. group is the column the rows are grouped by, which must not be summed itself.
    struct Case {
        const char* request;
        const CSVTable& table;
        qsizetype group;
        qsizetype expected;
    };
    // A named column is found in the plural ("credits"), the genitive ("Kapitals") and as the end
    // of a compound ("Gesamtwert" for "Wert"). A request that names none gets the amount. The
    // balance is passed over even when it is asked for: "Summe des Kontostands" still gives index
    // 2, the expenses.
    const Case cases[] = {
        {"Make a table with the sum of Debit by Category", bank, 2, 3},
        {"Make a table with the sum of credits by category", bank, 2, 4},
        {"Erstelle eine Tabelle mit der Summe der Investitionen pro Firma", firms, 0, 2},
        {"Summe des Kapitals pro Firma als Tabelle", firms, 0, 4},
        {"Tabelle: Gesamtwert pro Firma", firms, 0, 3},
        {"Summe von Soll pro Kategorie als Tabelle", konto, 1, 2},
        {"Summe pro Kategorie als Tabelle", haushalt, 1, 2},
        {"Summe des Kontostands pro Kategorie als Tabelle", haushalt, 1, 2},
        {"Make a table of the sum per author", books, 0, 1},
        {"Summe pro Kategorie als Tabelle", checked, 0, 1},
        {"Gör en tabell med summan av moms per kategori", svenska, 0, 2},
        {"Gör en tabell med summan per kategori", svenska, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentMaker::numberColumn(QString::fromUtf8(c.request), c.table, c.group), c.expected) << c.request;
}

// "nach", "by" and "efter" sort or say who or how as often as they group.
TEST(DocumentRequest, SortingAndOtherByPhrasesDoNotGroup) {
    const CSVTable bookings = tableOf({"Datum", "Kategorie", "Betrag"},
                                      {{"1.3.2024", "Essen", "10"}, {"2.3.2024", "Miete", "20"}, {"3.3.2024", "Essen", "5"}});
    const CSVTable english = tableOf({"Date", "Category", "Amount"},
                                     {{"2024-03-01", "Food", "10"}, {"2024-03-02", "Rent", "20"}, {"2024-03-03", "Food", "5"}});
    const CSVTable swedish = tableOf({"Datum", "Kategori", "Belopp"},
                                     {{"2024-03-01", "Mat", "10"}, {"2024-03-02", "Hyra", "20"}, {"2024-03-03", "Mat", "5"}});
    struct Case {
        const char* request;
        const CSVTable& table;
        std::optional<qsizetype> expected;
    };
    // A sorting word claims the "nach" or "by" next to it, so that phrase no longer groups. Where
    // a request has both, the grouping column is returned and the sort is ignored: in "nach Datum
    // sortiert, Summe nach Kategorie" the first phrase sorts and the second, after the sum, gives
    // 1. "Vorlage" and "hand" are not columns, and a trailing "absteigend" does not undo a
    // grouping.
    const Case cases[] = {
        {"Erstelle eine Tabelle aller Buchungen, sortiert nach Betrag", bookings, std::nullopt},
        {"Erstelle eine Tabelle aller Buchungen nach Datum sortiert", bookings, std::nullopt},
        {"Mach eine Tabelle nach Vorlage der Bank", bookings, std::nullopt},
        {"Make a table of all bookings sorted by Amount", english, std::nullopt},
        {"Make a table ordered by date, descending", english, std::nullopt},
        {"Make a table like the one written by hand", english, std::nullopt},
        {"Gör en tabell över alla poster sorterad efter belopp", swedish, std::nullopt},
        {"Summe pro Kategorie als Tabelle, sortiert nach Betrag", bookings, 1},
        {"Tabelle nach Datum sortiert, Summe nach Kategorie", bookings, 1},
        {"Summe nach Kategorie, absteigend", bookings, 1},
        {"Make a table of the sum by category", english, 1},
        {"Make a table of amounts grouped by category, sorted by amount", english, 1},
        {"Gör en tabell med summan efter kategori", swedish, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentMaker::groupColumn(QString::fromUtf8(c.request), c.table), c.expected) << c.request;
}

// The cells of one column of a table's rows, in their order.
QStringList columnOf(const QList<QStringList>& rows, qsizetype column) {
    QStringList cells;
    // value() gives an empty string for a row that is too short, where an index would run out of
    // range.
    for (const QStringList& row : rows)
        cells.append(row.value(column));
    return cells;
}

// A sort request gets every row of the attachment, ordered by the column it names: numbers
// by value in the column's notation, dates as dates, text by the chat language's collation;
// ties keep the file's order and cells of another kind or empty ones come last both ways.
TEST(DocumentRequest, SortingPhrasesOrderEveryRowByTheNamedColumn) {
    // The rows are chosen for their edges: a thousands separator, a negative amount in brackets, a
    // year of two digits, an empty cell, a word in place of a value, and two rows that tie on the
    // date and two on the amount.
    const CSVTable bookings = *CSVTable::parse(QStringLiteral(
        "Datum;Kategorie;Betrag\n"
        "03.01.2024;Miete;800,00\n"
        "15.12.2023;Essen;12,50\n"
        "02.01.2024;Öl;1.234,50\n"
        "02.01.2024;Ärzte;12,50\n"
        "10.01.2024;Zucker;\n"
        "1.1.24;Apotheke;(5,00)\n"
        "offen;Bank;offen\n"));
    // "3.215" would be 3215 in German notation. Its neighbours such as 2.62 show that the point is
    // a decimal point here, which places it below 5.2.
    const CSVTable cars = *CSVTable::parse(QStringLiteral(
        "model,wt,cyl\nMazda RX4,2.62,6\nValiant,3.215,6\nDuster 360,5.2,8\nFiat 128,2.2,4\n"));
    // shown is often not the sorted column: comparing the category next to a sorted amount shows
    // which row of a tie comes first.
    struct Case {
        const char* request;
        const CSVTable& table;
        Lang lang;
        const char* title;
        qsizetype shown;  // the column whose cells are compared
        QStringList expected;
    };
    // By amount, (5,00) counts as -5 and leads; "Essen" and "Ärzte" tie at 12,50 and keep their
    // file order; the empty cell and "offen" close the list. Descending is not the reversed list:
    // the tie stays as it was and the same two rows remain at the end. German collation files "Ä"
    // with A and "Ö" with O, Swedish puts both after Z.
    const Case cases[] = {
        {"Erstelle eine Tabelle aller Buchungen, sortiert nach Betrag", bookings, Lang::de, "Sortiert nach Betrag", 1,
         {"Apotheke", "Essen", "Ärzte", "Miete", "Öl", "Zucker", "Bank"}},
        {"Tabelle aller Buchungen nach Betrag absteigend sortiert", bookings, Lang::de,
         "Sortiert nach Betrag, absteigend", 1, {"Öl", "Miete", "Essen", "Ärzte", "Apotheke", "Zucker", "Bank"}},
        {"Erstelle eine Tabelle aller Buchungen nach Datum sortiert", bookings, Lang::de, "Sortiert nach Datum", 1,
         {"Essen", "Apotheke", "Öl", "Ärzte", "Miete", "Zucker", "Bank"}},
        {"Tabelle sortiert nach Kategorie", bookings, Lang::de, "Sortiert nach Kategorie", 1,
         {"Apotheke", "Ärzte", "Bank", "Essen", "Miete", "Öl", "Zucker"}},
        {"Gör en tabell sorterad efter kategorie", bookings, Lang::sv, "Sorterad efter Kategorie", 1,
         {"Apotheke", "Bank", "Essen", "Miete", "Zucker", "Ärzte", "Öl"}},
        {"Make a table of the cars sorted by wt", cars, Lang::en, "Sorted by wt", 1, {"2.2", "2.62", "3.215", "5.2"}},
        {"Make a table of the cars sorted by wt, descending", cars, Lang::en, "Sorted by wt, descending", 1,
         {"5.2", "3.215", "2.62", "2.2"}},
        {"Make a table ordered by cyl", cars, Lang::en, "Sorted by cyl", 0,
         {"Fiat 128", "Mazda RX4", "Valiant", "Duster 360"}},
    };
    for (const Case& c : cases) {
        const auto sorted = DocumentMaker::sortedTable(QString::fromUtf8(c.request), c.table, c.lang);
        ASSERT_TRUE(sorted) << c.request;
        EXPECT_EQ(sorted->title, QString::fromUtf8(c.title)) << c.request;
        EXPECT_EQ(sorted->header, c.table.header) << c.request;
        EXPECT_EQ(columnOf(sorted->rows, c.shown), c.expected) << c.request;
        // Together with the unchanged header this makes sure that sorting drops no row, not even
        // those without a usable value.
        EXPECT_EQ(sorted->rows.size(), c.table.rows.size()) << c.request;
    }
    // The loop above compares one column at a time. This looks at a complete row, because a sort
    // that moved the cells of a single column would mix up the bookings.
    const auto byAmount = DocumentMaker::sortedTable(QStringLiteral("sortiert nach Betrag"), bookings, Lang::de);
    EXPECT_EQ(byAmount->rows.first(), (QStringList{"1.1.24", "Apotheke", "(5,00)"})) << "rows move whole";
}

TEST(DocumentRequest, RequestsThatNameNoColumnToSortByAreNotSorted) {
    const CSVTable bookings = tableOf({"Datum", "Kategorie", "Betrag"},
                                      {{"1.3.2024", "Essen", "10"}, {"2.3.2024", "Miete", "20"}});
    // Each request fails for a reason of its own: a "nach", "by" or "efter" followed by something
    // that is no column, a sort by the unknown "Farbe", no sorting words at all, or a "nach" that
    // belongs to "gruppiert" and not to "sortiert".
    const char* const requests[] = {
        "Mach eine Tabelle nach Vorlage der Bank",
        "Erstelle eine Tabelle aller Buchungen",
        "Tabelle sortiert nach Farbe",
        "Tabelle sortiert, nach Betrag gruppiert",
        "Make a table like the one written by hand",
        "Summe pro Kategorie als Tabelle",
        "Gör en tabell efter mall",
    };
    for (const char* request : requests)
        EXPECT_EQ(DocumentMaker::sortedTable(QString::fromUtf8(request), bookings, Lang::de), std::nullopt) << request;
    // Without an attached table there is nothing to sort, and the request alone must not produce
    // one.
    EXPECT_EQ(DocumentMaker::sortedTable(QStringLiteral("sortiert nach Betrag"), std::nullopt, Lang::de), std::nullopt);
}

// Dates as the files of other countries write them and times of day sort as such, not as
// text; "größter zuerst" and its kin sort the largest or newest first.
TEST(DocumentRequest, DatesTimesAndDescendingWordsSortAsMeant) {
    struct Case {
        const char* request;
        QList<QStringList> rows;  // the cells of the named column in file order
        QStringList expected;
    };
    // Puts each value into a row with a filler cell, so the rows fit the two-column header used
    // below.
    const auto cells = [](std::initializer_list<const char*> values) {
        QList<QStringList> rows;
        for (const char* value : values)
            rows.append({QString::fromUtf8(value), QStringLiteral("x")});
        return rows;
    };
    // One cell can settle a whole column: 30 in "11/30/2024" cannot be a month, so "03/01/2025" is
    // the first of March; in the next case 13 in first place makes the same notation day first.
    // The year 99 comes before 03, and "2:15 pm" counts as 14:15 and follows 14:00. As text,
    // "9:30" would come after "10:05".
    const Case cases[] = {
        {"sortiert nach Datum", cells({"03/01/2025", "11/30/2024", "12/01/2024"}), {"11/30/2024", "12/01/2024", "03/01/2025"}},
        {"sortiert nach Datum", cells({"13/01/2025", "01/12/2024", "30/11/2024"}), {"30/11/2024", "01/12/2024", "13/01/2025"}},
        {"sorted by date", cells({"19-Sep-03", "2-Jan-04", "30-Dec-99", "1-Oct-03"}),
         {"30-Dec-99", "19-Sep-03", "1-Oct-03", "2-Jan-04"}},
        {"sorted by date", cells({"Mar 1 2000", "Jan 1 2000", "Dec 31 1999", "Feb 10 2000"}),
         {"Dec 31 1999", "Jan 1 2000", "Feb 10 2000", "Mar 1 2000"}},
        {"sortiert nach Datum", cells({"1. März 2024", "28. Februar 2024", "2. Januar 2025"}),
         {"28. Februar 2024", "1. März 2024", "2. Januar 2025"}},
        {"sortiert nach Datum", cells({"2024-03-01 14:00", "2024-03-01 9:30", "2024-02-29 23:59"}),
         {"2024-02-29 23:59", "2024-03-01 9:30", "2024-03-01 14:00"}},
        {"sorted by date", cells({"14:00", "9:30", "2:15 pm", "10:05"}), {"9:30", "10:05", "14:00", "2:15 pm"}},
        {"sortiert nach Datum, neueste zuerst", cells({"1.3.2024", "3.3.2024", "2.3.2024"}), {"3.3.2024", "2.3.2024", "1.3.2024"}},
        {"sorted by date, newest first", cells({"1.3.2024", "3.3.2024", "2.3.2024"}), {"3.3.2024", "2.3.2024", "1.3.2024"}},
        {"sortiert nach Datum, älteste zuerst", cells({"1.3.2024", "3.3.2024", "2.3.2024"}), {"1.3.2024", "2.3.2024", "3.3.2024"}},
    };
    for (const Case& c : cases) {
        // The header is German throughout, so the requests that say "date" also check that a
        // column is found through its translation.
        const CSVTable table = tableOf({"Datum", "Notiz"}, c.rows);
        const auto sorted = DocumentMaker::sortedTable(QString::fromUtf8(c.request), table, Lang::de);
        ASSERT_TRUE(sorted) << c.request;
        EXPECT_EQ(columnOf(sorted->rows, 0), c.expected) << c.request << " " << c.rows.first().first().toStdString();
    }
    // Chosen so that a text sort shows at once: as text the order would be 12, 5, 50.
    const CSVTable amounts = tableOf({"Kategorie", "Betrag"}, {{"a", "5"}, {"b", "50"}, {"c", "12"}});
    // The direction is told by the word for largest or highest, whether "first" or "oben" follows
    // it, and the column may be named before or after the sorting word.
    for (const char* request : {"sortiert nach Betrag, größter zuerst", "Sort by amount, largest first",
                                "sortera efter belopp, störst först", "nach Betrag sortiert, die höchsten oben",
                                "sorted by amount, highest first"}) {
        const auto sorted = DocumentMaker::sortedTable(QString::fromUtf8(request), amounts, Lang::de);
        ASSERT_TRUE(sorted) << request;
        EXPECT_EQ(columnOf(sorted->rows, 1), (QStringList{"50", "12", "5"})) << request;
    }
    // "first" alone does not reverse anything: with "smallest", or as in "by amount first, then",
    // the order stays ascending.
    for (const char* request : {"sortiert nach Betrag, kleinster zuerst", "sorted by amount, smallest first",
                                "Sort by amount first, then export it"}) {
        const auto sorted = DocumentMaker::sortedTable(QString::fromUtf8(request), amounts, Lang::de);
        ASSERT_TRUE(sorted) << request;
        EXPECT_EQ(columnOf(sorted->rows, 1), (QStringList{"5", "12", "50"})) << request;
    }
}

// The word after "nach", "by" or "efter" names a column by whole words: a header inside the
// word ("sortiert" holds Ort) or the word inside a header ("the" in Weather) is none.
TEST(DocumentRequest, TheSortColumnIsNamedByWholeWords) {
    const CSVTable places = tableOf({"Ort", "Größe"}, {{"Bonn", "3"}, {"Aachen", "1"}, {"Köln", "2"}});
    // In "der Größe nach" the column stands before "nach", not after it. The sizes 1, 2, 3 give
    // Aachen, Köln, Bonn; a sort by the place would give Aachen, Bonn, Köln, so a wrong column
    // cannot pass unnoticed.
    const auto bySize = DocumentMaker::sortedTable(QStringLiteral("Zeig die Orte der Größe nach sortiert"), places, Lang::de);
    ASSERT_TRUE(bySize);
    EXPECT_EQ(columnOf(bySize->rows, 0), (QStringList{"Aachen", "Köln", "Bonn"}));
    EXPECT_EQ(DocumentMaker::groupColumn(QStringLiteral("der Größe nach sortiert"), places), std::nullopt);

    // The header "weather" contains the article of "the date", so a search for pieces of words
    // would sort by the wrong column.
    const CSVTable weather = tableOf({"date", "precipitation", "weather"},
                                     {{"2012-01-03", "0.8", "rain"}, {"2012-01-01", "0.0", "drizzle"}, {"2012-01-02", "10.9", "sun"}});
    const auto byDate = DocumentMaker::sortedTable(QStringLiteral("Make a table sorted by the date"), weather, Lang::en);
    ASSERT_TRUE(byDate);
    EXPECT_EQ(byDate->title, QStringLiteral("Sorted by date"));
    EXPECT_EQ(columnOf(byDate->rows, 0), (QStringList{"2012-01-01", "2012-01-02", "2012-01-03"}));
    // "Niederschlag" has to find "precipitation". The order 0.0, 0.8, 10.9 also differs from the
    // order of the dates, so the two columns cannot be confused.
    const auto byAmount = DocumentMaker::sortedTable(QStringLiteral("Sortiere nach Niederschlag"), weather, Lang::de);
    ASSERT_TRUE(byAmount) << "named in another language";
    EXPECT_EQ(columnOf(byAmount->rows, 0), (QStringList{"2012-01-01", "2012-01-03", "2012-01-02"}));
}

// "nur mit Regen", "only Food", "bara Bonn": the rows whose cell holds the named value as a
// whole word, in the column that holds it most; with a sort, sorted too.
TEST(DocumentRequest, FiltersKeepTheRowsOfTheNamedValue) {
    const CSVTable weather = tableOf({"date", "precipitation", "weather"},
                                     {{"2012-01-03", "0.8", "rain"}, {"2012-01-01", "0.0", "drizzle"},
                                      {"2012-01-02", "10.9", "rain"}, {"2012-01-04", "0.0", "sun"}});
    // The German "Regen" finds the cells that say "rain", and two of the four rows remain, in date
    // order. The title keeps the user's word for the value but the file's spelling for the column.
    const auto rainy =
        DocumentMaker::tableOfFile(QStringLiteral("Erstelle eine Tabelle nur mit Regen, sortiert nach Datum"), weather, Lang::de);
    ASSERT_TRUE(rainy);
    EXPECT_EQ(rainy->title, QStringLiteral("Nur Regen, sortiert nach date"));
    EXPECT_EQ(columnOf(rainy->rows, 0), (QStringList{"2012-01-02", "2012-01-03"}));

    // The cells are near misses on purpose: "Bonn-Beuel" and "Food:Groceries" contain the value as
    // a word of its own, "Seafood" merely contains its letters.
    const CSVTable bookings = tableOf({"Datum", "Ort", "Kategorie", "Betrag"},
                                      {{"1.3.2024", "Bonn", "Food", "12"}, {"2.3.2024", "Köln", "Food:Groceries", "30"},
                                       {"3.3.2024", "Bonn", "Rent", "800"}, {"4.3.2024", "Bonn-Beuel", "Seafood", "9"}});
    struct Case {
        const char* request;
        QStringList dates;
    };
    // Three rows stay for Bonn and two for Food. In the last request the filter and the sort work
    // together: 12 comes before 30, and the rows without Food are gone.
    const Case cases[] = {
        {"Erstelle eine Tabelle, nur Bonn", {"1.3.2024", "3.3.2024", "4.3.2024"}},
        {"Make a table, only Food", {"1.3.2024", "2.3.2024"}},
        {"Gör en tabell med bara Rent", {"3.3.2024"}},
        {"Sortiere die Tabelle nach Betrag, nur Food", {"1.3.2024", "2.3.2024"}},
    };
    for (const Case& c : cases) {
        const auto kept = DocumentMaker::tableOfFile(QString::fromUtf8(c.request), bookings, Lang::de);
        ASSERT_TRUE(kept) << c.request;
        EXPECT_EQ(columnOf(kept->rows, 0), c.dates) << c.request;
    }
    // Dropping the filter in silence would return a full table that looks like the answer, so the
    // value that was not found is named instead.
    EXPECT_EQ(DocumentMaker::tableRefusal(QStringLiteral("Sortiere die Tabelle nach Betrag, nur Paris"), bookings, Lang::de),
              QStringLiteral("Keine Zeile der Tabelle enthält „Paris“."))
        << "a value no cell holds is said, never dropped";
    // The request neither sorts, filters nor groups the attachment, so nullopt leaves it to be
    // drafted instead of passing the file off as the answer.
    EXPECT_EQ(DocumentMaker::tableOfFile(QStringLiteral("Erstelle eine Tabelle der Top 5 Kunden"), bookings, Lang::de),
              std::nullopt)
        << "a table to draft, not one of the file";
}

// The column a sum names is the one summed: with its unit in brackets, in a compound or the
// plural, translated or one letter off; where no column answers to it, the answer says so.
TEST(DocumentRequest, TheNamedSumColumnIsNeverReplaced) {
    // The unit in brackets belongs to the header but not to the name people use, so "Gewicht" has
    // to match "Gewicht (g)".
    const CSVTable penguins = tableOf({"Art", "Insel", "Schnabeltiefe (mm)", "Gewicht (g)"},
                                      {{"Adelie", "Biscoe", "18,7", "3750"}, {"Gentoo", "Biscoe", "13,2", "4500"}});
    // "netto" and "brutto" tell two amount columns apart, and the net one is not the rightmost.
    // Falling back to the usual amount would give a plausible but wrong sum.
    const CSVTable invoices = tableOf({"Kunde", "Betrag netto", "Steuer", "Betrag brutto"},
                                      {{"Ari", "100,00", "19,00", "119,00"}, {"Bo", "50,00", "9,50", "59,50"}});
    const CSVTable english = tableOf({"Customer", "Fee", "Tax", "Net amount", "Total"},
                                     {{"Ari", "2,00", "19,00", "100,00", "121,00"}, {"Bo", "1,00", "9,50", "50,00", "60,50"}});
    const CSVTable shop = tableOf({"Kategorie", "Gebühr", "Menge (Stk.)", "Preis (€)"},
                                  {{"Obst", "0,50", "3", "4,20"}, {"Brot", "0,20", "1", "3,10"}});
    struct Case {
        const char* request;
        const CSVTable& table;
        qsizetype group;
        qsizetype expected;
    };
    // "Nettobeträge" has to be taken apart and turned round to reach "Betrag netto", and
    // "nettobelopp" is translated as well to reach "Net amount". "Gebür" is accepted for "Gebühr"
    // with its one letter too few. "Menge" gives 2 although a price, normally the better amount,
    // stands to its right.
    const Case cases[] = {
        {"Summe von Gewicht pro Art", penguins, 0, 3},
        {"Summe der Schnabeltiefe pro Art", penguins, 0, 2},
        {"Summe der Nettobeträge pro Kunde", invoices, 0, 1},
        {"Summe netto pro Kunde", invoices, 0, 1},
        {"Summe der Steuer pro Customer", english, 0, 2},
        {"sum of the fees per customer", english, 0, 1},
        {"summan av nettobelopp per kund", english, 0, 3},
        {"Summe der Gebür pro Kategorie", shop, 0, 1},
        {"Summe der Menge pro Kategorie", shop, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentMaker::numberColumn(QString::fromUtf8(c.request), c.table, c.group), c.expected) << c.request;
}

// A sort is a sort, whatever number columns the table has beside the one named; only a
// request for sums, counts or averages per something groups.
TEST(DocumentRequest, OnlySumsCountsAndAveragesPerSomethingGroup) {
    // "total_bill" is there to mislead: in "Total tip by day" the word total asks for a sum and
    // must not select that column.
    const CSVTable tips = tableOf({"total_bill", "tip", "day"},
                                  {{"16.99", "1.01", "Sun"}, {"21.01", "3.50", "Sat"}, {"23.68", "3.31", "Sat"}});
    const CSVTable wetter = tableOf({"Datum", "Niederschlag", "Wind", "Wetter"},
                                    {{"03.01.2012", "0,8", "2,3", "Regen"}, {"01.01.2012", "0,0", "4,7", "Niesel"},
                                     {"02.01.2012", "10,9", "4,5", "Regen"}});
    const CSVTable dricks = tableOf({"Nota (kr)", "Dricks (kr)", "Dag"},
                                    {{"169,90", "10,10", "sön"}, {"210,10", "35,00", "lör"}, {"236,80", "33,10", "lör"}});
    // The table member is a reference, and one case binds it to a table made on the spot. Braced
    // initialisation keeps that temporary alive as long as the array, which would no longer hold
    // if the cases were copied into a container.
    struct Case {
        const char* request;
        const CSVTable& table;
        Lang lang;
        const char* title;
    };
    // The title tells which path was taken: "Sorted by" for a sort, "per" or "pro" for a grouping.
    // "by day" alone sorts, and with a total or an average it groups. A count without a column is
    // titled "Count", while a count of a named column is titled by that column. A sort may also
    // name its column without "by", as in "from highest to lowest tip".
    const Case cases[] = {
        {"Sort the table by total_bill, largest first", tips, Lang::en, "Sorted by total_bill, descending"},
        {"Sortiere die Tabelle nach Datum", wetter, Lang::de, "Sortiert nach Datum"},
        {"Sortera tabellen efter dag", dricks, Lang::sv, "Sorterad efter Dag"},
        {"Please sort the table from highest to lowest tip", tips, Lang::en, "Sorted by tip, descending"},
        {"Trinkgeld absteigend sortieren, bitte", tableOf({"Rechnung", "Trinkgeld"}, {{"1", "2"}}), Lang::de,
         "Sortiert nach Trinkgeld, absteigend"},
        {"Make a table by day", tips, Lang::en, "Sorted by day"},
        {"Total tip by day", tips, Lang::en, "tip per day"},
        {"Make a table with the average tip by day", tips, Lang::en, "Average tip per day"},
        {"Count per day", tips, Lang::en, "Count per day"},
        {"Number of rows per day, as a table", tips, Lang::en, "Count per day"},
        {"Count of tip per day", tips, Lang::en, "tip per day"},
        {"Anzahl und Summe des Niederschlags pro Wetter", wetter, Lang::de, "Niederschlag pro Wetter"},
        {"Summe des Niederschlags nach Wetter", wetter, Lang::de, "Niederschlag pro Wetter"},
        {"Erstelle eine Tabelle mit dem Gesamtniederschlag pro Wetter", wetter, Lang::de, "Niederschlag pro Wetter"},
        {"Skapa en tabell med summan av dricks per dag", dricks, Lang::sv, "Dricks (kr) per Dag"},
    };
    for (const Case& c : cases) {
        const auto made = DocumentMaker::tableOfFile(QString::fromUtf8(c.request), c.table, c.lang);
        ASSERT_TRUE(made) << c.request;
        EXPECT_EQ(made->title, QString::fromUtf8(c.title)) << c.request;
    }
}

// A sort by a column the table lacks, or by none, is said with the columns it has; nothing is made.
TEST(DocumentRequest, ASortByAColumnTheTableLacksIsSaid) {
    const CSVTable bookings = tableOf({"Datum", "Kategorie", "Betrag"}, {{"1.3.2024", "Essen", "10"}, {"2.3.2024", "Miete", "20"}});
    // Two kinds of answer are expected: a named column that does not exist is quoted as the user
    // wrote it, without a trailing "descending", and a sort without a column is met with a
    // question. "Datum-Ende" is taken whole and must not be shortened to the existing "Datum".
    // Wording and quotation marks follow the language passed in.
    const struct {
        const char* request;
        Lang lang;
        const char* said;
    } cases[] = {
        {"Sortiere die Tabelle nach Farbe", Lang::de, "Die Tabelle hat keine Spalte „Farbe“. Spalten: Datum, Kategorie, Betrag."},
        {"Tabelle nach Farbe sortiert", Lang::de, "Die Tabelle hat keine Spalte „Farbe“. Spalten: Datum, Kategorie, Betrag."},
        {"Sort the table by colour, descending", Lang::en, "The table has no column “colour”. Columns: Datum, Kategorie, Betrag."},
        {"Sortera tabellen efter färg", Lang::sv, "Tabellen har ingen kolumn ”färg”. Kolumner: Datum, Kategorie, Betrag."},
        {"Tabelle der Größe nach sortiert", Lang::de, "Die Tabelle hat keine Spalte „Größe“. Spalten: Datum, Kategorie, Betrag."},
        {"Sortiere nach Datum-Ende", Lang::de, "Die Tabelle hat keine Spalte „Datum-Ende“. Spalten: Datum, Kategorie, Betrag."},
        {"Sortiere die Tabelle", Lang::de, "Nach welcher Spalte soll ich sortieren? Spalten: Datum, Kategorie, Betrag."},
        {"Can you sort the table, largest first?", Lang::en, "Which column shall I sort by? Columns: Datum, Kategorie, Betrag."},
        {"Sortera tabellen", Lang::sv, "Efter vilken kolumn ska jag sortera? Kolumner: Datum, Kategorie, Betrag."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentMaker::tableRefusal(QString::fromUtf8(c.request), bookings, c.lang), QString::fromUtf8(c.said))
            << c.request;
    // No refusal where the request can be met, be it through a translated name or with the column
    // before "nach", and none where no sort was asked for: "nach Vorlage" must not lead to a
    // complaint about a column called Vorlage.
    for (const char* request : {"Sortiere die Tabelle nach Betrag", "Sort the table by amount", "Tabelle dem Betrag nach sortiert",
                                "Summe pro Kategorie, sortiert nach Betrag", "Mach eine Tabelle nach Vorlage der Bank"})
        EXPECT_EQ(DocumentMaker::tableRefusal(QString::fromUtf8(request), bookings, Lang::de), std::nullopt) << request;
}

// "02/01/2026" that no cell settles is read as the file writes: a German file (decimal
// comma) puts the day first, an English one (decimal point) the month.
TEST(DocumentRequest, AmbiguousSlashDatesFollowTheFilesNotation) {
    // No number in these dates is above 12, so the column cannot settle the order of day and
    // month. Only the amounts differ between the two files, 1,50 here and 1.50 in the next, along
    // with the separator and the headers.
    const CSVTable german = *CSVTable::parse(QStringLiteral("Datum;Betrag\n01/02/2026;1,50\n02/01/2026;2,00\n03/01/2026;3,00\n"));
    const CSVTable english = *CSVTable::parse(QStringLiteral("Date,Amount\n01/02/2026,1.50\n02/01/2026,2.00\n03/01/2026,3.00\n"));
    const auto byDay = DocumentMaker::sortedTable(QStringLiteral("Sortiere nach Datum"), german, Lang::de);
    ASSERT_TRUE(byDay);
    // Day first makes these the 2nd and 3rd of January and then the 1st of February, so the first
    // row of the file moves to the end.
    EXPECT_EQ(columnOf(byDay->rows, 0), (QStringList{"02/01/2026", "03/01/2026", "01/02/2026"}));
    // Same request and same chat language as before, so the different order can come only from the
    // file. Month first reads January, February, March, which is the order the rows already have.
    const auto byMonth = DocumentMaker::sortedTable(QStringLiteral("Sortiere nach Datum"), english, Lang::de);
    ASSERT_TRUE(byMonth);
    EXPECT_EQ(columnOf(byMonth->rows, 0), (QStringList{"01/02/2026", "02/01/2026", "03/01/2026"}));
}
