/*
 * Tells a given name by elimination: a compounding entry in either dictionary or a lower-case
 * German one rejects the word before a standalone entry in either can accept it.
 */
#include "engine/GivenNames.h"

#include "platform/spelling/HunspellDictionary.h"

using namespace Qt::Literals::StringLiterals;

namespace GivenNames {

namespace {

struct Dictionaries {
    HunspellDictionary german{u"/usr/share/hunspell/de_DE"_s};
    HunspellDictionary swedish{u"/usr/share/hunspell/sv_SE"_s};
};

// Read on first use: most messages never ask.
const Dictionaries& dictionaries() {
    static const Dictionaries read;
    return read;
}

}

bool isGivenName(const QString& word) {
    // A single letter or an uncapitalised word is turned away here, before the dictionaries have
    // to be read from disk.
    if (word.size() < 2 || !word.front().isUpper())
        return false;
    const Dictionaries& read = dictionaries();
    if (read.german.listsCompounding(word) || read.swedish.listsCompounding(word) ||
        read.german.listsLowercase(word))
        return false;
    return read.german.listsStandalone(word) || read.swedish.listsStandalone(word);
}

}
