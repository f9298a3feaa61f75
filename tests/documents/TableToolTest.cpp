/*
 * Puts questions to the table tool as JSON arguments and compares its German answers. The tool
 * takes the table and its name from the shared store, so a test attaches a table first, unless it
 * wants the answer for none. The fixture empties the store around each test and brings a new log,
 * which is why log counts start at zero. Together the tests pin down number notations, filters,
 * ties, rounding, the listing of distinct values and the refusal of malformed arguments.
 */
#include "documents/TableStore.h"
#include "documents/TableTool.h"
#include "engine/ResearchLog.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/JsonSchemaCheck.h"
#include "support/TestTasks.h"

#include <gtest/gtest.h>

namespace {
using Op = TabellenOperation;

// Mixes notations in one column on purpose: a decimal comma with a currency sign, a bare integer,
// and a point that groups thousands. They read as 12.5, 7 and 1000. "Berlin" and "Bern" share
// "ber", so that filter keeps two rows of three.
CSVTable example() {
    return {{QStringLiteral("Datum"), QStringLiteral("Ort"), QStringLiteral("Betrag")},
            {{QStringLiteral("1.3."), QStringLiteral("Berlin"), QStringLiteral("12,50 €")},
             {QStringLiteral("2.3."), QStringLiteral("Bern"), QStringLiteral("7")},
             {QStringLiteral("3.3."), QStringLiteral("Hamburg"), QStringLiteral("1.000,00")}}};
}

class TableToolTest : public ::testing::Test {
protected:
    // The store outlives the fixture, so a table left by another test would otherwise still be
    // attached here.
    void SetUp() override { TableStore::shared().resetForTesting(); }
    void TearDown() override { TableStore::shared().resetForTesting(); }

    // Replaces table and name together; a test may call it again to go on with another table.
    void attach(const CSVTable& table, const QString& name = QStringLiteral("ausgaben.csv")) {
        TableStore::shared().setCurrent(table);
        TableStore::shared().setName(name);
    }

    // Goes through toJson so that the tool's own decoding is exercised too, and blocks until the
    // answer is there. Left-out filter texts are passed as empty strings, which means no filter.
    QString call(const QString& spalte, Op operation, const QString& filterSpalte = {}, const QString& filterWert = {}) {
        return TestTasks::wait(tool.call(TableTool::Arguments{spalte, operation, filterSpalte, filterWert}.toJson()));
    }

    // Must stay declared before the tool: members are initialized in this order, and the tool is
    // built from this pointer. The test keeps its share to read what the tool wrote.
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
    TableTool tool{log};
};
}

TEST_F(TableToolTest, AnswersEveryOperationWithAndWithoutAFilter) {
    attach(example());
    struct Case {
        Op operation;
        QString all;
        QString filtered;  // Ort = ber
    };
    // The full column gives 12.5 + 7 + 1000 = 1019.5, and a third of that is 339.83; the filtered
    // one gives 19.5 and 9.75. Answers drop trailing zeros, but "Ganze Zeile" quotes the cells as
    // they were written. A row count names no column, and only minimum and maximum quote a row.
    const Case cases[] = {
        {Op::summe, QStringLiteral("Summe von Betrag: 1.019,5 (aus 3 Zahlen)"),
         QStringLiteral("Summe von Betrag (nur Zeilen mit Ort = ber): 19,5 (aus 2 Zahlen)")},
        {Op::durchschnitt, QStringLiteral("Durchschnitt von Betrag: 339,83 (aus 3 Zahlen)"),
         QStringLiteral("Durchschnitt von Betrag (nur Zeilen mit Ort = ber): 9,75 (aus 2 Zahlen)")},
        {Op::minimum, QStringLiteral("Minimum von Betrag: 7 (aus 3 Zahlen). Ganze Zeile: Datum: 2.3., Ort: Bern, Betrag: 7"),
         QStringLiteral("Minimum von Betrag (nur Zeilen mit Ort = ber): 7 (aus 2 Zahlen). Ganze Zeile: Datum: 2.3., "
                        "Ort: Bern, Betrag: 7")},
        {Op::maximum,
         QStringLiteral("Maximum von Betrag: 1.000 (aus 3 Zahlen). Ganze Zeile: Datum: 3.3., Ort: Hamburg, Betrag: 1.000,00"),
         QStringLiteral("Maximum von Betrag (nur Zeilen mit Ort = ber): 12,5 (aus 2 Zahlen). Ganze Zeile: Datum: 1.3., "
                        "Ort: Berlin, Betrag: 12,50 €")},
        {Op::anzahl, QStringLiteral("Anzahl Zeilen: 3"), QStringLiteral("Anzahl Zeilen (nur Zeilen mit Ort = ber): 2")},
        {Op::eindeutigeWerte, QStringLiteral("3 verschiedene Werte in Ort: Berlin, Bern, Hamburg"),
         QStringLiteral("2 verschiedene Werte in Ort (nur Zeilen mit Ort = ber): Berlin, Bern")},
    };
    for (const Case& c : cases) {
        // Distinct values are asked for with a lowercase "ort", yet the answer says "Ort": columns
        // are found regardless of case and named as in the header.
        const QString spalte = c.operation == Op::eindeutigeWerte ? QStringLiteral("ort") : QStringLiteral("Betrag");
        EXPECT_EQ(call(spalte, c.operation), c.all) << toString(c.operation).toStdString();
        EXPECT_EQ(call(spalte, c.operation, QStringLiteral("Ort"), QStringLiteral("ber")), c.filtered)
            << toString(c.operation).toStdString();
        // The filtered call ran last, so its answer is the newest entry, with the table's name in
        // front.
        EXPECT_EQ(log->entries().last(), QStringLiteral("Tabelle ausgaben.csv: ") + c.filtered);
    }
    // Six operations, each asked once without and once with the filter, leave one entry per
    // answer.
    EXPECT_EQ(log->count(), 12);
}

TEST_F(TableToolTest, TellsTheModelWhatIsMissingWithoutLogging) {
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::summe), QStringLiteral("Es ist keine Tabelle angehängt."));

    attach(example());
    // Counting rows needs no cell of the column, but an unknown column is refused all the same.
    EXPECT_EQ(call(QStringLiteral("Preis"), Op::anzahl),
              QStringLiteral("Spalte \u00BBPreis\u00AB gibt es nicht. Vorhandene Spalten: Datum, Ort, Betrag."));
    EXPECT_EQ(call(QStringLiteral("Ort"), Op::summe), QStringLiteral("In der Spalte Ort stehen keine Zahlen."));
    // A filter that keeps no row leaves no numbers either, so the answer is the one for a column
    // of text and doesn't mention the filter.
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::maximum, QStringLiteral("Ort"), QStringLiteral("München")),
              QStringLiteral("In der Spalte Betrag stehen keine Zahlen."));
    EXPECT_EQ(log->count(), 0);
}

TEST_F(TableToolTest, FiltersApplyOnlyWithBothTextsAndAKnownColumn) {
    CSVTable t = example();
    t.rows.append({QStringLiteral("4.3."), QStringLiteral("Überlingen"), QStringLiteral("1")});
    // With its single cell this row has neither "Ort" nor "Betrag". It still counts as a row
    // without a filter, hence 5, but no filter on "Ort" can match it.
    t.rows.append({QStringLiteral("5.3.")});  // too short for both columns
    attach(t);

    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::anzahl, QStringLiteral("Ort"), QString()), QStringLiteral("Anzahl Zeilen: 5"));
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::anzahl, QString(), QStringLiteral("ber")), QStringLiteral("Anzahl Zeilen: 5"));
    // A filter on an unknown column is dropped without an error, unlike an unknown column in the
    // question itself. The answer then lacks the "nur Zeilen mit" part, which is how a reader can
    // tell.
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::anzahl, QStringLiteral("Stadt"), QStringLiteral("ber")),
              QStringLiteral("Anzahl Zeilen: 5"));
    // The text may stand anywhere in the cell and in any case: "BER" finds Berlin, Bern and
    // Überlingen. The answer repeats the filter text as typed but the column as in the header.
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::anzahl, QStringLiteral("ort"), QStringLiteral("BER")),
              QStringLiteral("Anzahl Zeilen (nur Zeilen mit Ort = BER): 3"));
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::anzahl, QStringLiteral("Ort"), QStringLiteral("xyz")),
              QStringLiteral("Anzahl Zeilen (nur Zeilen mit Ort = xyz): 0"));
    // Counting and listing give a plain zero when nothing matches, where a sum or a maximum
    // reports missing numbers. The list after the colon is then empty.
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::eindeutigeWerte, QStringLiteral("Ort"), QStringLiteral("xyz")),
              QStringLiteral("0 verschiedene Werte in Betrag (nur Zeilen mit Ort = xyz): "));
}

TEST_F(TableToolTest, ReportsTheFirstRowOfATieAndRoundsToTwoDecimals) {
    // Point and comma both occur as decimal sign and as grouping, so each cell has to be told
    // apart: "1,234.50" and "1.234,50" are both 1234.5. The date is no number and is left out of
    // the count. The sum is 0.5 + 2469 = 2469.5 from 5 cells.
    attach({{QStringLiteral("Name"), QStringLiteral("Wert")},
            {{QStringLiteral("a"), QStringLiteral("0.1")},
             {QStringLiteral("b"), QStringLiteral("0,2")},
             {QStringLiteral("c"), QStringLiteral("0.2")},
             {QStringLiteral("d"), QStringLiteral("2024-01-05")},
             {QStringLiteral("e"), QStringLiteral("1,234.50")},
             {QStringLiteral("f"), QStringLiteral("1.234,50")}}});

    EXPECT_EQ(call(QStringLiteral("Wert"), Op::summe), QStringLiteral("Summe von Wert: 2.469,5 (aus 5 Zahlen)"));
    // Rows e and f tie at 1234.5; the earlier one is quoted, in its own notation.
    EXPECT_EQ(call(QStringLiteral("Wert"), Op::maximum),
              QStringLiteral("Maximum von Wert: 1.234,5 (aus 5 Zahlen). Ganze Zeile: Name: e, Wert: 1,234.50"));
    EXPECT_EQ(call(QStringLiteral("Wert"), Op::summe, QStringLiteral("Name"), QStringLiteral("a")),
              QStringLiteral("Summe von Wert (nur Zeilen mit Name = a): 0,1 (aus 1 Zahlen)"));

    // The zero counts as a number: 0.5 is divided by 4, not by 3, which lands exactly on the half
    // that the rounding has to decide.
    attach({{QStringLiteral("Name"), QStringLiteral("Wert")},
            {{QStringLiteral("a"), QStringLiteral("0.1")}, {QStringLiteral("b"), QStringLiteral("0.2")},
             {QStringLiteral("c"), QStringLiteral("0,2")}, {QStringLiteral("d"), QStringLiteral("0")}}});
    // 0.125 rounds half to even.
    EXPECT_EQ(call(QStringLiteral("Wert"), Op::durchschnitt), QStringLiteral("Durchschnitt von Wert: 0,12 (aus 4 Zahlen)"));
    EXPECT_EQ(call(QStringLiteral("Wert"), Op::maximum),
              QStringLiteral("Maximum von Wert: 0,2 (aus 4 Zahlen). Ganze Zeile: Name: b, Wert: 0.2"));
}

// mtcars' weights: "5.424" beside "2.62" is five and a bit, also in a row a filter keeps
// alone; a debit in parentheses or with the minus behind is negative.
TEST_F(TableToolTest, ReadsAColumnInItsOwnNotationWhateverTheFilterKeeps) {
    attach({{QStringLiteral("model"), QStringLiteral("wt"), QStringLiteral("Betrag")},
            {{QStringLiteral("Mazda RX4"), QStringLiteral("2.62"), QStringLiteral("(12,50)")},
             {QStringLiteral("Datsun 710"), QStringLiteral("2.32"), QStringLiteral("20,00")},
             {QStringLiteral("Valiant"), QStringLiteral("3.215"), QStringLiteral("7,50-")},
             {QStringLiteral("Lincoln Continental"), QStringLiteral("5.424"), QStringLiteral("03/2025")}}});

    // The weights add up to 13.579, and a quarter of that is 3.39. Had "3.215" and "5.424" been
    // read as thousands, the average would be above 2000.
    EXPECT_EQ(call(QStringLiteral("wt"), Op::durchschnitt), QStringLiteral("Durchschnitt von wt: 3,39 (aus 4 Zahlen)"));
    // Only "5.424" is left after the filter, and alone it could also mean 5424. The notation
    // therefore has to come from the whole column, before rows are dropped.
    EXPECT_EQ(call(QStringLiteral("wt"), Op::summe, QStringLiteral("model"), QStringLiteral("lincoln")),
              QStringLiteral("Summe von wt (nur Zeilen mit model = lincoln): 5,42 (aus 1 Zahlen)"));
    EXPECT_EQ(call(QStringLiteral("wt"), Op::maximum),
              QStringLiteral("Maximum von wt: 5,42 (aus 4 Zahlen). Ganze Zeile: model: Lincoln Continental, wt: 5.424, "
                             "Betrag: 03/2025"));
    // -12.5 + 20 - 7.5 = 0, while "03/2025" is skipped. A zero from three numbers is an answer of
    // its own, not the one for a column without numbers.
    EXPECT_EQ(call(QStringLiteral("Betrag"), Op::summe), QStringLiteral("Summe von Betrag: 0 (aus 3 Zahlen)"));
}

TEST_F(TableToolTest, ListsAtMostThirtyDistinctValuesSortedByCharacterCode) {
    // 30 is the last count listed in full, 31 the first that is cut.
    for (const int count : {30, 31}) {
        CSVTable t{{QStringLiteral("Nr"), QStringLiteral("Code")}, {}};
        // Rows go in from the highest code down, so an answer that begins with k00 shows that the
        // tool sorted them.
        for (int value = count - 1; value >= 0; --value)
            t.rows.append({QString::number(value), QStringLiteral("k%1").arg(value, 2, 10, QLatin1Char('0'))});
        // A second k00 must not raise the number of distinct values.
        t.rows.append({QString(), QStringLiteral("k00")});
        attach(t);
        const QString answer = call(QStringLiteral("Code"), Op::eindeutigeWerte);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("%1 verschiedene Werte in Code: k00, k01, ").arg(count)));
        // The count in front stays at the full 31 even when the list is cut; just the ellipsis
        // tells that k30 is left out.
        EXPECT_EQ(answer.endsWith(QStringLiteral(" \u2026")), count == 31) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("k29"))) << answer.toStdString();
        EXPECT_FALSE(answer.contains(QStringLiteral("k30"))) << answer.toStdString();
    }

    // An empty cell is a value too and sorts first, hence the comma right after the colon. "B" and
    // "b" stay apart, and by character code they come as 66, 98 and then "Ä" with 196.
    attach({{QStringLiteral("A"), QStringLiteral("B")},
            {{QStringLiteral("b")}, {QStringLiteral("B")}, {QString()}, {QStringLiteral("Ä")}, {QStringLiteral("b")}}});
    EXPECT_EQ(call(QStringLiteral("A"), Op::eindeutigeWerte), QStringLiteral("4 verschiedene Werte in A: , B, b, Ä"));
}

TEST_F(TableToolTest, OffersItsSchemaAndRefusesArgumentsOutsideIt) {
    EXPECT_EQ(tool.name(), QStringLiteral("tabelle"));
    EXPECT_TRUE(tool.description().startsWith(QStringLiteral("Rechnet exakt mit der angehängten Tabelle")));
    // The empty filter texts are still written as fields; the schema requires them, as the case
    // with the removed field shows.
    const QJsonObject valid = TableTool::Arguments{QStringLiteral("Betrag"), Op::eindeutigeWerte, {}, {}}.toJson();
    EXPECT_EQ(JsonSchemaCheck::firstViolation(valid, tool.parameters()), std::nullopt);

    QJsonObject unknownOperation = valid;
    unknownOperation[QStringLiteral("operation")] = QStringLiteral("median");
    QJsonObject missingField = valid;
    missingField.remove(QStringLiteral("filterWert"));
    // The schema and the tool's decoding have to agree: what violates the one must also fail in
    // the other.
    for (const QJsonObject& invalid : {unknownOperation, missingField}) {
        EXPECT_NE(JsonSchemaCheck::firstViolation(invalid, tool.parameters()), std::nullopt);
        try {
            TestTasks::wait(tool.call(invalid));
            // Reached only if the call returns; without it a tool that accepts the arguments would
            // pass unnoticed.
            ADD_FAILURE() << "no decoding failure";
        } catch (const GenerationError& error) {
            EXPECT_EQ(error.kind(), GenerationError::Kind::decodingFailure);
        }
    }
}
