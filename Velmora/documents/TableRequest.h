#pragma once

#include "documents/CSVTable.h"

#include <QString>
#include <optional>

// What a message asks of an attached table, read from its words: to sort, group, filter or
// export it, by which column, which rows, which way round.
namespace TableRequest {
// The message sorts, groups, filters or exports the attached table ("Sortiere die Tabelle
// nach Betrag", "Sort the table by amount", "Exportiere die Tabelle als CSV", "Make a PDF of
// the table sorted by amount"); a question how to do it ("Wie sortiere ich …?"), a question
// about the table ("Ist die Tabelle nach Datum sortiert?"), what the user did ("Hab sie
// schon sortiert") or a text about the table (a summary as PDF) does not.
bool asksOfTable(const QString& text);
// The same, and with the table at hand also a request without a word of tables: rows it
// holds ("Zeig mir nur Tanken", "Only March", "Ohne Gehalt"), or sums per a column it has
// ("Total per category").
bool asksOfTable(const QString& text, const CSVTable& table);
// The message asks for sums, counts or averages, or for groups: "Summe pro Kategorie",
// "average by species", "Gesamtgewicht pro Insel", "gruppiert nach Ort".
bool asksForTotals(const QString& text);
// Of those, the message asks for averages and no sum: "Average tip per day", "Durchschnitt
// von Gewicht pro Insel", "genomsnittlig dricks per dag".
bool asksForAverage(const QString& text);
// Of those, the message asks for numbers of rows and no sum or average: "Anzahl pro Tag",
// "count per continent", "antal per dag".
bool asksForCount(const QString& text);
// The message has a word of sorting: "sortiere", "sorted", "sortera", "absteigend".
bool asksToSort(const QString& text);
// The message asks for the table as a Word file.
bool asksForWord(const QString& text);
// The column one word of a request names by whole words: the whole header first, then one
// of its words, inflected or in a compound, translated or one letter off; never a header
// that stands inside the word ("sortiert" is not Ort) or a word inside a header.
std::optional<qsizetype> columnNamedBy(const QString& word, const CSVTable& table);
// The column whose whole name a text begins with, as written or word for word ("last_name,
// descending", "Betrag brutto", "Petal.Length"); the longest name where several fit.
std::optional<qsizetype> columnWrittenOut(const QString& text, const CSVTable& table);
// The largest, the newest first: "absteigend", "größter zuerst", "newest first", "störst
// först", "vom größten zum kleinsten", "high to low", "von Z bis A", "in umgekehrter Reihenfolge".
bool isDescending(const QString& lowered);

// The rows a message keeps ("nur mit Regen", "only Food", "bara Bonn", "Only smokers",
// "rows where day is Sat", "Nur Februar") or leaves out ("ohne Gehalt", "alles außer
// Miete", "except rent", "utom hyra"): for a value, the rows whose cell in the column that
// holds it most often holds it as a whole word; for a month, the rows dated in it; for a
// yes-or-no column, the rows that say yes.
struct Filter {
    QString value;               // as the message gives it
    CSVTable table;              // the kept rows
    bool excludes = false;       // the rows of the value are left out
    bool found = true;           // no cell, date or column answers to the value: no rows kept
};
std::optional<Filter> filtered(const QString& request, const CSVTable& table);
}
