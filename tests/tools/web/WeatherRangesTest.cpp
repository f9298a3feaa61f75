/*
 * Checks how the words of a question and the current time become a span of days or hours, and
 * whether a question mentions a time or wind. The functions take text and a clock, so no forecast
 * or server is needed. Labels follow the interface language, which is why a UiLanguage guard is
 * held while spans with labels are compared. Expected spans are real moments in Berlin time, not
 * offsets from now.
 */
#include "tools/web/WeatherReport.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone berlin("Europe/Berlin");

// December 2026: the 9th is a Wednesday, the 12th a Saturday, the 13th a Sunday.
QDateTime at(int day, int hour = 12, int minute = 0) {
    // Noon is the default, which keeps tests about whole days well away from the change of date.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), berlin);
}

QDateTime midnight(int day) {
    return QDate(2026, 12, day).startOfDay(berlin);
}

}

TEST(WeatherDays, TheWordsNameTheDays) {
    const UiLanguage german(Lang::de);
    struct Case {
        const char* text;
        int today;
        int from;  // day of December
        int days;
        std::optional<QString> label;
    };
    const QString weekend = u"Am Wochenende"_s;
    // Spans never start before today: on Sunday the weekend and "diese Woche" have one day left.
    // "Nächste Woche" begins on the next Monday, even if that is tomorrow. A weekday can mean
    // today, so Friday asked on Friday is the 11th and asked on Saturday is the 18th. "morgen" as
    // a word of its own beats a weekday, but not in the greeting "Guten Morgen". Without a time,
    // rain questions get 7 days and others 3.
    const Case cases[] = {
        {"Wie wird das Wetter am Wochenende?", 9, 12, 2, weekend},
        {"Wie wird das Wetter am Wochenende?", 12, 12, 2, weekend},
        {"Wie wird das Wetter am Wochenende?", 13, 13, 1, weekend},
        {"this weekend", 9, 12, 2, weekend},
        {"Wetter nächste Woche", 13, 14, 7, u"Nächste Woche"_s},
        {"Wetter nächste Woche", 14, 21, 7, u"Nächste Woche"_s},
        {"diese Woche", 14, 14, 7, u"Diese Woche"_s},
        {"diese Woche", 13, 13, 1, u"Diese Woche"_s},
        {"die nächsten Tage", 9, 9, 7, {}},
        {"die nächsten 14 Tage", 9, 9, 14, {}},
        {"die nächsten Tage, ab dem 14.", 9, 9, 14, {}},
        {"in 14 Tagen", 9, 9, 14, {}},
        {"die nächsten 5 Tage", 9, 9, 3, {}},
        {"Wetter übermorgen", 9, 11, 1, {}},
        {"Wetter morgen", 9, 10, 1, {}},
        {"Guten Morgen, wie wird das Wetter?", 9, 9, 3, {}},
        {"Montag morgen", 9, 10, 1, {}},
        {"Montagmorgen", 9, 14, 1, {}},
        {"Sonntag oder Montag?", 9, 13, 1, {}},
        {"Regnet es am Freitag?", 11, 11, 1, {}},
        {"Regnet es am Freitag?", 12, 18, 1, {}},
        {"Regnet es?", 9, 9, 7, {}},
        {"Wie ist das Wetter?", 9, 9, 3, {}},
        {"Wetter heute?", 9, 9, 1, {}},
        {"nuts and weather", 9, 9, 3, {}},
        {"imorgon kväll", 9, 10, 1, {}},
        {"Wetter am Sonntag", 13, 13, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on the " + std::to_string(c.today));
        EXPECT_EQ(WeatherReport::range(QString::fromUtf8(c.text), at(c.today)),
                  (WeatherReport::DaySpan{midnight(c.from), c.days, c.label}));
    }
}

TEST(WeatherDays, TodayEndsAtMidnight) {
    // One minute before midnight tomorrow is the 10th; at midnight itself the 10th has become
    // today and tomorrow is the 11th.
    EXPECT_EQ(WeatherReport::range(u"Wetter morgen"_s, at(9, 23, 59)), (WeatherReport::DaySpan{midnight(10), 1, {}}));
    EXPECT_EQ(WeatherReport::range(u"Wetter morgen"_s, midnight(10)), (WeatherReport::DaySpan{midnight(11), 1, {}}));
    // The clock's own time zone decides which day it is.
    const QDateTime lateInLondon = at(9, 23, 30).toTimeZone(QTimeZone("Europe/London"));
    EXPECT_EQ(WeatherReport::range(u"Wetter heute"_s, at(10, 0, 30)).from, midnight(10));
    // The clock reads 22:30 in London, and the day has to start at London's midnight, which is an
    // hour after Berlin's.
    EXPECT_EQ(WeatherReport::range(u"Wetter heute"_s, lateInLondon).from,
              QDate(2026, 12, 9).startOfDay(QTimeZone("Europe/London")));
}

TEST(WeatherHours, PartsOfTheDayNextHoursAndClockTimes) {
    const UiLanguage german(Lang::de);
    struct Case {
        const char* text;
        QDateTime from;
        QDateTime to;
        int step;
        QString label;
    };
    const QDateTime now = at(9, 15, 30);
    // A clock time gives the hour before it up to two hours after, so "um 7" is 6 to 9 and "um 0"
    // starts at 23:00 the day before. At most two digits are read, which turns 123 into 12.
    // "stündlich" starts at the full hour and ends twelve hours after 15:30. Parts of the day
    // aren't cut at the current time: the afternoon still begins at 12:00.
    const Case cases[] = {
        {"heute Abend", at(9, 17), midnight(10), 1, u"Abend"_s},
        {"morgen Vormittag", at(10, 6), at(10, 12), 1, u"Vormittag"_s},
        {"Wie wird es am Nachmittag?", at(9, 12), at(9, 18), 1, u"Nachmittag"_s},
        {"heute Nacht", at(9, 21), at(10, 7), 2, u"Nacht"_s},
        {"stündlich", at(9, 15), at(10, 3, 30), 1, u"Nächste Stunden"_s},
        {"Wetter um 7", at(9, 6), at(9, 9), 1, u"Um 7 Uhr"_s},
        {"morgen um 15 Uhr", at(10, 14), at(10, 17), 1, u"Um 15 Uhr"_s},
        {"um 123", at(9, 11), at(9, 14), 1, u"Um 12 Uhr"_s},
        {"um 0", at(8, 23), at(9, 2), 1, u"Um 0 Uhr"_s},
        {"imorgon kväll", at(9, 17), midnight(10), 1, u"Abend"_s},
        {"i morgon kväll", at(10, 17), midnight(11), 1, u"Abend"_s},
        {"Montag um 15", at(9, 14), at(9, 17), 1, u"Um 15 Uhr"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WeatherReport::hourRange(QString::fromUtf8(c.text), now),
                  (WeatherReport::HourSpan{c.from, c.to, c.step, c.label}));
    }
    // 25 is no hour of the day, and "morgen" without a part of the day names only a day, so
    // neither gives an hour span.
    for (const char* none : {"um 25", "Wie wird das Wetter morgen?", "Guten Morgen"})
        EXPECT_EQ(WeatherReport::hourRange(QString::fromUtf8(none), now), std::nullopt) << none;
}

TEST(WeatherHours, LabelsFollowTheInterfaceLanguage) {
    const std::pair<Lang, QStringList> cases[] = {
        {Lang::en, {u"Around 7:00"_s, u"This weekend"_s, u"Next hours"_s}},
        {Lang::sv, {u"Kring kl 7"_s, u"I helgen"_s, u"Kommande timmar"_s}},
    };
    for (const auto& [lang, labels] : cases) {
        const UiLanguage ui(lang);
        // The questions are English in both rounds: words are recognised whatever the interface
        // language is, and only the label changes with it.
        EXPECT_EQ(WeatherReport::hourRange(u"at 7"_s, at(9))->label, labels[0]);
        EXPECT_EQ(WeatherReport::range(u"weekend"_s, at(9)).label, labels[1]);
        EXPECT_EQ(WeatherReport::hourRange(u"hourly"_s, at(9))->label, labels[2]);
    }
}

TEST(WeatherWords, TimeAndWindAreToldFromTheMessage) {
    // "um 30" isn't an hour of the day and doesn't count as a time.
    const std::pair<const char*, bool> times[] = {
        {"Und in Hamburg?", false}, {"Und morgen?", true}, {"Und am Abend?", true}, {"Und um 30?", false}};
    for (const auto& [text, expected] : times)
        EXPECT_EQ(WeatherReport::mentionsTime(QString::fromUtf8(text)), expected) << text;
    const std::pair<const char*, bool> winds[] = {{"Wie windig wird es?", true},
                                                  {"Gibt es Böen?", true},
                                                  {"Ist es stürmisch?", true},
                                                  {"Blåser det?", true},
                                                  {"Wird es heiß?", false}};
    for (const auto& [text, expected] : winds)
        EXPECT_EQ(WeatherReport::asksWind(QString::fromUtf8(text)), expected) << text;
}
