/*
 * Checks how AskedEntry cleans a title before it is saved and which words before a command it
 * takes as the command's subject. The title tests pin what is dropped, when nothing is left and
 * how length is bounded in UTF-8 bytes. The last test pairs messages whose opening words name the
 * subject with remarks that must not.
 */
#include "tools/personal/AskedEntry.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(AskedEntry, ASavedTitleDropsWhatShowsNothingAndKeepsWhatShows) {
    // These two halves form U+1F95B when they stand high then low, which is the emoji the fourth
    // case keeps. The third case puts them low first, so they stay unpaired and must go.
    const QChar highAlone(0xD83E);
    const QChar lowAlone(0xDD5B);
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Mi"_s + highAlone + u"lch"_s, u"Milch"_s},
        {u"Milch"_s + lowAlone, u"Milch"_s},
        {QString(lowAlone) + highAlone + u"Milch"_s + highAlone, u"Milch"_s},
        {u"Milch \U0001F95B"_s, u"Milch \U0001F95B"_s},
        {u"\u200BMi\u200Dlch\u2067 \n kaufen\uFEFF"_s, u"Milch kaufen"_s},
        {u"Caf\u0065\u0301"_s, u"Caf\u0065\u0301"_s},
        {QString(highAlone) + u"\u200D"_s, std::nullopt},
    };
    for (const auto& [title, saved] : cases) {
        SCOPED_TRACE(title.toStdString());
        // A title with nothing visible left must give no value, not an empty string.
        EXPECT_EQ(AskedEntry::savedTitle(title), saved);
    }
}

TEST(AskedEntry, ASavedTitleIsBoundedInBytesEvenAsASingleCharacter) {
    // One M with a million accents is a single character on screen but 2,000,001 bytes in UTF-8,
    // so a limit counted in visible characters would let it through.
    const QString oneCluster = u"M"_s + QString(1'000'000, QChar(0x0301));
    const std::optional<QString> saved = AskedEntry::savedTitle(oneCluster);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->startsWith(u"M\u0301"_s));
    EXPECT_LE(saved->toUtf8().size(), AskedEntry::longestTitleBytes);

    // Each family takes 18 bytes: three emoji of 4 and two joiners of 3. 300 of them make 5400
    // bytes.
    const QString emoji = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s.repeated(300);
    const std::optional<QString> family = AskedEntry::savedTitle(emoji);
    ASSERT_TRUE(family);
    EXPECT_LE(family->toUtf8().size(), AskedEntry::longestTitleBytes);
    // A cut between the two halves of an emoji would leave a high surrogate at the end.
    EXPECT_FALSE(family->back().isHighSurrogate());
}

// What a day holds, said before the command, is what the command is about; a remark is not.
TEST(AskedEntry, WhatTheDayHoldsBeforeTheCommandIsWhatItIsAbout) {
    const std::pair<const char*, const char*> cases[] = {
        {"Morgen ist Müllabfuhr, erinnere mich um 7", "Müllabfuhr"},
        {"Tomorrow is bin day, remind me at 7", "bin day"},
        {"Am Freitag ist der Elternabend, erinnere mich um 18 Uhr", "Elternabend"},
        {"I morgon är det sophämtning, påminn mig kl 7", "sophämtning"},
        // An appointment told by its name, day and hour alone.
        {"Zahnarzt morgen um 10, erinnere mich um 9", "Zahnarzt morgen um 10"},
        {"Dentist tomorrow at 10am, remind me at 9", "Dentist tomorrow at 10am"},
        {"Tandläkaren i morgon kl 10, påminn mig kl 9", "Tandläkaren i morgon kl 10"},
        // by any day the calendar reads: a weekday, a date, a day without "um"
        {"Zahnarzt am Mittwoch um 10, erinnere mich um 9", "Zahnarzt am Mittwoch um 10"},
        {"Zahnarzt am 23.12. um 10, erinnere mich um 9", "Zahnarzt am 23.12. um 10"},
        {"Zahnarzt Montag 10 Uhr, erinnere mich um 9", "Zahnarzt Montag 10 Uhr"},
        {"Yoga is on Wednesday at 6pm, remind me at 5", "Yoga on Wednesday at 6pm"},
    };
    for (const auto& [message, pointedTo] : cases) {
        const AskedEntry::Parts parts = AskedEntry::of(QString::fromUtf8(message));
        EXPECT_TRUE(parts.followsContext) << message;
        EXPECT_EQ(parts.pointedTo, QString::fromUtf8(pointedTo)) << message;
    }
    // Remarks in the past tense, or about how good a day is, name a day too, yet must not become
    // the subject.
    EXPECT_FALSE(AskedEntry::of(u"Der Film gestern war super, erinnere mich um 9"_s).followsContext);
    EXPECT_FALSE(AskedEntry::of(u"Today is a good day, remind me at 9"_s).followsContext);
    EXPECT_FALSE(AskedEntry::of(u"Der Zahnarzt war am Montag um 10, erinnere mich um 9"_s).followsContext);
    EXPECT_FALSE(AskedEntry::of(u"The film was great on Friday at 8, remind me at 9"_s).followsContext);
    EXPECT_FALSE(AskedEntry::of(u"Die Sonne hat am Mittwoch um 10 so schön auf den Balkon geschienen, erinnere mich um 9"_s)
                     .followsContext);
}
