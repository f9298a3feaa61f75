#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a table's column header says of its column, in German, English and Swedish.
namespace ColumnHeader {
// Money or another quantity to add up: an amount word alone or as a compound's last part
// ("Buchungsbetrag", "Gesamtpreis"), never as its first ("Kostenstelle", "Preisgruppe"),
// and not beside a count ("Total Pages").
bool namesAnAmount(const QString& header);
// A running balance (Saldo, Kontostand, Balance): a sum of it means nothing.
bool isBalance(const QString& header);
// A check digit or checksum (Prüfsumme) is a code, whatever its name ends in.
bool isChecksum(const QString& header);
// The lower-cased words of a request, umlauts and accents folded.
QStringList wordsOf(const QString& text);
// Where the request words name this header, at or after word `from`: each of its words
// (not the unit in brackets) as written, in the plural or inside a compound
// ("Investitionen" for Investition, "Nettobeträge" for Betrag netto), in German, English or
// Swedish ("fees" for Gebühr), or one letter off ("Gebür"). Nothing when one of its words
// is not named.
std::optional<qsizetype> namedAt(const QString& header, const QStringList& requestWords, qsizetype from = 0);
// The same where one of its words is named ("netto" for Betrag netto).
std::optional<qsizetype> partlyNamedAt(const QString& header, const QStringList& requestWords, qsizetype from = 0);
// How well one word of a request names this header, by whole words, never inside one
// ("sortiert" is not Ort, "the" is not Weather): 4 the whole header, 3 one of its words,
// 2 inflected or in a compound, 1 translated or one letter off, 0 not at all.
int namingOf(const QString& header, const QString& word);
// Whether a word is one that names columns in tables (Betrag, fee, vikt).
bool isColumnName(const QString& word);
}
