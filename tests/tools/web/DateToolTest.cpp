/*
 * Checks the sentence that tells the model yesterday, today, tomorrow, the day after and the time.
 * Clock, time zone and locale are handed to DateTool, so the results don't depend on the machine.
 * The date part is also compared on its own through dateOverview(), which answer() puts in front
 * of the time.
 */
#include "tools/web/DateTool.h"
#include "support/QtPrinters.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QTimeZone berlin("Europe/Berlin");
const QLocale german(QLocale::German, QLocale::Germany);

QDateTime inBerlin(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}
}

// The rows cross a year's end and a leap day: from 28 February 2028, tomorrow is the 29th and the
// day after is 1 March. A moment from another zone is converted before its day is chosen, so 23:30
// in London becomes 00:30 on the next day.
TEST(DateTool, WritesFourDaysAroundTodayInGermanAndTheTime) {
    struct Case {
        const char* name;
        QDateTime now;
        QString expected;
    };
    const Case cases[] = {
        {"an ordinary Sunday", inBerlin(2026, 12, 13, 14, 5),
         u"Gestern: Samstag, 12. Dezember 2026. Heute: Sonntag, 13. Dezember 2026. Morgen: Montag, 14. Dezember 2026. "
         u"Übermorgen: Dienstag, 15. Dezember 2026. Uhrzeit: 14:05"_s},
        {"new year's day", inBerlin(2027, 1, 1, 0, 30),
         u"Gestern: Donnerstag, 31. Dezember 2026. Heute: Freitag, 1. Januar 2027. Morgen: Samstag, 2. Januar 2027. "
         u"Übermorgen: Sonntag, 3. Januar 2027. Uhrzeit: 00:30"_s},
        {"28 February of a leap year", inBerlin(2028, 2, 28, 9, 0),
         u"Gestern: Sonntag, 27. Februar 2028. Heute: Montag, 28. Februar 2028. Morgen: Dienstag, 29. Februar 2028. "
         u"Übermorgen: Mittwoch, 1. März 2028. Uhrzeit: 09:00"_s},
        // 23:30 in London on new year's eve is already the new year in Berlin.
        {"a moment given in another zone", QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone("Europe/London")),
         u"Gestern: Donnerstag, 31. Dezember 2026. Heute: Freitag, 1. Januar 2027. Morgen: Samstag, 2. Januar 2027. "
         u"Übermorgen: Sonntag, 3. Januar 2027. Uhrzeit: 00:30"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateTool tool([now = c.now] { return now; }, berlin, german);
        EXPECT_EQ(QCoro::waitFor(tool.call(QJsonObject())), c.expected);
    }
}

// Weekdays, months and the word "Uhrzeit" stay German under an American locale; just the clock
// format changes, from 14:05 to 2:05 PM.
TEST(DateTool, OnlyTheTimeFollowsTheDeviceLocale) {
    const QDateTime now = inBerlin(2026, 12, 13, 14, 5);
    const QString american = DateTool::answer(now, berlin, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(american.startsWith(DateTool::dateOverview(now, berlin) + u" Uhrzeit: "_s)) << american.toStdString();
    // The US short time is "2:05 PM", with whatever space the locale data puts before "PM".
    EXPECT_TRUE(american.endsWith(u"PM"_s)) << american.toStdString();
    EXPECT_TRUE(american.contains(u" Uhrzeit: 2:05"_s)) << american.toStdString();
}

// These strings are compared literally, so a change of wording in the tool has to be made here
// too.
TEST(DateTool, IsTheArgumentlessToolTheModelKnows) {
    const DateTool tool;
    EXPECT_EQ(tool.name(), u"aktuellesDatum"_s);
    EXPECT_EQ(tool.description(), u"Liefert das aktuelle Datum und die Uhrzeit."_s);
    EXPECT_TRUE(tool.parameters().value(u"properties"_s).toObject().isEmpty());
}
