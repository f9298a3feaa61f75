/*
 * Turns one question about a column of the attached table into a German sentence for the model.
 * call() checks the JSON arguments, fetches the current table from the shared store and hands the
 * static answer() to a worker. answer() resolves the column, lets the optional filter select rows
 * and branches to a row count, a list of distinct values or a calculation. Rows pass between the
 * helpers as indexes into the table, so filter, number reading and the printed row speak of the
 * same row. After the await, only results marked as logged go to the research log.
 */
#include "documents/TableTool.h"

#include "documents/ColumnNumbers.h"
#include "documents/GermanNumbers.h"
#include "documents/TableStore.h"
#include "engine/ResearchLog.h"
#include "platform/lm/GenerationError.h"
#include "platform/process/Workers.h"
#include "platform/text/TextFold.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <algorithm>
#include <numeric>

namespace {
constexpr qsizetype maxListedValues = 30;

QJsonObject textProperty(const QString& guide) {
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("description"), guide}};
}

// The kept rows by their index in the table.
struct Selection {
    QList<qsizetype> rows;
    QString filterNote;
};

// Both filter fields must be filled before a filter column is looked up. Whenever none results,
// all rows are kept and the note stays empty.
Selection selectedRows(const CSVTable& table, const TableTool::Arguments& arguments) {
    const std::optional<qsizetype> filter =
        arguments.filterSpalte.isEmpty() || arguments.filterWert.isEmpty() ? std::nullopt
                                                                          : table.column(arguments.filterSpalte);
    Selection selection;
    if (!filter) {
        selection.rows.resize(table.rows.size());
        // Fills the list with 0, 1, 2 and so on, so later steps need not know whether a filter was
        // set.
        std::iota(selection.rows.begin(), selection.rows.end(), 0);
        return selection;
    }
    // Both sides are folded, and the cell need only contain the wanted text: "nord" keeps a row
    // with "Nordost".
    const QString wanted = TextFold::lower(arguments.filterWert);
    for (qsizetype index = 0; index < table.rows.size(); ++index) {
        const QStringList& row = table.rows.at(index);
        // A row can be shorter than the header. The length check comes first because at() must not
        // be called past the end; such a row is left out.
        if (*filter < row.size() && TextFold::lower(row.at(*filter)).contains(wanted))
            selection.rows.append(index);
    }
    selection.filterNote =
        QStringLiteral(" (nur Zeilen mit %1 = %2)").arg(table.header.at(*filter), arguments.filterWert);
    return selection;
}

// Rows too short to reach the column add nothing, so the result can be shorter than the selection.
QStringList valuesAt(const CSVTable& table, const Selection& selection, qsizetype column) {
    QStringList values;
    for (const qsizetype index : selection.rows) {
        const QStringList& row = table.rows.at(index);
        if (column < row.size())
            values.append(row.at(column));
    }
    return values;
}

QString distinctValues(const QStringList& values, const QString& heading) {
    QStringList distinct = values;
    // std::unique drops only neighbouring duplicates, so the sort must come first: b, a, b becomes
    // a, b, b and then a, b. Case counts, so "Ost" and "ost" stay two values.
    distinct.sort(Qt::CaseSensitive);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The number covers all distinct values, though the list stops at the limit: 45 values print
    // the count 45, thirty values and an ellipsis.
    QString text = QStringLiteral("%1 verschiedene Werte in %2: ")
                       .arg(QString::number(distinct.size()), heading) +
                   distinct.mid(0, maxListedValues).join(QStringLiteral(", "));
    if (distinct.size() > maxListedValues)
        text += QStringLiteral(" \u2026");
    return text;
}

// "Header: cell" for every position the header and the row both have.
QString wholeRow(const QStringList& header, const QStringList& row) {
    QStringList pairs;
    for (qsizetype index = 0; index < std::min(header.size(), row.size()); ++index)
        pairs.append(header.at(index) + QStringLiteral(": ") + row.at(index));
    return pairs.join(QStringLiteral(", "));
}

// Comparing doubles with == works here because a minimum or maximum is one of these very numbers,
// not a calculated one. Rows without a number compare unequal, and on a tie the first selected row
// wins.
QString rowHolding(const CSVTable& table, const Selection& selection, const ColumnNumbers& numbers, double value) {
    for (const qsizetype index : selection.rows) {
        if (numbers.at(index) == value)
            return wholeRow(table.header, table.rows.at(index));
    }
    return {};
}

// The list must not be empty: the extremes dereference an iterator and the average divides by the
// size. The start value 0.0 makes the addition run in double; an integer 0 would cut off decimals
// at each step.
double computed(TabellenOperation operation, const QList<double>& numbers) {
    switch (operation) {
    case TabellenOperation::minimum:
        return *std::min_element(numbers.begin(), numbers.end());
    case TabellenOperation::maximum:
        return *std::max_element(numbers.begin(), numbers.end());
    case TabellenOperation::durchschnitt:
        return std::accumulate(numbers.begin(), numbers.end(), 0.0) / double(numbers.size());
    default:
        return std::accumulate(numbers.begin(), numbers.end(), 0.0);
    }
}

TableTool::Answer calculation(const CSVTable& table, const TableTool::Arguments& arguments, qsizetype column,
                              const Selection& selection) {
    const QString& heading = table.header.at(column);
    const ColumnNumbers read(table.rows, column, table.decimalSeparator);
    QList<double> numbers;
    // Cells without a number are skipped, not taken as zero. Cells with 10, no number and 20 give
    // an average of 15 from two numbers, and the sentence names that two.
    for (const qsizetype index : selection.rows) {
        if (const std::optional<double> number = read.at(index))
            numbers.append(*number);
    }
    // Keeps the empty list away from computed().
    if (numbers.isEmpty())
        return {QStringLiteral("In der Spalte %1 stehen keine Zahlen.").arg(heading), false};
    const double value = computed(arguments.operation, numbers);
    // All parts go into a single arg() call, so a heading that itself contains something like "%3"
    // is not filled in again.
    QString text = QStringLiteral("%1 von %2%3: %4 (aus %5 Zahlen)")
                       .arg(label(arguments.operation), heading, selection.filterNote,
                            GermanNumbers::upToTwoDecimals(value), QString::number(numbers.size()));
    // Only an extreme belongs to one row. The search uses the unrounded value, while the sentence
    // shows at most two decimals.
    if (arguments.operation == TabellenOperation::minimum || arguments.operation == TabellenOperation::maximum)
        text += QStringLiteral(". Ganze Zeile: ") + rowHolding(table, selection, read, value);
    return {text, true};
}

}

std::optional<TableTool::Arguments> TableTool::Arguments::fromJson(const QJsonObject& json) {
    const QStringList fields{QStringLiteral("spalte"), QStringLiteral("operation"), QStringLiteral("filterSpalte"),
                             QStringLiteral("filterWert")};
    // A missing key, a null and a number all fail isString(). Empty strings pass, which is how a
    // call without a filter is expressed.
    for (const QString& field : fields) {
        if (!json.value(field).isString())
            return std::nullopt;
    }
    const std::optional<TabellenOperation> operation =
        tabellenOperationFromString(json.value(QStringLiteral("operation")).toString());
    if (!operation)
        return std::nullopt;
    return Arguments{json.value(QStringLiteral("spalte")).toString(), *operation,
                     json.value(QStringLiteral("filterSpalte")).toString(),
                     json.value(QStringLiteral("filterWert")).toString()};
}

// Writes the same four keys that fromJson() demands and parameters() declares, so a renamed key
// has to change in all three places.
QJsonObject TableTool::Arguments::toJson() const {
    return {{QStringLiteral("spalte"), spalte},
            {QStringLiteral("operation"), toString(operation)},
            {QStringLiteral("filterSpalte"), filterSpalte},
            {QStringLiteral("filterWert"), filterWert}};
}

TableTool::TableTool(std::shared_ptr<ResearchLog> log) : m_log(std::move(log)) {}

QString TableTool::name() const {
    return QStringLiteral("tabelle");
}

QString TableTool::description() const {
    return QStringLiteral(
        "Rechnet exakt mit der angehängten Tabelle: Summe, Durchschnitt, Minimum, Maximum, Anzahl oder "
        "eindeutige Werte einer Spalte, optional nur für Zeilen, in denen eine andere Spalte einen bestimmten "
        "Wert hat. Immer verwenden, wenn mit Tabellenwerten gerechnet oder gezählt wird.");
}

// The allowed operations come from tabellenOperationNames(), so the schema follows that list
// without an edit here.
QJsonObject TableTool::parameters() const {
    const QJsonObject properties{
        {QStringLiteral("spalte"), textProperty(QStringLiteral("Name der Spalte, mit der gerechnet wird"))},
        {QStringLiteral("operation"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("enum"), QJsonArray::fromStringList(tabellenOperationNames())}}},
        {QStringLiteral("filterSpalte"),
         textProperty(QStringLiteral("Spalte für einen Filter, leer lassen für alle Zeilen"))},
        {QStringLiteral("filterWert"),
         textProperty(QStringLiteral("Wert, den die Filterspalte haben muss, leer lassen für alle Zeilen"))},
    };
    // The filter fields are required as well; they are optional only in that they may be empty,
    // which matches the check in fromJson().
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"),
             QJsonArray{QStringLiteral("spalte"), QStringLiteral("operation"), QStringLiteral("filterSpalte"),
                        QStringLiteral("filterWert")}},
            {QStringLiteral("additionalProperties"), false}};
}

QCoro::Task<QString> TableTool::call(QJsonObject json) {
    // Arguments are checked before the table, so malformed ones throw even when no table is
    // attached.
    const std::optional<Arguments> arguments = Arguments::fromJson(json);
    if (!arguments)
        throw GenerationError(GenerationError::Kind::decodingFailure,
                              QStringLiteral("arguments of tabelle do not fit its schema"));
    // Table and name are copied before the coroutine suspends, so the log line names the table as
    // it was when the computation began.
    const std::optional<CSVTable> table = TableStore::shared().current();
    const QString tableName = TableStore::shared().name();
    if (!table)
        co_return QStringLiteral("Es ist keine Tabelle angehängt.");
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<Answer> computing = Workers::run(answer, *table, *arguments);
    // Execution may suspend here and m_log is used afterwards, so the tool must outlive the
    // running task.
    const Answer result = co_await computing;
    if (result.logged)
        m_log->add(QStringLiteral("Tabelle ") + tableName + QStringLiteral(": ") + result.text);
    co_return result.text;
}

TableTool::Answer TableTool::answer(const CSVTable& table, const Arguments& arguments) {
    // The column is resolved first for all operations, even the row count, which does not use it.
    // The refusal lists the existing headings, so a next call can pick one.
    const std::optional<qsizetype> column = table.column(arguments.spalte);
    if (!column)
        return {QStringLiteral("Spalte \u00BB%1\u00AB gibt es nicht. Vorhandene Spalten: %2.")
                    .arg(arguments.spalte, table.header.join(QStringLiteral(", "))),
                false};
    const Selection selection = selectedRows(table, arguments);
    // The row count includes rows whose cell is blank or absent, so it can exceed the number of
    // values a sum of the same column reports.
    switch (arguments.operation) {
    case TabellenOperation::anzahl:
        return {QStringLiteral("Anzahl Zeilen%1: %2").arg(selection.filterNote, QString::number(selection.rows.size())),
                true};
    case TabellenOperation::eindeutigeWerte:
        return {distinctValues(valuesAt(table, selection, *column), table.header.at(*column) + selection.filterNote),
                true};
    default:
        return calculation(table, arguments, *column, selection);
    }
}
