#pragma once

#include <QString>
#include <vector>

// The words a text must hold for a pattern to match anywhere in it, read from the pattern's
// own text. ICU takes far longer to compile a pattern than to search a message with it, and
// most patterns are tried on messages without their words: a search over such a text ends
// before the pattern is ever compiled. What cannot be read with certainty requires nothing,
// so a text that may match is never turned away.
class RegexLiterals {
public:
    // A word as the text is compared: case-folded, digits written as 0 and white space as a
    // space. One read right after "\b" that begins with a letter or digit must begin a word.
    struct Word {
        QString text;
        bool startsWord = false;
        bool operator==(const Word&) const = default;
    };
    using Clause = std::vector<Word>;

    // `options` are Regex's options.
    RegexLiterals(const QString& pattern, unsigned options);

    // False only when the pattern cannot match anywhere in `text`.
    bool mayMatch(const QString& text) const;

    // At least one word of every clause occurs in a text the pattern matches.
    const std::vector<Clause>& clauses() const { return m_clauses; }

private:
    std::vector<Clause> m_clauses;
    qsizetype m_words = 0;
};
