#pragma once

#include "documents/CSVTable.h"

#include <QString>
#include <optional>

// What a message asks of an attached table, read from its words: to sort, group, filter or
// export it, by which column, which rows, which way round.
namespace TableRequest {
// The message sorts, groups, filters or exports the attached table ("Sortiere die Tabelle
// nach Betrag", "Sort the table by amount", "Exportiere die Tabelle als CSV", "Make a PDF of
// the table sorted by amount"); a question how to do it ("Wie sortiere ich …?") or a text
// about the table (a summary as PDF) does not.
bool asksOfTable(const QString& text);
// The column one word of a request names by whole words: the whole header first, then one
// of its words, inflected or in a compound, translated or one letter off; never a header
// that stands inside the word ("sortiert" is not Ort) or a word inside a header.
std::optional<qsizetype> columnNamedBy(const QString& word, const CSVTable& table);
// The largest, the newest first: "absteigend", "größter zuerst", "newest first", "störst först".
bool isDescending(const QString& lowered);

// The rows a message keeps ("nur mit Regen", "only Food", "bara Bonn"): those whose cell in
// the column that holds the named value most often holds it as a whole word.
struct Filter {
    QString value;               // as the message gives it
    CSVTable table;              // the kept rows
};
std::optional<Filter> filtered(const QString& request, const CSVTable& table);
}
