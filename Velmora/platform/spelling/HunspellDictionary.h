#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <optional>

// The words of a Hunspell dictionary (a .dic word list beside its .aff affix file), as far as the
// message reader needs them: whether a word is listed in lower case, and whether a capitalised
// entry stands alone or joins compounds. In German and Swedish, common nouns and places join
// compounds ("Zahnarzttermin", "Berlinresan"); given names stand alone.
class HunspellDictionary {
public:
    // Reads `<base>.aff` and maps `<base>.dic`; a missing or unreadable file leaves the dictionary empty.
    explicit HunspellDictionary(const QString& base);
    HunspellDictionary(const HunspellDictionary&) = delete;
    HunspellDictionary& operator=(const HunspellDictionary&) = delete;

    bool isEmpty() const;

    // `word` is an entry written in lower case ("genau", "anders").
    bool listsLowercase(const QString& word) const;
    // `word` is a capitalised entry that joins no compound ("Jürgen", "Maja").
    bool listsStandalone(const QString& word) const;
    // `word` is a capitalised entry that may join compounds ("Moment", "Malmö").
    bool listsCompounding(const QString& word) const;

private:
    enum class Found { none, standalone, compounding };
    Found entry(const QString& word) const;
    void readAffixes(const QString& path);

    QSet<QChar> compoundFlags_;
    std::optional<QStringConverter::Encoding> encoding_ = QStringConverter::Utf8;  // the .aff's SET
    QFile words_;
    // The word list is searched where it lies, not read into memory: a message asks about a word
    // or two, and the lists are megabytes long.
    QByteArrayView mapped_;
};
