#pragma once

#include <QList>
#include <QString>
#include <utility>

// Runs of characters that show nothing of their own: format characters (zero-width joiners,
// bidi marks) and combining marks. A few carry meaning (an emoji sequence, an accent); a long
// run is padding, and reading it word by word costs seconds: "Erinnere mich morgen an Milch"
// with half a million joiners, a single character with a million marks.
namespace InvisibleRuns {
// Runs longer than this are padding.
inline constexpr qsizetype longestMeant = 32;
// Where the padding runs stand: start and length, in order.
QList<std::pair<qsizetype, qsizetype>> padding(const QString& text);
// The text without its padding runs.
QString withoutPadding(const QString& text);
// The text without format characters and replacement characters: a soft hyphen, a zero-width
// space or a word joiner copied from a web page or a PDF, or a broken byte sequence, splits a
// word ("nicht\u00AD", "n\uFFFDicht") for every pattern.
QString withoutFormatCharacters(const QString& text);
}
