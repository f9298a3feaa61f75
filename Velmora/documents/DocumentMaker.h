#pragma once

#include "documents/CSVTable.h"
#include "documents/ExportFormat.h"
#include "documents/GeneratedFile.h"
#include "documents/TableData.h"
#include "engine/Lang.h"
#include "platform/lm/LanguageModelSession.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Letters, documents and tables the user asks for in plain words, delivered as files.
namespace DocumentMaker {
struct Request {
    enum class Kind { document, table };
    Kind kind = Kind::document;
    ExportFormat format = ExportFormat::pdf;  // of a document

    static Request document(ExportFormat format) { return {Kind::document, format}; }
    // A table comes as CSV and PDF, and as a Word file before them when `format` asks for one.
    static Request table(ExportFormat format = ExportFormat::csv) { return {Kind::table, format}; }
    bool operator==(const Request&) const = default;
};

struct Result {
    QString preview;  // Markdown shown as the answer
    QList<GeneratedFile> files;
    std::optional<TableData> table;
    QString log;  // the answer's one chip, "Erstellt…" or "Tabelle aus Datei berechnet: …"

    bool operator==(const Result&) const = default;
};

// The words a request is judged by: those before the first colon, else the first 160
// characters.
QString commandPart(const QString& text);
std::optional<Request> detect(const QString& text);
// The request points at the previous answer as its material.
bool refersToPrevious(const QString& text);

bool isLetter(const QString& text);
// The text after the first colon when the user supplied the finished text: at least 40
// characters after a marker such as "folgenden Inhalt", else more than 400.
std::optional<QString> verbatimContent(const QString& text);
// The name to sign with: the drafted one when it is plausible, else the name the memory
// states, else the language's placeholder.
QString senderName(const QString& drafted, const QString& context, Lang lang);
// A fresh session on the permissive model with the writing instructions in `lang`.
std::unique_ptr<LanguageModelSession> relaxedSession(Lang lang);
QString instructions(Lang lang);

// The column to group an attached table by: the one a grouping word names ("pro Kategorie",
// "by Category"; "sortiert nach Betrag" sorts), else the first that looks like categories.
std::optional<qsizetype> groupColumn(const QString& request, const CSVTable& table);
// The column to sum, other than `group`: of the columns that read as numbers and are no
// running balance, the one the request names ("Summe von Soll", "sum of Debit"), else one
// whose header names an amount, then one whose cells carry decimals, then one whose cells
// hold no words beside the number, the rightmost among equals.
std::optional<qsizetype> numberColumn(const QString& request, const CSVTable& table, qsizetype group);
// The table of sums per group the request asks for of an attached table, computed without
// the model; nothing when the request names no grouping or the table has no column to sum.
std::optional<TableData> groupedTable(const QString& request, const std::optional<CSVTable>& table, Lang lang);
// All rows of an attached table in the order of the column a sorting phrase names
// ("sortiert nach Betrag", "sorted by Amount, descending"), computed without the model;
// nothing when the request names no column to sort by.
std::optional<TableData> sortedTable(const QString& request, const std::optional<CSVTable>& table, Lang lang);
// The table a request makes of an attached table from all its rows: the rows it keeps
// ("nur Bonn"), grouped with their sums or sorted as it says, or the whole table when it
// asks for it as a file; nothing when it asks none of these.
std::optional<TableData> tableOfFile(const QString& request, const std::optional<CSVTable>& table, Lang lang);
// What a request asks of an attached table that the table cannot give, said in `lang`: a
// column it lacks ("sortiert nach Farbe", "Summe von Gewicht pro Art") or rows no cell
// answers to ("nur Paris"); nothing when it can be made.
std::optional<QString> tableRefusal(const QString& request, const std::optional<CSVTable>& table, Lang lang);
// A finished table with its CSV and PDF files, and a Word file first when `asked` is Word.
Result tableResult(const TableData& table, const QString& log, ExportFormat asked = ExportFormat::csv);

// Writes what was asked for and renders its files. A draft the guardrails refuse is asked
// once more of the permissive model; model errors are thrown (GenerationError). A letter
// is dated `today`.
QCoro::Task<Result> handle(Request request, QString prompt, std::optional<QString> source,
                           std::optional<CSVTable> table, QString context, Lang lang,
                           QDate today = QDate::currentDate());
}
