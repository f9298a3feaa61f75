#pragma once

#include <QString>

// Quotation marks as users type them: curly pairs of three languages, and straight quotes that
// must be told apart from apostrophes.
namespace QuoteMarks {
bool isWordChar(QChar c);
// The closing marks an opening mark takes; empty for a character that opens no quote.
QString closersOf(QChar opener);
// Whether the mark at i opens, or closes, a quote rather than standing inside a word.
bool opensAt(const QString& text, qsizetype i);
bool closesAt(const QString& text, qsizetype i);
}
