/*
 * Checks how requests typed in German, English and Swedish are understood against a CSV table. The
 * earlier tests ask TableRequest single questions: whether a text is a request of the table, which
 * way it sorts, which column it names, whether it wants averages. The later ones send whole
 * requests through DocumentMaker, which either gives a refusal to show the user or a table with
 * title and rows. Several tests share the bookings table, so changing one of its cells can change
 * what their requests match.
 */
#include "documents/DocumentMaker.h"
#include "documents/TableRequest.h"

#include <gtest/gtest.h>

namespace {

CSVTable tableOf(const QStringList& header, const QList<QStringList>& rows) {
    return CSVTable{header, rows};
}

// Gives one entry per row, in row order. A row too short for the column yields an empty string,
// since value() does not require the index to exist.
QStringList columnOf(const QList<QStringList>& rows, qsizetype column) {
    QStringList cells;
    for (const QStringList& row : rows)
        cells.append(row.value(column));
    return cells;
}

// A household's bookings in three languages' words, with a yes-or-no column and a finding.
const CSVTable bookings = tableOf({"Datum", "Kategorie", "Betrag", "Erstattet", "Befund"},
                                  {{"03.01.2026", "Miete", "800,00", "Nein", "benign"},
                                   {"12.01.2026", "Tanken", "61,20", "Ja", "benign"},
                                   {"05.02.2026", "Lebensmittel", "43,10", "Nein", "malignant"},
                                   {"28.02.2026", "Gehalt", "2.100,00", "Nein", "benign"},
                                   {"02.03.2026", "Groceries", "12,00", "Ja", "benign"},
                                   {"15.03.2026", "Mat", "9,90", "Nein", "malignant"}});

// A request on the attached table reaches it with or without a word of tables; a question
// about the table, what the user did and how to do it go to the model.
TEST(TableRequest, RequestsReachTheTableAndQuestionsDoNot) {
    // A request may match by a cell, whatever its case ("mat" finds "Mat"), or by a month that no
    // cell spells out: "Februar" is found in 05.02.2026 and 28.02.2026. Polite questions such as
    // "Kannst du ... sortieren?" still count as requests.
    for (const char* request : {"Zeig mir nur Tanken", "Show me only groceries", "Visa bara mat",
                                "Filtere die Tabelle nach Lebensmittel", "Summe pro Kategorie", "Total per category",
                                "Only benign, as a PDF", "Alles außer Miete", "Ohne Gehalt", "Nur Februar",
                                "Kannst du die Tabelle nach Datum sortieren?", "Kan du sortera tabellen efter Datum?",
                                "Could you sort it by Betrag, largest first?", "Bitte nach Datum sortieren",
                                "Sortera efter Kategorie, tack", "Sortiere die Tabelle nach Betrag"})
        EXPECT_TRUE(TableRequest::asksOfTable(QString::fromUtf8(request), bookings)) << request;
    // These are near misses. "Is the table sorted by Betrag?" has the table, the sorting and a
    // column, yet only asks. "Hab die Tabelle schon ... sortiert" reports something done, and "Nur
    // kurz:" opens with a filter word but names nothing to keep.
    for (const char* request : {"Ist die Tabelle nach Datum sortiert?", "Är tabellen sorterad?",
                                "Is the table sorted by Betrag?", "Hab die Tabelle schon nach Datum sortiert, danke!",
                                "Nur kurz: ist die Datei vollständig?", "Ist diese CSV-Datei gültig?",
                                "Was bedeutet die Spalte Kategorie?", "What stands out in this table?",
                                "Wie sortiere ich eine Tabelle nach Datum?", "Was kostet Tanken im Schnitt?",
                                "Nur so eine Frage: wofür steht Befund?", "Fasse die Tabelle zusammen",
                                "Kannst du mir sagen, ob die Tabelle nach Datum sortiert ist?",
                                "Can you tell me how to sort a table by date?"})
        EXPECT_FALSE(TableRequest::asksOfTable(QString::fromUtf8(request), bookings)) << request;
}

// "vom größten zum kleinsten" and its kin in three languages put the largest first; the
// same words the other way round, or a column whose name holds one, do not.
TEST(TableRequest, DescendingPhrasesPutTheLargestFirst) {
    // The text is put in lower case before the call, here and below, so these cases say nothing
    // about capitals. The last one has a column name containing "höchst", but it is "größter Wert
    // zuerst" that makes it descending.
    for (const char* request : {"Sortiere nach Gewicht, vom größten zum kleinsten", "in umgekehrter Reihenfolge",
                                "Sortiere die Namen von Z bis A", "sort by price, high to low",
                                "sortera efter vikt, störst till minst", "nach Gewicht, schwerste zuerst",
                                "sorted by amount, largest first", "absteigend nach Datum", "in reverse order",
                                "sortera i omvänd ordning", "die höchsten oben", "Sortiere nach Höchsttemperatur, größter Wert zuerst"})
        EXPECT_TRUE(TableRequest::isDescending(QString::fromUtf8(request).toLower())) << request;
    // The order of the words decides, not their presence: "vom kleinsten zum größten" contains
    // "größten" and still ascends. "first" alone is not enough either, as in "Sort by amount
    // first", and "oldest first" means ascending dates.
    for (const char* request : {"Sortiere nach Gewicht, vom kleinsten zum größten", "sort by price, low to high",
                                "Sortiere die Namen von A bis Z", "sortera efter vikt, minst till störst",
                                "nach Gewicht, leichteste zuerst", "Sortiere nach Höchsttemperatur",
                                "Sortiere nach Höchsttemperatur, vom kleinsten zum größten", "sorted by date, oldest first",
                                "Sort by amount first, then export it"})
        EXPECT_FALSE(TableRequest::isDescending(QString::fromUtf8(request).toLower())) << request;
}

// A column is named by its whole name before a word it shares with another.
TEST(TableRequest, TheWholeHeaderWinsOverASharedWord) {
    // The expected value is the column's index counted from 0, or nullopt where the text writes
    // out no header in full.
    struct Case {
        const char* text;
        QStringList header;
        std::optional<qsizetype> expected;
    };
    // "Datum und Betrag" gives 1 although Betrag is column 0: the name that comes first in the
    // text wins, not the first in the header. "Betrag" alone gives nothing, because two headers
    // merely contain it. "eol extended" finds eol as a word of its own, while the hyphen in
    // "eol-extended" makes it a different name.
    const Case cases[] = {
        {"last_name, please", {"first_name", "last_name", "email"}, 1},
        {"Betrag brutto", {"Kunde", "Betrag netto", "Betrag brutto"}, 2},
        {"Petal.Length", {"Sepal.Length", "Sepal.Width", "Petal.Length"}, 2},
        {"preco_venda, descending", {"taxa_compra", "taxa_venda", "preco_compra", "preco_venda"}, 3},
        {"eol-lts", {"version", "eol", "eol-lts", "eol-elts"}, 2},
        {"eol", {"version", "eol", "eol-lts", "eol-elts"}, 1},
        {"STATE_NAME", {"NAME", "STATE_NAME"}, 1},
        {"Datum und Betrag", {"Betrag", "Datum"}, 1},
        {"name", {"first_name", "last_name"}, std::nullopt},
        {"eol-extended", {"version", "eol", "eol-lts"}, std::nullopt},
        {"eol extended", {"version", "eol", "eol-lts"}, 1},
        {"Betrag", {"Kunde", "Betrag netto", "Betrag brutto"}, std::nullopt},
    };
    // The tables have a header and no rows, so the answer can come from the column names alone.
    for (const Case& c : cases)
        EXPECT_EQ(TableRequest::columnWrittenOut(QString::fromUtf8(c.text), tableOf(c.header, {})), c.expected) << c.text;
}

// A word joined of several ("eol-extended") names only a column that holds it whole; one
// word alone still names a column by one of its words.
TEST(TableRequest, AJoinedWordNamesOnlyAColumnHoldingItWhole) {
    // One header is joined by a hyphen and one by a space, so that the cases can cross the
    // separators.
    const CSVTable releases = tableOf({"version", "eol", "eol-lts", "Betrag brutto"}, {});
    struct Case {
        const char* word;
        std::optional<qsizetype> expected;
    };
    // Case and separator do not matter: "EOL_LTS" finds eol-lts, and "betrag-brutto" finds "Betrag
    // brutto". The order of the parts does, so "brutto-betrag" finds nothing. "eol" occurs in two
    // headers, and the one that is exactly that word is taken.
    const Case cases[] = {
        {"eol-extended", std::nullopt}, {"eol-lts", 2}, {"EOL_LTS", 2}, {"eol", 1},
        {"betrag-brutto", 3}, {"brutto", 3}, {"brutto-betrag", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableRequest::columnNamedBy(QString::fromUtf8(c.word), releases), c.expected) << c.word;
}

// Averages are asked by their word in three languages; a sum beside one, or a column named
// like one, asks for sums.
TEST(TableRequest, AveragesAreAskedByTheirWord) {
    // The question about Tanken counts as asking for an average here, though the first test
    // expects asksOfTable to turn it down. The two functions answer separate questions, and a
    // caller cannot infer one from the other.
    for (const char* request : {"Average tip per day", "mean weight by species", "Durchschnitt von Gewicht pro Insel",
                                "Durchschnittliches Trinkgeld pro Tag", "Mittelwert der Länge je Art",
                                "Genomsnittlig dricks per dag", "medelvärde av vikt per ö", "Was kostet Tanken im Schnitt?"})
        EXPECT_TRUE(TableRequest::asksForAverage(QString::fromUtf8(request))) << request;
    // "Summe und Durchschnitt" has both words, and the sum prevails. "Sort by average_score" has
    // no word for a sum at all, so it fails only because the average word is part of a joined
    // name.
    for (const char* request : {"Total tip per day", "Summe und Durchschnitt pro Tag", "Sum of mean_temp per month",
                                "Summa dricks per dag", "Sort by average_score"})
        EXPECT_FALSE(TableRequest::asksForAverage(QString::fromUtf8(request))) << request;
}

// A filter keeps the rows it names or leaves them out: a value in a cell (also in the
// plural), a yes-or-no column, a month, a "where" clause; with a sort the rows are sorted.
TEST(TableRequest, FiltersKeepOrLeaveOutTheRowsTheyName) {
    // The values of total_bill differ from row to row, so the first column is enough to tell which
    // rows were kept.
    const CSVTable tips = tableOf({"total_bill", "tip", "smoker", "day"},
                                  {{"16.99", "1.01", "No", "Sun"}, {"21.01", "3.50", "Yes", "Sat"},
                                   {"23.68", "3.31", "No", "Sat"}, {"8.77", "2.00", "Yes", "Sun"}});
    // The dates are written year first here, while bookings has the day first, so the month filter
    // is tried on both forms.
    const CSVTable swedish = tableOf({"Datum", "Kategori", "Belopp"},
                                     {{"2026-01-03", "Hyra", "8000"}, {"2026-02-05", "Mat", "430"},
                                      {"2026-01-20", "Mat", "120"}});
    struct Case {
        const char* request;
        // Some cases bind this reference to a table made in place. Brace initialization of an
        // aggregate extends the life of such a temporary to that of the array. Giving Case a
        // constructor would end that and leave the reference dangling.
        const CSVTable& table;
        Lang lang;
        // The title is rebuilt from the filter and the sort in the request's language. Courtesies
        // and the wish for a table are left out: "Visa bara mat, tack" becomes "Bara mat", with
        // the value as the user typed it.
        const char* title;
        // The first cell of each row expected to remain, in the expected order.
        QStringList firstColumn;
    };
    // Sorting goes by number: without Gehalt the amounts run 9,90, 12,00, 43,10, 61,20, 800,00,
    // whereas as text 9,90 would come last. "smokers" and "Erstatteten" match a column name in
    // another form and keep its Yes or Ja rows. Weekdays match their short forms, even across
    // languages: "Samstag" keeps "Sa" and "Sa." but not "So", and "torsdagar" keeps both "tor" and
    // "Thur".
    const Case cases[] = {
        {"Only smokers please, as a table", tips, Lang::en, "Only smokers", {"21.01", "8.77"}},
        {"Show only the rows where day is Sat", tips, Lang::en, "Only Sat", {"21.01", "23.68"}},
        {"Nur die Erstatteten, bitte als Tabelle", bookings, Lang::de, "Nur Erstatteten", {"12.01.2026", "02.03.2026"}},
        {"Alles außer Miete", bookings, Lang::de, "Ohne Miete",
         {"12.01.2026", "05.02.2026", "28.02.2026", "02.03.2026", "15.03.2026"}},
        {"Ohne Gehalt, sortiert nach Betrag", bookings, Lang::de, "Ohne Gehalt, sortiert nach Betrag",
         {"15.03.2026", "02.03.2026", "05.02.2026", "12.01.2026", "03.01.2026"}},
        {"Nur Februar", bookings, Lang::de, "Nur Februar", {"05.02.2026", "28.02.2026"}},
        {"Only March", bookings, Lang::en, "Only March", {"02.03.2026", "15.03.2026"}},
        {"Bara januari", swedish, Lang::sv, "Bara januari", {"2026-01-03", "2026-01-20"}},
        {"Visa bara mat, tack", swedish, Lang::sv, "Bara mat", {"2026-02-05", "2026-01-20"}},
        {"Filtere die Tabelle nach Lebensmittel", bookings, Lang::de, "Nur Lebensmittel", {"05.02.2026"}},
        {"Everything except rent, please", tableOf({"Date", "Category"}, {{"1", "Rent"}, {"2", "Food"}}), Lang::en,
         "Without rent", {"2"}},
        {"Only Sundays, sorted by tip", tips, Lang::en, "Only Sundays, sorted by tip", {"16.99", "8.77"}},
        {"Nur Samstag", tableOf({"Rechnung", "Tag"}, {{"1", "So"}, {"2", "Sa"}, {"3", "Do"}, {"4", "Sa."}}), Lang::de,
         "Nur Samstag", {"2", "4"}},
        {"Bara torsdagar", tableOf({"Nota", "Dag"}, {{"1", "tor"}, {"2", "tis"}, {"3", "Thur"}}), Lang::sv,
         "Bara torsdagar", {"1", "3"}},
    };
    for (const Case& c : cases) {
        const QString request = QString::fromUtf8(c.request);
        // No refusal may be given for a request that can be met. A wrong one shows up here with
        // the text the user would have read.
        EXPECT_EQ(DocumentMaker::tableRefusal(request, c.table, c.lang), std::nullopt) << c.request;
        const auto kept = DocumentMaker::tableOfFile(request, c.table, c.lang);
        // An assertion that ends the test, because the lines below dereference the optional. The
        // cases after a failing one are then not run.
        ASSERT_TRUE(kept) << c.request;
        EXPECT_EQ(kept->title, QString::fromUtf8(c.title)) << c.request;
        // Comparing the whole lists checks the choice of rows and their order at once.
        EXPECT_EQ(columnOf(kept->rows, 0), c.firstColumn) << c.request;
    }
}

// A filter whose value nothing in the table answers to is said, and no table is made.
TEST(TableRequest, AFilterNoRowAnswersToIsSaid) {
    // The first request also holds a sort that could be carried out, but the unmatched filter
    // still refuses the whole. The value is quoted as typed, in the quotation marks of each
    // language.
    const struct {
        const char* request;
        Lang lang;
        const char* said;
    } cases[] = {
        {"Sortiere die Tabelle nach Betrag, nur Paris", Lang::de, "Keine Zeile der Tabelle enthält „Paris“."},
        {"Only Paris, as a table", Lang::en, "No row of the table holds “Paris”."},
        {"Bara Paris", Lang::sv, "Ingen rad i tabellen innehåller ”Paris”."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentMaker::tableRefusal(QString::fromUtf8(c.request), bookings, c.lang), QString::fromUtf8(c.said))
            << c.request;
    // The same wording with "Tanken" is accepted in the first test, so only the value makes the
    // difference here.
    EXPECT_FALSE(TableRequest::asksOfTable(QStringLiteral("Zeig mir nur Paris"), bookings))
        << "a filter of nothing in the table is no request of it without a word of tables";
}

}
