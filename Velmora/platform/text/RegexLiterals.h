#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The words a text must hold for a pattern to match anywhere in it, read from the pattern's
// own text. ICU takes far longer to compile a pattern than to search a message with it, and
// most patterns are tried on messages without their words: a search over such a text ends
// before the pattern is ever compiled. What cannot be read with certainty requires nothing,
// so a text that may match is never turned away.
class RegexLiterals {
public:
    // `options` are Regex's options.
    RegexLiterals(const QString& pattern, unsigned options);

    // False only when the pattern cannot match anywhere in `text`.
    bool mayMatch(const QString& text) const;

    // At least one word of every clause occurs in a text the pattern matches, as the text is
    // compared: case-folded, digits written as 0 and white space as a space.
    const std::vector<QStringList>& clauses() const { return m_clauses; }

private:
    std::vector<QStringList> m_clauses;
    qsizetype m_words = 0;
};
