/*
 * Checks number formatting and parsing against German, British and Swedish conventions. Three
 * locale constants feed tables of cases: a double goes out as text with a least and greatest count
 * of fraction digits, and text comes back as a double with a success flag.
 */
#include "platform/text/NumberFormatter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
const QLocale german(QStringLiteral("de_DE"));
const QLocale british(QStringLiteral("en_GB"));
const QLocale swedish(QStringLiteral("sv_SE"));
}

// A tie goes to the even neighbour: 0.125 lies midway between 0.12 and 0.13 and gives "0,12",
// while 0.135 gives "0,14".
TEST(NumberFormatter, RoundsHalfToEvenOnTheWrittenDigits) {
    struct Case {
        double value;
        int minFraction;
        int maxFraction;
        const char* expected;
    };
    // 2.675 is stored as 2.67499999…; it is rounded as the 2.675 a person wrote.
    const Case cases[] = {
        {2.675, 2, 2, "2,68"},
        {2.665, 2, 2, "2,66"},
        {0.125, 2, 2, "0,12"},
        {0.135, 2, 2, "0,14"},
        {2.5, 0, 0, "2"},
        {3.5, 0, 0, "4"},
        {-2.675, 2, 2, "-2,68"},
        {1234.5, 0, 2, "1.234,5"},
        {1234.5, 2, 2, "1.234,50"},
        {1234567.891, 0, 2, "1.234.567,89"},
        {12.0, 0, 2, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormatter::decimal(c.value, german, c.minFraction, c.maxFraction), QString::fromUtf8(c.expected))
            << c.value;
}

TEST(NumberFormatter, FollowsTheLocaleAndTheGroupingSwitch) {
    EXPECT_EQ(NumberFormatter::decimal(1234.5, british, 2, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(NumberFormatter::decimal(1234.5, swedish, 2, 2), QStringLiteral("1\u00A0234,50"));
    EXPECT_EQ(NumberFormatter::decimal(1234.5, german, 2, 2, false), QStringLiteral("1234,50"));
    // A maximum below the minimum is read as the minimum instead of failing.
    EXPECT_EQ(NumberFormatter::decimal(1.5, german, 2, 0), QStringLiteral("1,50"));
}

TEST(NumberFormatter, ParsesWholeNumbersOfTheLocaleOnly) {
    struct Case {
        const char* text;
        // A reference, so the table must use locales that outlive it, as the namespace constants
        // do.
        const QLocale& locale;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.234,5", german, true, 1234.5},
        {" 2,75 ", german, true, 2.75},
        {"-3", german, true, -3},
        {"1,234.5", british, true, 1234.5},
        {"1 234,5", swedish, true, 1234.5},
        {"12 Äpfel", german, false, 0},
        {"abc", german, false, 0},
        {"", german, false, 0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the check passes only if parse writes
        // it.
        bool ok = !c.ok;
        const double value = NumberFormatter::parse(QString::fromUtf8(c.text), c.locale, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The 0 listed for failing rows is never compared: a failed parse gives NaN, which equals
        // nothing.
        if (c.ok) EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else EXPECT_TRUE(std::isnan(value)) << c.text;
    }
    // The flag is optional, and a null pointer is accepted.
    EXPECT_DOUBLE_EQ(NumberFormatter::parse(QStringLiteral("7"), german, nullptr), 7.0);
}
