/*
 * Pins the text form of the Art values: each listed value must survive the trip to text and back,
 * while a capital, a leading space or "ü" for "ue" makes parsing yield nothing.
 */
#include "engine/Art.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(Art, RawValuesAreTheCaseNamesAndOnlyExactWordsParse) {
    const Art all[] = {Art::antwort,      Art::aktuell,       Art::nachschlagen, Art::zusammenfassen,
                       Art::stichwoerter, Art::umformulieren, Art::uebersetzen,  Art::suchfilter};
    for (Art art : all)
        EXPECT_EQ(artFromString(toString(art)), art);
    EXPECT_EQ(toString(Art::stichwoerter), u"stichwoerter"_s);
    EXPECT_EQ(artFromString(u"Antwort"_s), std::nullopt);
    EXPECT_EQ(artFromString(u" aktuell"_s), std::nullopt);
    EXPECT_EQ(artFromString(u"übersetzen"_s), std::nullopt);
}
