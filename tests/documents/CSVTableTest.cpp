/*
 * Pins down how delimited text becomes a table and what is then computed from it. CSVTable::parse
 * turns text into a header and rows of raw strings; numbers are only read out of the cells later,
 * one at a time by CSVTable::number or by ColumnNumbers, which settles the notation for a whole
 * column. The table's decimalSeparator carries what the file as a whole says about notation into
 * that step. On top of this stand the profile from overview, the size-limited preview, and the
 * grouped and counted tables. Most expectations are exact German strings, so a change of wording
 * or rounding shows up here.
 */
#include "documents/CSVTable.h"
#include "documents/ColumnNumbers.h"
#include "documents/GermanNumbers.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
// Keeps empty parts: "a|b|" gives three cells and an empty string gives one empty cell. A cell in
// these tests therefore cannot itself contain the bar.
QStringList cells(const QString& joined) {
    return joined.split(u'|');
}

// Builds a table without going through parse. Rows may be shorter or longer than the header, and
// decimalSeparator keeps its default, as no file was read that could tell it.
CSVTable table(const QString& header, const QStringList& rows) {
    CSVTable result{cells(header), {}};
    for (const QString& row : rows)
        result.rows.append(cells(row));
    return result;
}

// A table with one text column holding `distinct` different values over `rows` rows.
CSVTable textColumn(int rows, int distinct) {
    CSVTable result{{QStringLiteral("Stadt"), QStringLiteral("Nr")}, {}};
    // The letter cycles with the row, so 7 rows with 3 values give OrtA three times and OrtB and
    // OrtC twice each. distinct must be at least 1 because of the modulo.
    for (int row = 0; row < rows; ++row)
        result.rows.append({QStringLiteral("Ort") + QChar(u'A' + row % distinct), QStringLiteral("x")});
    return result;
}

// One column each of dates, repeated texts and amounts, so a single small table reaches all three
// kinds of profile line.
const QString example = QStringLiteral("Datum;Ort;Betrag\n01.03.2025;Berlin;12,50\n02.03.2025;Bern;7\n03.03.2025;Berlin;1.000,00");
}

TEST(CSVTableParse, ChoosesTheDelimiterAndSplitsQuotedCells) {
    struct Case {
        QString text;
        std::optional<CSVTable> table;
    };
    // The header decides: "a,b;c" has one comma and one semicolon and splits at the semicolon,
    // while two tabs win over one comma. Rows are neither padded nor cut, so "1;2;3;4" keeps four
    // cells under three names. Blank lines disappear, even one made of a no-break space and a tab,
    // and \n, \r\n and \r all end a row. Cells are trimmed, also inside quotes, and text with a
    // single column is no table.
    const Case cases[] = {
        {QStringLiteral("a;b\n1;2"), table(QStringLiteral("a|b"), {QStringLiteral("1|2")})},
        {QStringLiteral("a,b;c\n1,2;3"), table(QStringLiteral("a,b|c"), {QStringLiteral("1,2|3")})},
        {QStringLiteral("a\tb\tc,d\n1\t2\t3"), table(QStringLiteral("a|b|c,d"), {QStringLiteral("1|2|3")})},
        {QStringLiteral("a,b,c\n1,2"), table(QStringLiteral("a|b|c"), {QStringLiteral("1|2")})},
        {QStringLiteral("a;b;\n1;2;3;4"), table(QStringLiteral("a|b|"), {QStringLiteral("1|2|3|4")})},
        {QStringLiteral("\n  \n a ; b \n\u00A0\t\n1;2\r\n3;4\r5;6\r\n"),
         table(QStringLiteral("a|b"), {QStringLiteral("1|2"), QStringLiteral("3|4"), QStringLiteral("5|6")})},
        {QStringLiteral("Name;Zitat\n\"Müller; Hans\";\"Er sagte \"\"ja\"\"\"\n\" x \";y\"z;w"),
         table(QStringLiteral("Name|Zitat"),
               {QStringLiteral("Müller; Hans|Er sagte \"ja\""), QStringLiteral("x|y\"z|w")})},
        {QStringLiteral("a;\"offen\nb;c"), table(QStringLiteral("a|\"offen"), {QStringLiteral("b|c")})},
        {QStringLiteral("Farbe\nRot\nBlau"), std::nullopt},
        {QStringLiteral(" \n\t\n"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVTable::parse(c.text), c.table) << c.text.toStdString();
}

TEST(CSVTableParse, ARecordRunsOnWhileItsQuotedCellHoldsALineBreak) {
    struct Case {
        QString text;
        std::optional<CSVTable> table;
    };
    // A \r\n inside a quoted cell is stored as \n, and an empty line in it survives although blank
    // lines between records are dropped. Spaces may stand before the opening quote and after the
    // closing one. A quote that never closes stays in the cell as a plain character, and the next
    // line is a record of its own.
    const Case cases[] = {
        {QStringLiteral("Notiz;Betrag\n\"eins\nzwei\";10\n\"drei\r\nvier\";20\nfünf;30"),
         table(QStringLiteral("Notiz|Betrag"),
               {QStringLiteral("eins\nzwei|10"), QStringLiteral("drei\nvier|20"), QStringLiteral("fünf|30")})},
        {QStringLiteral("a;b\n \"x \"\"1\"\"\n\n y\" ;2\n3;4"),
         table(QStringLiteral("a|b"), {QStringLiteral("x \"1\"\n\n y|2"), QStringLiteral("3|4")})},
        {QStringLiteral("Ware;Preis\nMonitor 27\" matt;199\nKabel;5"),
         table(QStringLiteral("Ware|Preis"), {QStringLiteral("Monitor 27\" matt|199"), QStringLiteral("Kabel|5")})},
        {QStringLiteral("a;b\n1;\"offen\n2;3"), table(QStringLiteral("a|b"), {QStringLiteral("1|\"offen"), QStringLiteral("2|3")})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVTable::parse(c.text), c.table) << c.text.toStdString();

    // Four line breaks separate or end nothing but three records here only if the two inside
    // quotes are skipped; the last record also ends without a line break.
    const std::optional<CSVTable> notes = CSVTable::parse(QStringLiteral(
        "Kategorie;Betrag;Notiz\nEssen;10;\"Markt\nam Morgen\"\nEssen;20;x\nMiete;30;\"zwei\r\nZeilen\""));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->rows.size(), 3);
    // 10 + 20 + 30: the amounts stay in column 1 although the notes beside them span lines.
    EXPECT_EQ(notes->grouped(0, 1, Lang::de).rows.last(),
              (QStringList{QStringLiteral("Gesamt"), QStringLiteral("3"), QStringLiteral("60,00")}));
}

// Only a quote that opens a cell quotes it, as pandas, Python's csv and LibreOffice read it:
// an inch sign or a quote never closed leaves the rest of the row its cells and amounts.
TEST(CSVTableParse, AQuoteInsideOrNeverClosedKeepsTheRowsCells) {
    // Each text holds the same amounts, so Technik must come to 199 + 15 = 214 whichever way the
    // quotes are written. A quote that swallowed a delimiter or a line break would change the sum
    // or the row count.
    const struct {
        const char* text;
        const char* technik;
    } cases[] = {
        {"Ware;Kategorie;Preis\nMonitor 27\" Zoll;Technik;199,00\nKabel;Technik;15,00\nBrot;Essen;3,00", "214,00"},
        {"Ware;Kategorie;Preis\n\"Monitor 27 Zoll;Technik;199,00\nKabel;Technik;15,00\nBrot;Essen;3,00", "214,00"},
        {"Ware;Kategorie;Preis\n12\" Rohr \"lang\";Technik;199,00\nKabel;Technik;15,00\nBrot;Essen;3,00", "214,00"},
        {"Ware;Kategorie;Preis\n\"Kabel; 2 m\";Technik;15,00\n\"Monitor \"\"27\"\"\";Technik;199,00\nBrot;Essen;3,00", "214,00"},
    };
    for (const auto& c : cases) {
        const std::optional<CSVTable> parsed = CSVTable::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->rows.size(), 3) << c.text;
        const TableData sums = parsed->grouped(1, 2, Lang::de);
        // Technik is the first row because groups are ordered by sum, and 214 is more than the 3
        // of Essen.
        EXPECT_EQ(sums.rows.first(), (QStringList{QStringLiteral("Technik"), QStringLiteral("2"), QString::fromUtf8(c.technik)}))
            << c.text;
    }
    EXPECT_EQ(CSVTable::parse(QStringLiteral("a;b\nMonitor 27\" Zoll;1"))->rows.first().first(), QStringLiteral("Monitor 27\" Zoll"));
}

TEST(CSVTableNumber, ReadsGermanAndEnglishNotation) {
    struct Case {
        QString cell;
        std::optional<double> number;
    };
    // With both signs present, the last one is the decimal sign: "1.234,56" and "1,234.56" are the
    // same number. A single sign followed by exactly three digits separates thousands, so "1,234"
    // is 1234 but "3,5" is 3.5. Repeated signs need groups of three, which "1,2,3" lacks. A
    // percent sign does not scale: "100 %" stays 100.
    const Case cases[] = {
        {QStringLiteral("12,50 €"), 12.5},       {QStringLiteral("1.234,56"), 1234.56},
        {QStringLiteral("1,234.56"), 1234.56},    {QStringLiteral("1,234"), 1234},
        {QStringLiteral("1.234"), 1234},          {QStringLiteral("3,5"), 3.5},
        {QStringLiteral("3.5"), 3.5},             {QStringLiteral("100 %"), 100},
        {QStringLiteral("-7"), -7},               {QStringLiteral("-0,5"), -0.5},
        {QStringLiteral("\u20135"), 5},           {QStringLiteral("1.234.567,89"), 1234567.89},
        {QStringLiteral("1,234,567"), 1234567},   {QStringLiteral("EUR 1.000"), 1000},
        {QStringLiteral("2024-01-05"), std::nullopt}, {QStringLiteral("1,2,3"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},    {QString(), std::nullopt},
        {QStringLiteral("-"), std::nullopt},      {QStringLiteral("1.2.3"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVTable::number(c.cell), c.number) << c.cell.toStdString();
}

TEST(CSVTableNumber, ReadsNumbersAsWrittenAndNoDigitsPickedOutOfText) {
    struct Case {
        QString cell;
        std::optional<double> number;
    };
    // A leading zero makes three digits a fraction, as no thousands group starts with 0: "0,125"
    // is 0.125 while "-1.500" is -1500. The typographic minus U+2212 counts as a sign, and
    // no-break spaces, wide or narrow, may group digits. A word or currency may stand beside the
    // number, but letters touching digits, or two separate numbers as in "3 Stk. zu 5", give none.
    const Case cases[] = {
        {QStringLiteral("0,125"), 0.125},
        {QStringLiteral("-0,500"), -0.5},
        {QStringLiteral("0.125"), 0.125},
        {QStringLiteral("1,234"), 1234},
        {QStringLiteral("-1.500"), -1500},
        {QStringLiteral("\u2212250,00"), -250},
        {QStringLiteral("\u2212 1\u00A0250,00 kr"), -1250},
        {QStringLiteral("12\u00A0345,60"), 12345.6},
        {QStringLiteral("12\u202F345,60 \u20AC"), 12345.6},
        {QStringLiteral("EUR 12,50"), 12.5},
        {QStringLiteral("Zeile 12a3"), std::nullopt},
        {QStringLiteral("EREF+RECHNR. 100532580591MREF+KD020007057822"), std::nullopt},
        {QStringLiteral("DE44 2004 0000 0538 9176 00X1"), std::nullopt},
        {QStringLiteral("3 Stk. zu 5"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVTable::number(c.cell), c.number) << c.cell.toStdString();
}

// Accounting writes a debit in parentheses or with the minus behind; months, fractions and
// times are no amounts.
TEST(CSVTableNumber, ReadsAccountingNegativesAndNoMonthsFractionsOrTimes) {
    struct Case {
        QString cell;
        std::optional<double> number;
    };
    // Parentheses with a minus inside are negative once, so "(-5)" is -5, but a minus on both ends
    // is no number. A currency sign may stand before the parentheses, whereas after a word they
    // are plain brackets: "Zeile (12)" is 12. Dotted digits need groups of three, which separates
    // "1.234.567" from the date "31.12.2024".
    const Case cases[] = {
        {QStringLiteral("(12,50)"), -12.5},         {QStringLiteral("12,50-"), -12.5},
        {QStringLiteral("12,50 -"), -12.5},         {QStringLiteral("(1.234,50 \u20AC)"), -1234.5},
        {QStringLiteral("\u20AC (12.50)"), -12.5},  {QStringLiteral("$(3.00)"), -3},
        {QStringLiteral("(-5)"), -5},               {QStringLiteral("-12,50-"), std::nullopt},
        {QStringLiteral("03/2025"), std::nullopt},  {QStringLiteral("1/2"), std::nullopt},
        {QStringLiteral("12:30"), std::nullopt},    {QStringLiteral("12:30 Uhr"), std::nullopt},
        {QStringLiteral("31.12.2024"), std::nullopt}, {QStringLiteral("12,50 EUR"), 12.5},
        {QStringLiteral("Zeile (12)"), 12},         {QStringLiteral("1.234.567"), 1234567},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVTable::number(c.cell), c.number) << c.cell.toStdString();
}

// A column reads in the notation its cells share: beside "2.62", "5.424" is a decimal
// (mtcars' weights); beside "12,50", "1,234" is one. Where nothing says otherwise, or cells
// say both, "1,234" and "1.234" stay thousands.
TEST(CSVTableNumber, AColumnReadsInTheNotationItsCellsUse) {
    struct Case {
        const char* cells;
        std::vector<std::optional<double>> numbers;
    };
    // "1,234,567" can only be grouping, so the point beside it is decimal and "1.234" is 1.234. In
    // the same way "12,50" makes the points in "1.234" and "1.000.000" thousands. "3,5" beside
    // "2.5" is the contradictory case: those two keep their own reading and the three-digit cells
    // fall back to thousands. Signs are dealt with apart from notation, so "(1.250)" beside
    // "2.75-" is -1.25.
    const Case cases[] = {
        {"2.62|2.875|3.215|5.424|", {2.62, 2.875, 3.215, 5.424, std::nullopt}},
        {"317.6|1,304.4|2.938|512", {317.6, 1304.4, 2.938, 512}},
        {"1,234|12,50|7", {1.234, 12.5, 7}},
        {"1.234|12,50|1.000.000", {1234, 12.5, 1000000}},
        {"1,234|1.234|12", {1234, 1234, 12}},
        {"1,234|3,5|2.5|1.234", {1234, 3.5, 2.5, 1234}},
        {"1,234,567|1.234", {1234567, 1.234}},
        {"(1.250)|2.75-|0.125", {-1.25, -2.75, 0.125}},
    };
    for (const Case& c : cases) {
        QList<QStringList> rows;
        for (const QString& cell : QString::fromUtf8(c.cells).split(u'|'))
            rows.append({QStringLiteral("x"), cell});
        // This row has no column 1 at all; its place must still exist and hold no number, so that
        // indexes keep matching the rows.
        rows.append({QStringLiteral("too short")});
        const ColumnNumbers numbers(rows, 1);
        // Runs over the expected numbers, so a case needs one for each cell, including the empty
        // cell after a trailing bar.
        for (size_t row = 0; row < c.numbers.size(); ++row)
            EXPECT_EQ(numbers.at(qsizetype(row)), c.numbers[row]) << c.cells << " row " << row;
        EXPECT_EQ(numbers.at(rows.size() - 1), std::nullopt);
    }
}

TEST(CSVTableColumn, FindsExactThenContainedNames) {
    // The unnamed second column is a trap: an empty name is contained in every text, so without
    // special care "Ort" or "Gesamtbetrag" would find column 1.
    const CSVTable t = table(QStringLiteral("Datum||Betrag|Betragsart"), {});
    struct Case {
        QString name;
        std::optional<qsizetype> index;
    };
    // Names are compared trimmed and without regard to case. Containment works both ways: "Betr"
    // lies within "Betrag", and "Gesamtbetrag" contains it. The exact pass has to come first, as
    // "betragsart" would otherwise stop at "Betrag" in column 2 instead of reaching 3.
    const Case cases[] = {
        {QStringLiteral(" BETRAG\t"), 2}, {QStringLiteral("Betr"), 2},      {QStringLiteral("Gesamtbetrag"), 2},
        {QStringLiteral("betragsart"), 3}, {QStringLiteral("datum"), 0},    {QString(), std::nullopt},
        {QStringLiteral("  "), std::nullopt}, {QStringLiteral("Ort"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.column(c.name), c.index) << c.name.toStdString();
}

TEST(CSVTableOverview, ProfilesTheWorkedExample) {
    // Values are listed by frequency, dates as written, and whole numbers without decimals: the
    // cell "1.000,00" appears as 1.000.
    EXPECT_EQ(CSVTable::parse(example)->overview(),
              QStringLiteral("Steckbrief der Tabelle: 3 Zeilen, Spalten: Datum, Ort, Betrag\n"
                             "\u2022 Datum: Datumsangaben von 01.03.2025 bis 03.03.2025.\n"
                             "\u2022 Ort: Berlin (2\u00D7), Bern (1\u00D7).\n"
                             "\u2022 Betrag: Zahlen von 7 bis 1.000."));
}

TEST(CSVTableOverview, DatesNeedEightyPercentAndColumnsWithoutValuesAreLeftOut) {
    // Ten rows with eight dates, exactly 80 percent: seven days in January, one ISO date and the
    // two words.
    CSVTable eightDates{{QStringLiteral("Tag"), QStringLiteral("Leer")}, {}};
    for (int day = 1; day <= 7; ++day)
        eightDates.rows.append({QStringLiteral("%1.1.25").arg(day), QString()});
    // This row ends before the second column, while the others hold an empty cell there; neither
    // counts as a value.
    eightDates.rows.append({QStringLiteral("offen")});
    eightDates.rows.append({QStringLiteral("zu"), QString()});
    eightDates.rows.append({QStringLiteral("2025-01-31"), QString()});
    // Everything after the headline is this one line, so the column Leer got none. The two date
    // formats are compared as dates: the 31st is later than 7.1.25, and it is shown as written.
    EXPECT_EQ(eightDates.overview().section(u'\n', 1),
              QStringLiteral("\u2022 Tag: Datumsangaben von 1.1.25 bis 2025-01-31."));

    CSVTable sevenDates = eightDates;
    // Replaces 7.1.25, leaving 7 dates of 10. The column falls back to text, and as all its values
    // differ, the first four serve as examples.
    sevenDates.rows[6] = {QStringLiteral("später")};
    EXPECT_EQ(sevenDates.overview().section(u'\n', 1),
              QStringLiteral("\u2022 Tag: Texte, z. B. 1.1.25, 2.1.25, 3.1.25, 4.1.25."));
}

TEST(CSVTableOverview, TextColumnsListValuesOrExamplesByHowVariedTheyAre) {
    struct Case {
        int rows;
        int distinct;
        bool examples;
    };
    // The pairs sit on both sides of the switch and agree with a limit of the larger of 8 and a
    // third of the rows: 30 rows list up to 10 values, while 20 and 24 rows list up to 8.
    const Case cases[] = {{30, 11, true}, {30, 10, false}, {20, 9, true}, {20, 8, false}, {24, 8, false}, {24, 9, true}};
    for (const Case& c : cases) {
        const QString line = textColumn(c.rows, c.distinct).overview().section(u'\n', 1, 1);
        EXPECT_EQ(line.startsWith(QStringLiteral("\u2022 Stadt: Texte, z. B. OrtA, OrtB, OrtC, OrtD.")), c.examples)
            << c.rows << " rows, " << c.distinct << " values: " << line.toStdString();
    }
    EXPECT_EQ(textColumn(7, 3).overview().section(u'\n', 1, 1),
              QStringLiteral("\u2022 Stadt: OrtA (3\u00D7), OrtB (2\u00D7), OrtC (2\u00D7)."));
}

TEST(CSVTablePreview, ShowsTheProfileAndTheRowsThatFit) {
    const TablePreview preview = CSVTable::parse(example)->preview(5500);
    EXPECT_FALSE(preview.truncated);
    // The rows repeat the cells as written, "1.000,00" included, while the profile above them
    // shows numbers formatted anew.
    EXPECT_EQ(preview.text, CSVTable::parse(example)->overview() +
                                QStringLiteral("\n\nZeilen:\nDatum | Ort | Betrag\n01.03.2025 | Berlin | 12,50\n"
                                               "02.03.2025 | Bern | 7\n03.03.2025 | Berlin | 1.000,00\n"));

    // Without rows there are no profile lines, but the headline and the column names remain, and
    // nothing counts as truncated.
    const CSVTable headerOnly = table(QStringLiteral("a|b"), {});
    EXPECT_EQ(headerOnly.preview(5500),
              (TablePreview{QStringLiteral("Steckbrief der Tabelle: 0 Zeilen, Spalten: a, b\n\nZeilen:\na | b\n"), false}));
}

TEST(CSVTablePreview, StopsBeforeTheFirstRowBeyondTheBudget) {
    CSVTable long_{{QStringLiteral("Nr"), QStringLiteral("Text")}, {}};
    // Rows are numbered from 0, so the number of rows shown is also the number written in the
    // first hidden row.
    for (int row = 0; row < 200; ++row)
        long_.rows.append({QString::number(row), QString(60, u'ä')});
    const TablePreview preview = long_.preview(5500);
    const QString note = QStringLiteral("(\u2026 %1 weitere Zeilen nicht gezeigt. Für Rechnungen über alle Zeilen das "
                                        "Tool tabelle verwenden.)\n");

    ASSERT_TRUE(preview.truncated);
    // The leading bar matters: the profile may quote the same 60 letters, but there they follow
    // the column name and a colon.
    const qsizetype shown = preview.text.count(QStringLiteral("| ") + QString(60, u'ä'));
    EXPECT_TRUE(preview.text.endsWith(note.arg(200 - shown)));
    const qsizetype withoutNote = preview.text.size() - note.arg(200 - shown).size();
    // The line that was left out: its number, the separator, 60 letters and the line break. For
    // row 80 that is 5 + 61 = 66 characters.
    const qsizetype nextRow = QStringLiteral("%1 | ").arg(shown).size() + 61;
    // Both bounds together fix the cut: what is shown fits, and one more row would not. The note
    // comes on top of the budget, which is why it is taken off first.
    EXPECT_LE(withoutNote, 5500);
    EXPECT_GT(withoutNote + nextRow, 5500);

    // Profile and header always stay, even beyond the budget.
    EXPECT_TRUE(long_.preview(10).text.contains(QStringLiteral("\n\nZeilen:\nNr | Text\n(\u2026 200 weitere")));
}

// However wide the table, the preview stays within its budget plus the notes of what was
// left out; the names that do not fit are counted.
TEST(CSVTablePreview, StaysBoundedHoweverWideTheTable) {
    QStringList names;
    QStringList numbers;
    for (int column = 0; column < 3000; ++column) {
        names.append(QStringLiteral("Spalte %1").arg(column));
        numbers.append(QString::number(column));
    }
    struct Case {
        const char* shape;
        CSVTable table;
        QString moreColumns;
        bool truncated;
    };
    // truncated speaks of rows, not columns: the line of commas is a header of 200001 empty names
    // without a row, and the endless name still leaves room for its short row. Only the two rows
    // of 3000 cells no longer fit. An endless first name is not cut in the middle but left out, so
    // both columns are counted as missing.
    const Case cases[] = {
        {"a line of commas", *CSVTable::parse(QString(200000, u',')), QStringLiteral("weitere Spalten)"), false},
        {"3000 named columns", CSVTable{names, {numbers, numbers}}, QStringLiteral("weitere Spalten)"), true},
        {"one endless name", table(QString(100000, u'x') + QStringLiteral("|b"), {QStringLiteral("1|2")}),
         QStringLiteral("… (2 weitere Spalten)"), false},
    };
    for (const Case& c : cases) {
        const TablePreview preview = c.table.preview(5500);
        // The 300 characters are the allowance for the notes about omitted columns and rows.
        EXPECT_LE(preview.text.size(), 5500 + 300) << c.shape;
        EXPECT_TRUE(preview.text.startsWith(QStringLiteral("Steckbrief der Tabelle: "))) << c.shape;
        EXPECT_TRUE(preview.text.contains(c.moreColumns)) << c.shape;
        EXPECT_TRUE(preview.text.contains(QStringLiteral("\n\nZeilen:\n"))) << c.shape;
        EXPECT_EQ(preview.truncated, c.truncated) << c.shape;
    }
}

TEST(CSVTableGrouped, SumsPerGroupLargestFirstWithATotalRow) {
    const CSVTable t = table(QStringLiteral("Datum|Kategorie|Betrag"),
                             {QStringLiteral("1.3.|Miete|1.250,00"), QStringLiteral("2.3.|Essen|12,50"),
                              QStringLiteral("3.3.|Essen|n/a"), QStringLiteral("4.3.|essen|7"),
                              QStringLiteral("5.3.|Essen"), QStringLiteral("6.3.|Freizeit|10.100,10")});

    // Groups keep their spelling, so "Essen" and "essen" stay apart. A cell that is missing or
    // holds "n/a" adds nothing to its sum. The total is 10.100,10 + 1.250 + 12,50 + 7 = 11.369,60,
    // and it stays last although it is the largest amount.
    EXPECT_EQ(t.grouped(1, 2, Lang::de),
              (TableData{QStringLiteral("Betrag pro Kategorie"),
                         {QStringLiteral("Kategorie"), QStringLiteral("Anzahl"), QStringLiteral("Summe Betrag")},
                         {{QStringLiteral("Freizeit"), QStringLiteral("1"), QStringLiteral("10.100,10")},
                          {QStringLiteral("Miete"), QStringLiteral("1"), QStringLiteral("1.250,00")},
                          {QStringLiteral("Essen"), QStringLiteral("2"), QStringLiteral("12,50")},
                          {QStringLiteral("essen"), QStringLiteral("1"), QStringLiteral("7,00")},
                          {QStringLiteral("Gesamt"), QStringLiteral("6"), QStringLiteral("11.369,60")}}}));

    // The language changes only the labels: column names come from the file, and amounts keep the
    // German notation in English too.
    const TableData english = t.grouped(1, 2, Lang::en);
    EXPECT_EQ(english.title, QStringLiteral("Betrag per Kategorie"));
    EXPECT_EQ(english.header, (QStringList{QStringLiteral("Kategorie"), QStringLiteral("Count"), QStringLiteral("Sum Betrag")}));
    EXPECT_EQ(english.rows.last(), (QStringList{QStringLiteral("Total"), QStringLiteral("6"), QStringLiteral("11.369,60")}));
    EXPECT_EQ(t.grouped(1, 2, Lang::sv).rows.last().first(), QStringLiteral("Totalt"));
}

// An average is taken of the cells that hold a number, as an empty or unreadable cell is
// no zero; a group without one shows none and comes last.
TEST(CSVTableGrouped, AveragesPerGroupOfTheCellsHoldingNumbers) {
    const CSVTable tips = table(QStringLiteral("day|tip"),
                                {QStringLiteral("Sun|1.00"), QStringLiteral("Thur|n/a"), QStringLiteral("Sat|3.50"),
                                 QStringLiteral("Sun|3.00"), QStringLiteral("Sat|"), QStringLiteral("Sat|2.50")});
    const ColumnNumbers tip(tips.rows, 1, tips.decimalSeparator);
    // Sat has three rows but two numbers: (3.50 + 2.50) / 2 = 3.00, not 2.00. The total is the
    // average of the four numbers, 10 / 4 = 2.50, not an average of the group averages.
    EXPECT_EQ(tips.grouped(0, 1, tip, Lang::en, CSVTable::Measure::average),
              (TableData{QStringLiteral("Average tip per day"),
                         {QStringLiteral("day"), QStringLiteral("Count"), QStringLiteral("Average tip")},
                         {{QStringLiteral("Sat"), QStringLiteral("3"), QStringLiteral("3,00")},
                          {QStringLiteral("Sun"), QStringLiteral("2"), QStringLiteral("2,00")},
                          {QStringLiteral("Thur"), QStringLiteral("1"), QString()},
                          {QStringLiteral("Total"), QStringLiteral("6"), QStringLiteral("2,50")}}}));
    EXPECT_EQ(tips.grouped(0, 1, tip, Lang::de, CSVTable::Measure::average).header.last(), QStringLiteral("Durchschnitt tip"));
    EXPECT_EQ(tips.grouped(0, 1, tip, Lang::sv, CSVTable::Measure::average).title, QStringLiteral("Medelvärde tip per day"));
}

TEST(CSVTableGrouped, CountsRowsPerGroupMostFirst) {
    const CSVTable tips = table(QStringLiteral("tip|day"), {QStringLiteral("1|Sun"), QStringLiteral("2|Sat"),
                                                            QStringLiteral("3|Sat"), QStringLiteral("4|"),
                                                            QStringLiteral("5|Sat"), QStringLiteral("6|Sun")});
    // Rows with an empty cell form a group with an empty name, so the groups always add up to the
    // total: 3 + 2 + 1 = 6.
    EXPECT_EQ(tips.counted(1, Lang::de),
              (TableData{QStringLiteral("Anzahl pro day"),
                         {QStringLiteral("day"), QStringLiteral("Anzahl")},
                         {{QStringLiteral("Sat"), QStringLiteral("3")},
                          {QStringLiteral("Sun"), QStringLiteral("2")},
                          {QString(), QStringLiteral("1")},
                          {QStringLiteral("Gesamt"), QStringLiteral("6")}}}));
}

TEST(CSVTableGrouped, ATableWithoutRowsGivesOnlyTheTotal) {
    // The sum of nothing is written as 0,00, unlike an average without numbers, which stays empty.
    EXPECT_EQ(table(QStringLiteral("Kategorie|Betrag"), {}).grouped(0, 1, Lang::de).rows,
              (QList<QStringList>{{QStringLiteral("Gesamt"), QStringLiteral("0"), QStringLiteral("0,00")}}));
}

// mtcars' weights and grunfeld's investments: three decimals beside one or two are decimals
// in every table the column reaches.
TEST(CSVTableGrouped, SumsAndProfilesAColumnInItsOwnNotation) {
    const CSVTable cars = *CSVTable::parse(QStringLiteral(
        "model,cyl,wt\nMazda RX4,6,2.62\nMazda RX4 Wag,6,2.875\nDatsun 710,4,2.32\nValiant,6,3.465\n"
        "Lincoln Continental,8,5.424\nMerc 450SLC,8,3.78"));
    // Read as thousands, 2.875 would be 2875 and swamp its group. As decimals, the 6 cylinders
    // give 2.62 + 2.875 + 3.465 = 8.96. Rounding comes after adding: the total is 20.484, shown as
    // 20,48.
    EXPECT_EQ(cars.grouped(1, 2, Lang::en).rows,
              (QList<QStringList>{{QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("9,20")},
                                  {QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("8,96")},
                                  {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2,32")},
                                  {QStringLiteral("Total"), QStringLiteral("6"), QStringLiteral("20,48")}}));
    EXPECT_TRUE(cars.overview().contains(QStringLiteral("\u2022 wt: Zahlen von 2,32 bis 5,42.")));
}

// A large file is read in slices on several threads: rows keep their order, and a column's
// notation is that of all its cells, whichever slice tells it.
TEST(CSVTableParse, ALargeFileReadsInOrderWithEveryColumnInOneNotation) {
    constexpr int rowCount = 90001;
    QString text = QStringLiteral("Nr;Kategorie;wt\n");
    for (int row = 0; row < rowCount; ++row) {
        // Only the very first row shows that the point is decimal. A slice judged on its own would
        // read its 5.424 as 5424.
        const QString weight = row == 0 ? QStringLiteral("2.62") : QStringLiteral("5.424");
        // Odd rows quote a cell that contains the delimiter, so a slice has to handle quotes as
        // well as line ends.
        text += QString::number(row) + (row % 2 ? QStringLiteral(";\"A; B\";") : QStringLiteral(";C;")) + weight + u'\n';
    }
    const std::optional<CSVTable> parsed = CSVTable::parse(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->rows.size(), rowCount);
    // A step of 997 is odd, so the samples alternate between quoted and plain rows.
    for (int row = 0; row < rowCount; row += 997) {
        EXPECT_EQ(parsed->rows.at(row),
                  (QStringList{QString::number(row), row % 2 ? QStringLiteral("A; B") : QStringLiteral("C"),
                               row == 0 ? QStringLiteral("2.62") : QStringLiteral("5.424")}));
    }
    const ColumnNumbers weights(parsed->rows, 2);
    // count gives the cells that hold a number, so a row lost or unreadable in any slice would
    // lower it.
    EXPECT_EQ(weights.count(), rowCount);
    EXPECT_EQ(weights.at(rowCount - 1), 5.424);
    // One row at 2.62 and 90000 at 5.424; the expected text goes through the same formatter as the
    // table.
    EXPECT_EQ(parsed->grouped(1, 2, Lang::de).rows.last().at(2), GermanNumbers::twoDecimals(2.62 + 5.424 * (rowCount - 1)));
}

// In a comma-separated file no number can hold a decimal comma: "20.020" beside nothing
// that tells is twenty (statsmodels' elnino and macrodata), as pandas and LibreOffice read it.
// Separated by semicolons, it stays twenty thousand.
TEST(CSVTableParse, ACommaSeparatedFileWritesDecimalPoints) {
    // OCT holds only three-decimal values and cannot tell its notation itself; the quoted NOV
    // cells can contain a comma despite the delimiter.
    const CSVTable english = *CSVTable::parse(QStringLiteral("YEAR,OCT,NOV\n1950,20.030,\"20,25\"\n1951,21.770,\"1.250,5\""));
    EXPECT_EQ(english.grouped(0, 1, Lang::en).rows.last(),
              (QStringList{QStringLiteral("Total"), QStringLiteral("2"), QStringLiteral("41,80")}));
    // What a column shows itself outranks the hint from the file: 20,25 + 1.250,5 = 1.270,75.
    EXPECT_EQ(english.grouped(0, 2, Lang::en).rows.last().at(2), QStringLiteral("1.270,75"))
        << "a column that shows its decimal comma keeps it";
    EXPECT_TRUE(english.overview().contains(QStringLiteral("\u2022 OCT: Zahlen von 20,03 bis 21,77.")));

    const CSVTable german = *CSVTable::parse(QStringLiteral("Jahr;Okt\n1950;20.030\n1951;21.770"));
    // The same digits as in OCT, now read as thousands: 20030 + 21770 = 41800.
    EXPECT_EQ(german.grouped(0, 1, Lang::de).rows.last().at(2), QStringLiteral("41.800,00"));
}

// A German fuel log: prices with three decimals beside litres with two. Every price reads as
// a decimal, as pandas (decimal=",") and LibreOffice read it: the file's other column and its
// semicolons say the comma is decimal. A point-only file keeps "1,799" a thousands number.
TEST(CSVTableParse, TheWholeFileTellsTheNotationOfAColumnThatCannot) {
    const CSVTable fuel = *CSVTable::parse(QStringLiteral(
        "Datum;Liter;Preis pro Liter;Ort\n01.03.2024;45,20;1,799;Bonn\n15.03.2024;38,05;1,759;Köln\n"
        "30.03.2024;41,90;1,819;Bonn"));
    // The third argument passes on what parse learned from the file. The price cells alone, each
    // with three digits after the comma, would be read as thousands: 1799 instead of 1.799.
    const ColumnNumbers prices(fuel.rows, 2, fuel.decimalSeparator);
    EXPECT_EQ(prices.at(0), 1.799);
    EXPECT_EQ(prices.at(2), 1.819);
    EXPECT_TRUE(fuel.overview().contains(QStringLiteral("\u2022 Preis pro Liter: Zahlen von 1,76 bis 1,82.")));

    // Here no other column helps, so the delimiter alone decides.
    const CSVTable onlyPrices = *CSVTable::parse(QStringLiteral("Tankstelle;Preis\nAral;1,799\nShell;1,759"));
    EXPECT_EQ(ColumnNumbers(onlyPrices.rows, 1, onlyPrices.decimalSeparator).at(0), 1.799)
        << "semicolons are written where the comma is decimal";
    // Tabs say nothing about notation, but 12.5 and 3.25 in the last column show a decimal point,
    // so the comma in "1,799" groups thousands.
    const CSVTable points = *CSVTable::parse(QStringLiteral("Ort\tEinwohner\tFläche\nA\t1,799\t12.5\nB\t2,500\t3.25"));
    EXPECT_EQ(ColumnNumbers(points.rows, 1, points.decimalSeparator).at(0), 1799);
}

// Scientific notation, as statistics and measurements write small and large values.
TEST(CSVTableNumber, ReadsScientificNotation) {
    struct Case {
        QString cell;
        std::optional<double> number;
    };
    // The part before the exponent may use either decimal sign and must be a number itself, which
    // "1.2.3" is not. An exponent does not loosen the rules on text: a word in front or a letter
    // right behind still gives no number.
    const Case cases[] = {
        {QStringLiteral("2.26e-4"), 2.26e-4}, {QStringLiteral("-1.5E+03"), -1500}, {QStringLiteral("3e5"), 3e5},
        {QStringLiteral("2,5e-3"), 2.5e-3},   {QStringLiteral("1.2.3e4"), std::nullopt},
        {QStringLiteral("Zeile 12e3"), std::nullopt}, {QStringLiteral("12e3a"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVTable::number(c.cell), c.number) << c.cell.toStdString();
}
