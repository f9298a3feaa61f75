#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The words of a Hunspell dictionary (a .dic word list beside its .aff affix file), as far as the
// message reader needs them: whether a word is listed in lower case, and whether a capitalised
// entry stands alone or joins compounds. In German and Swedish, common nouns and places join
// compounds ("Zahnarzttermin", "Berlinresan"); given names stand alone.
class HunspellDictionary {
public:
    // Reads `<base>.dic` and `<base>.aff`; a missing or unreadable file leaves the dictionary empty.
    explicit HunspellDictionary(const QString& base);

    bool isEmpty() const;

    // `word` is an entry written in lower case ("genau", "anders").
    bool listsLowercase(const QString& word) const;
    // `word` is a capitalised entry that joins no compound ("Jürgen", "Maja").
    bool listsStandalone(const QString& word) const;
    // `word` is a capitalised entry that may join compounds ("Moment", "Malmö").
    bool listsCompounding(const QString& word) const;

private:
    void readAffixes(const QString& path);
    void readWords(const QString& path);

    QSet<QChar> compoundFlags_;
    QSet<QString> lowercase_;
    QHash<QString, bool> capitalised_;  // word → joins compounds
};
