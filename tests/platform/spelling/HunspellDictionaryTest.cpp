#include "platform/spelling/HunspellDictionary.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString smallDictionary = QStringLiteral(VELMORA_TEST_FIXTURES "/spelling/small");

}

// Capitalised entries are told apart by whether they join compounds, directly by a compound flag
// or through an affix that carries one on; lower-case entries only count as words.
TEST(HunspellDictionary, TellsStandaloneCapitalisedEntriesFromCompoundingOnesAndLowercaseWords) {
    const HunspellDictionary dictionary(smallDictionary);
    struct Case {
        const char* word;
        bool standalone;
        bool compounding;
        bool lowercase;
    };
    for (const Case& c : {
             Case{"Anna", true, false, false},
             Case{"Jürgen", true, false, false},
             Case{"Tom", true, false, false},
             Case{"Maja", true, false, false},     // morphological fields after the flags
             Case{"Moment", false, true, false},   // through the prefix that carries the flag on
             Case{"Malmö", false, true, false},    // directly
             Case{"Zahn", false, true, false},
             Case{"Genau", false, false, true},    // asked capitalised, listed lower case
             Case{"anders", false, false, true},
             Case{"Lukas", false, false, false},   // not listed at all
         }) {
        const QString word = QString::fromUtf8(c.word);
        EXPECT_EQ(dictionary.listsStandalone(word), c.standalone) << c.word;
        EXPECT_EQ(dictionary.listsCompounding(word), c.compounding) << c.word;
        EXPECT_EQ(dictionary.listsLowercase(word), c.lowercase) << c.word;
    }
}

TEST(HunspellDictionary, AMissingFileLeavesTheDictionaryEmpty) {
    const HunspellDictionary dictionary(QStringLiteral(VELMORA_TEST_FIXTURES "/spelling/none"));
    EXPECT_TRUE(dictionary.isEmpty());
    EXPECT_FALSE(dictionary.listsStandalone(u"Anna"_s));
    EXPECT_FALSE(HunspellDictionary(smallDictionary).isEmpty());
}
