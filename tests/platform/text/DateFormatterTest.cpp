/*
 * Checks date texts made from a fixed pattern, from a skeleton whose order the locale chooses, and
 * relative to another moment. Moment, locale and zone are passed in, so no result depends on the
 * clock or on the machine's own locale. Several moments lie close to midnight on purpose: an error
 * of one hour then changes the weekday as well as the time.
 */
#include "platform/text/DateFormatter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
// 2025-03-03 23:30 UTC is already Tuesday in Berlin.
const QDateTime lateMonday(QDate(2025, 3, 3), QTime(23, 30), QTimeZone::utc());
}

TEST(DateFormatter, PatternUsesTheLocalesWordsAndTheGivenZone) {
    const QDateTime monday(QDate(2025, 3, 3), QTime(12, 0), berlin);
    const QLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(DateFormatter::withPattern(monday, QStringLiteral("EEEE, d. MMMM y"), german, berlin),
              QStringLiteral("Montag, 3. März 2025"));
    // One moment, two zones: Berlin is an hour ahead of UTC in early March, so 23:30 on Monday
    // turns into 00:30 on Tuesday. The next check shows it in UTC, still Monday.
    EXPECT_EQ(DateFormatter::withPattern(lateMonday, QStringLiteral("EEEE, d. MMMM y HH:mm"), german, berlin),
              QStringLiteral("Dienstag, 4. März 2025 00:30"));
    EXPECT_EQ(DateFormatter::withPattern(lateMonday, QStringLiteral("EEEE HH:mm"), german, QTimeZone::utc()),
              QStringLiteral("Montag 23:30"));
    // Text in single quotes is literal; w is the week of the year. By German rules week 10 of 2025
    // begins on this very Monday.
    EXPECT_EQ(DateFormatter::withPattern(monday, QStringLiteral("'Woche' w"), german, berlin),
              QStringLiteral("Woche 10"));
}

TEST(DateFormatter, ZoneUnknownToIcuKeepsItsOffset) {
    // A zone made from an offset alone has no region whose rules could be looked up. 23:30 UTC
    // plus two hours is 01:30.
    const QTimeZone plusTwo(2 * 3600);
    EXPECT_EQ(DateFormatter::withPattern(lateMonday, QStringLiteral("HH:mm"), QLocale(QStringLiteral("de_DE")), plusTwo),
              QStringLiteral("01:30"));
}

// Zones whose rules changed after the zone data ICU carries: the system's data gives the hour.
TEST(DateFormatter, ZonesThatChangedLatelyShowTheSystemsHour) {
    struct Case {
        const char* zone;
        QDateTime moment;
        const char* expected;
    };
    // Outdated rules would miss by an hour: Almaty is at UTC+5, and the former +6 would give
    // Thursday 00:30. Mexico City stays at -6 in July, where summer time would give Wednesday
    // 00:30. Cairo has summer time at +3, and +2 would give 22:30. The system's own zone data has
    // to be recent enough for this.
    const Case cases[] = {
        {"Asia/Almaty", QDateTime(QDate(2026, 12, 16), QTime(18, 30), QTimeZone::utc()), "Mittwoch 23:30"},
        {"America/Mexico_City", QDateTime(QDate(2026, 7, 15), QTime(5, 30), QTimeZone::utc()), "Dienstag 23:30"},
        {"Africa/Cairo", QDateTime(QDate(2026, 7, 15), QTime(20, 30), QTimeZone::utc()), "Mittwoch 23:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::withPattern(c.moment, QStringLiteral("EEEE HH:mm"), QLocale(QStringLiteral("de_DE")),
                                             QTimeZone(c.zone)),
                  QString::fromUtf8(c.expected))
            << c.zone;
}

TEST(DateFormatter, SkeletonLetsTheLocaleChooseOrderAndPunctuation) {
    const QDateTime monday(QDate(2025, 3, 3), QTime(9, 5), berlin);
    struct Case {
        const char* locale;
        const char* skeleton;
        const char* expected;
    };
    // A skeleton only names the wanted fields. The same yMMMMEEEEd gets a comma in British
    // English, none in Swedish, and a comma and a full stop in German.
    const Case cases[] = {
        {"en_GB", "yMMMMEEEEd", "Monday, 3 March 2025"},
        {"sv_SE", "yMMMMEEEEd", "måndag 3 mars 2025"},
        {"de_DE", "yMMMMEEEEd", "Montag, 3. März 2025"},
        {"en_GB", "Hm", "09:05"},
        {"sv_SE", "MMMd", "3 mars"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::withSkeleton(monday, QString::fromUtf8(c.skeleton), QLocale(QString::fromUtf8(c.locale)), berlin),
                  QString::fromUtf8(c.expected))
            << c.locale << " " << c.skeleton;
}

TEST(DateFormatter, InvalidMomentGivesNoText) {
    // An invalid moment must not be shown as some default date.
    EXPECT_TRUE(DateFormatter::withPattern(QDateTime(), QStringLiteral("y"), QLocale(QStringLiteral("de_DE")), berlin).isEmpty());
}

TEST(DateFormatter, RelativeNamesTheLargestWholeUnitInTheLocalesWords) {
    struct Case {
        QDateTime moment;
        const char* locale;
        QString expected;
    };
    const QDateTime now(QDate(2025, 3, 12), QTime(15, 0), QTimeZone("Europe/Berlin"));
    // Smaller remainders are dropped: 3 hours and 59 seconds is 3 hours, and 2 months and 3 days
    // is 2 months. Fourteen days count as 2 weeks because the larger unit fits. One step back
    // takes the locale's own word where it has one, such as gestern or letztes Jahr.
    const Case cases[] = {
        {now.addDays(-1), "de_DE", QStringLiteral("gestern")},
        {now.addDays(-1), "en_GB", QStringLiteral("yesterday")},
        {now.addDays(-1), "sv_SE", QStringLiteral("i går")},
        {now.addSecs(-3 * 3600 - 59), "en_GB", QStringLiteral("3 hours ago")},
        {now.addSecs(-3 * 3600), "de_DE", QStringLiteral("vor 3 Stunden")},
        {now.addDays(-3), "sv_SE", QStringLiteral("för 3 dagar sedan")},
        {now.addDays(-14), "en_GB", QStringLiteral("2 weeks ago")},
        {now.addMonths(-2).addDays(-3), "en_GB", QStringLiteral("2 months ago")},
        {now.addYears(-1), "de_DE", QStringLiteral("letztes Jahr")},
        {now, "en_GB", QStringLiteral("now")},
        {now.addDays(2), "en_GB", QStringLiteral("in 2 days")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::relative(c.moment, now, QLocale(QString::fromLatin1(c.locale))), c.expected)
            << c.locale << " " << c.moment.toString(Qt::ISODate).toStdString();
}
