#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One match of a Regex: offsets are in UTF-16 code units of the searched QString.
struct RegexMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    QStringList groups;        // index 0 is the whole match; unmatched groups are null strings
    QStringList groupNames;    // name of each group, empty where unnamed (same size as groups)

    QString text() const { return groups.value(0); }
    QString group(int index) const { return groups.value(index); }
    QString group(const QString& name) const;
    bool operator==(const RegexMatch&) const = default;
};

// A regular expression in ICU syntax (the patterns of the assistant's rules are written in it).
class Regex {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        DotMatchesLineSeparators = 1u << 1,
        AnchorsMatchLines = 1u << 2,
        AllowCommentsAndWhitespace = 1u << 3,
        IgnoreMetacharacters = 1u << 4,
        UseUnicodeWordBoundaries = 1u << 5,
    };

    explicit Regex(const QString& pattern, unsigned options = None);
    ~Regex();
    Regex(const Regex&);
    Regex& operator=(const Regex&);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isValid() const;
    QString errorMessage() const;
    QString pattern() const;

    bool matches(const QString& text) const;                    // a match anywhere
    bool matchesWhole(const QString& text) const;               // the whole text matches
    std::optional<RegexMatch> firstMatch(const QString& text, qsizetype from = 0) const;
    std::vector<RegexMatch> allMatches(const QString& text) const;
    // ICU replacement syntax: $1, ${name}, \$ for a literal dollar.
    QString replaceAll(const QString& text, const QString& replacement) const;
    QString replaceFirst(const QString& text, const QString& replacement) const;
    QStringList split(const QString& text) const;

    static QString escape(const QString& literal);

private:
    // False when no match is possible in `text`; decided without compiling the pattern.
    bool mayMatch(const QString& text) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};
