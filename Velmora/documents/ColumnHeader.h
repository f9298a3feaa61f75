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
// Where the request words name this header, at or after word `from`: each of its words as
// written, in the plural or inside a compound ("Investitionen" for Investition,
// "Gesamtbetrag" for Betrag). Nothing when one of its words is not named.
std::optional<qsizetype> namedAt(const QString& header, const QStringList& requestWords, qsizetype from = 0);
}
