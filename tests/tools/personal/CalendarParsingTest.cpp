/*
 * Checks how German, English and Swedish messages are read into days, clocks, periods, titles,
 * list names and repetition. Nearly every test sends a table of messages through one reader, where
 * std::nullopt means that the reader must find nothing. Small adapters reduce richer results to a
 * date, a text or an id that a table can hold. Relative days are counted from one fixed moment,
 * Friday 25 December 2026 at 10:00 in Berlin, unless a test sets its own. The readers depend on
 * each other: words taken as the day or hour must leave the title, and words that look like a day
 * but cannot be read must be said back instead of guessed. The near misses in the tables guard
 * that border, so a change to one reader should be checked against the tables of the others.
 */
#include "tools/personal/CalendarParsing.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/text/TextFold.h"

#include "support/MappedCases.h"
#include "support/QtPrinters.h"
#include "support/TestCalendar.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using CalendarParsing::ClockTime;

namespace SpokenTime {
// GoogleTest finds PrintTo through the namespace of its argument, so this overload has to stand in
// the namespace of Clock. Minutes are not padded: 9:05 is printed as 9:5.
void PrintTo(const Clock& time, std::ostream* out) {
    *out << time.hour << ":" << time.minute;
}
}

namespace {

// Friday, 25 December 2026, 10:00 in Berlin.
const QDateTime now = TestCalendar::christmasMorning();

// The day as a date, checked to be the start of that day in the zone of `now`.
std::optional<QDate> dayIn(const QString& text) {
    const std::optional<QDateTime> day = CalendarParsing::day(text, now);
    if (!day)
        return std::nullopt;
    // Two QDateTime values are equal when they are the same moment, even in different zones, so
    // the zone needs the check of its own below. Both checks are EXPECT, so the date is still
    // returned and compared with the table.
    EXPECT_EQ(*day, CalendarMath::startOfDay(*day)) << text.toStdString();
    EXPECT_EQ(day->timeZone(), now.timeZone());
    return day->date();
}

// Pairs the date found with the reader's own verdict on whether it has passed. A date without a
// year rolls on to its next occurrence, so the flag matters for dates whose year was written.
struct DatePast {
    QDate date;
    bool past;
    bool operator==(const DatePast&) const = default;
};

void PrintTo(const DatePast& value, std::ostream* out) {
    *out << value.date.toString(Qt::ISODate).toStdString() << (value.past ? " past" : "");
}

std::optional<DatePast> explicitIn(const QString& text) {
    // explicitDate gets text already folded to lower case, unlike day and unreadableDate, which
    // get the message as written. The reference is today's midnight, not 10:00: a date written for
    // today equals it and so is not past.
    const std::optional<CalendarParsing::ExplicitDate> date =
        CalendarParsing::explicitDate(TextFold::lower(text), CalendarMath::startOfDay(now));
    if (!date)
        return std::nullopt;
    return DatePast{date->date.date(), date->past};
}

std::optional<QString> unreadableIn(const QString& text) {
    const std::optional<CalendarParsing::UnreadableDate> date =
        CalendarParsing::unreadableDate(text, CalendarMath::startOfDay(now));
    // Keeps just the words to be said back. The length of a month that is too short has its own
    // test further down.
    return date ? std::optional(date->written) : std::nullopt;
}

// A bar in a case separates the message from the title of the list it goes on: "setz Käse auf
// Einkauf Markt|Einkauf Markt" calls taskTitle with "Einkauf Markt" as the list. Without a bar no
// list is known, and the reader must find the list's words itself.
std::optional<QString> taskTitleIn(const QString& text) {
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return CalendarParsing::taskTitle(text, std::nullopt);
    return CalendarParsing::taskTitle(text.left(bar), text.mid(bar + 1));
}

// The titles are picked to collide: "Einkauf" is also the beginning of "Einkauf Markt", and "C++
// (neu)" holds characters that mean something in a regular expression.
const QList<CalendarCollection> lists{
    {.id = u"einkauf"_s, .title = u"Einkauf"_s},
    {.id = u"markt"_s, .title = u"Einkauf Markt"_s},
    {.id = u"erinnerungen"_s, .title = u"Erinnerungen"_s},
    {.id = u"plus"_s, .title = u"C++ (neu)"_s},
};

std::optional<QString> listIn(const QString& text) {
    const std::optional<CalendarCollection> list = CalendarParsing::reminderList(text, lists);
    return list ? std::optional(list->id) : std::nullopt;
}

}

// A weekday is the next one, today included: "am Freitag" is the 25th and "am Montag" the 28th.
// "Montag oder Sonntag" gives Sunday the 27th, the sooner of the two although it is named second.
// A count too large to use falls back to today, while two spaces inside "in  3 tagen" keep the
// phrase from being read at all. "24.12." was yesterday, so it moves to 2027.
TEST(CalendarParsing, DayWordsWeekdaysAndDaysAhead) {
    expectMapped<QDate>(dayIn, {
        {"guten morgen, was steht heute an?", QDate(2026, 12, 25)},
        // the morning, not tomorrow
        {"heute morgen", QDate(2026, 12, 25)},
        {"Erinnere mich heute Morgen um 11 an den Bus", QDate(2026, 12, 25)},
        {"Erinnere mich am Morgen an den Bus", std::nullopt},
        {"Jeden Morgen Yoga", std::nullopt},
        {"Påminn mig på morgonen om bussen", std::nullopt},
        {"varje morgon yoga", std::nullopt},
        {"Remind me in the morning about the bus", std::nullopt},
        // tomorrow and today as typed in a hurry
        {"erinner mich morgn um 9 an den zahnarzt", QDate(2026, 12, 26)},
        {"remind me tmrw at 9 about the dentist", QDate(2026, 12, 26)},
        {"remind me tomorow at 9 about the dentist", QDate(2026, 12, 26)},
        {"remind me tommorow at 9", QDate(2026, 12, 26)},
        {"påminn mig imorn kl 9 om tandläkarn", QDate(2026, 12, 26)},
        {"påminn mig i morn kl 9", QDate(2026, 12, 26)},
        {"erinner mich heut abend an den müll", QDate(2026, 12, 25)},
        {"remind me 2day at 5", QDate(2026, 12, 25)},
        // near words that name no day
        {"Kauf Morgenmantel", std::nullopt},
        {"übermorgen", QDate(2026, 12, 27)},
        {"the day after tomorrow", QDate(2026, 12, 27)},
        {"i övermorgon", QDate(2026, 12, 27)},
        {"Tomorrow at 5", QDate(2026, 12, 26)},
        {"i morgon kl 8", QDate(2026, 12, 26)},
        {"imorgon", QDate(2026, 12, 26)},
        {"tonight", QDate(2026, 12, 25)},
        {"idag", QDate(2026, 12, 25)},
        {"in 3 tagen", QDate(2026, 12, 28)},
        {"in 3 days", QDate(2026, 12, 28)},
        {"om 3 dagar", QDate(2026, 12, 28)},
        {"in  3 tagen", std::nullopt},
        {"in 99999999999 days", QDate(2026, 12, 25)},
        {"am Freitag", QDate(2026, 12, 25)},
        {"am Montag", QDate(2026, 12, 28)},
        {"Montag oder Sonntag", QDate(2026, 12, 27)},
        {"på lördag", QDate(2026, 12, 26)},
        {"Treffen morgen um 10.30.", QDate(2026, 12, 26)},
        {"am 24.12.", QDate(2027, 12, 24)},
        {"Wie wird das Wetter?", std::nullopt},
    });
}

// Without a year a date means its next occurrence, so "24.12." is 2027 and not past, while
// "24.12.2026" stays yesterday and is marked as past. The closing full stop matters: "24.12" alone
// is no date. "10.30." cannot be one either, since there is no month 30. Of two dates in a message
// the first one counts.
TEST(CalendarParsing, ExplicitDatesAndWhetherTheyHavePassed) {
    expectMapped<DatePast>(explicitIn, {
        {"24.12.", DatePast{QDate(2027, 12, 24), false}},
        {"25.12.", DatePast{QDate(2026, 12, 25), false}},
        {"24.12.2026", DatePast{QDate(2026, 12, 24), true}},
        {"24.12.26", DatePast{QDate(2026, 12, 24), true}},
        {"26.12.2026", DatePast{QDate(2026, 12, 26), false}},
        {"3. März 2027", DatePast{QDate(2027, 3, 3), false}},
        {"March 3rd, 2027", DatePast{QDate(2027, 3, 3), false}},
        {"2027-03-03", DatePast{QDate(2027, 3, 3), false}},
        {"3 mars", DatePast{QDate(2027, 3, 3), false}},
        {"dez. 24", DatePast{QDate(2027, 12, 24), false}},
        // A name that begins a longer one, and the first of two dates in the message.
        {"am 14. sept.", DatePast{QDate(2027, 9, 14), false}},
        {"mar 3", DatePast{QDate(2027, 3, 3), false}},
        {"vom 3. März bis 5. Januar", DatePast{QDate(2027, 3, 3), false}},
        {"Treffen um 10.30.", std::nullopt},
        {"24.12", std::nullopt},
        {"32.1.", std::nullopt},
        {"am 5 mai 1999", DatePast{QDate(1999, 5, 5), true}},
    });
}

// Any four-digit year, before 2000 too, and the English month/day/year.
TEST(CalendarParsing, DatesOfAnyYearAndTheEnglishSlashForm) {
    // With slashes the English order puts the month first: 12/24/2026 is 24 December. The year
    // needs four digits here, so "3/3/27" gives nothing, although "24.12.26" with full stops is
    // read as 2026 in the test before. The year 0000 is refused as well.
    expectMapped<DatePast>(explicitIn, {
        {"What's on September 19, 1996?", DatePast{QDate(1996, 9, 19), true}},
        {"Vad händer 19 september 1996?", DatePast{QDate(1996, 9, 19), true}},
        {"Was steht am 19. September 1996 an?", DatePast{QDate(1996, 9, 19), true}},
        {"What's on sept 19, 1996?", DatePast{QDate(1996, 9, 19), true}},
        {"What's on 1996-09-19?", DatePast{QDate(1996, 9, 19), true}},
        {"Was steht am 19.9.1996 an?", DatePast{QDate(1996, 9, 19), true}},
        {"What's on 3/3/2027?", DatePast{QDate(2027, 3, 3), false}},
        {"What's on 12/24/2026?", DatePast{QDate(2026, 12, 24), true}},
        {"What's on 3/3/1850?", DatePast{QDate(1850, 3, 3), true}},
        {"What's on 2150-01-02?", DatePast{QDate(2150, 1, 2), false}},
        {"What's on 3/3/27?", std::nullopt},
        {"What's on 13/45/2027?", std::nullopt},
        {"What's on September 19, 0000?", std::nullopt},
    });
}

// A date the message writes but that names no day is said back; a time is no date.
TEST(CalendarParsing, DatesThatCannotBeRead) {
    // The answer keeps the writer's spelling, including "the" in "the 32nd", but drops the full
    // stop that ends "32.1.". A date that can be read gives nothing here, and neither does a clock
    // such as "10.30.", or the user would be told that a good message was not understood.
    expectMapped<QString>(unreadableIn, {
        {"What's on 13/45/2027?", u"13/45/2027"_s},
        {"What's on 3/3/27?", u"3/3/27"_s},
        {"What's on 1996-13-40?", u"1996-13-40"_s},
        {"Was steht am 45. September 1996 an?", u"45. September 1996"_s},
        {"What's on September 45?", u"September 45"_s},
        {"Vad händer 19 september 0000?", u"19 september 0000"_s},
        {"Was steht am 32.13.2027 an?", u"32.13.2027"_s},
        {"Was steht am 19. September 1996 an?", std::nullopt},
        {"What's on 3/3/2027?", std::nullopt},
        {"Was steht morgen an?", std::nullopt},
        {"Treffen morgen um 10.30.", std::nullopt},
        {"Was steht am 32.1. an?", u"32.1"_s},
        {"What's on the 32nd?", u"the 32nd"_s},
        {"Vad händer 31/13?", u"31/13"_s},
    });
}

// A day no month has, or this one lacks, is no day: it is said back as written, in every form
// and with or without a year (29 February only in a leap year, which 1900 and 2100 are not).
TEST(CalendarParsing, ImpossibleDatesAreSaidBack) {
    // Each of the 14 dates is put into a German, an English and a Swedish sentence, 42 messages in
    // all. The order of day and month depends on the language, so these dates have to be
    // impossible in both orders: 31/4 is either 31 April or the 4th of a month 31.
    const char* const written[] = {
        "31.4.2027",        "29.2.2027",  "29. Februar 2027", "2/29/2027",  "February 29, 2100", "29.2.1900",
        "2027-02-30",       "April 31, 2027", "31 april 2027", "2027-04-31", "31.4.",             "30. Februar",
        "31/4",             "april 31st",
    };
    for (const char* date : written) {
        for (const char* form : {"Was steht am %1 an?", "What's on %1?", "Vad händer %1?"}) {
            const QString text = QString::fromUtf8(form).arg(QString::fromUtf8(date));
            SCOPED_TRACE(text.toStdString());
            // The three readers must agree. If one of them still found a day, an entry could be
            // written for a date that another reader says back as impossible.
            EXPECT_EQ(explicitIn(text), std::nullopt);
            EXPECT_EQ(dayIn(text), std::nullopt);
            QString shown = QString::fromUtf8(date);
            // A full stop at the end belongs to the sentence or the ordinal, so "31.4." is said
            // back as "31.4".
            if (shown.endsWith(u'.'))
                shown.chop(1);
            EXPECT_EQ(unreadableIn(text), std::optional(shown));
        }
    }
    // Without a year, 29 February is the next one.
    EXPECT_EQ(dayIn(u"Was steht am 29.2. an?"_s), QDate(2028, 2, 29));
}

// Days written without month or year, slashes as each language writes them, weeks ahead and
// the holidays on a fixed day; a day word or weekday decides over them.
TEST(CalendarParsing, DaysWrittenWithoutMonthOrYearAndHolidays) {
    // Slashes follow the language: Swedish "9/10 2027" is 9 October, English "1/5" is 5 January.
    // Weeks count from today, so two weeks are 25 December plus 14 days, 8 January. Christmas Eve
    // was yesterday and moves to 2027, while Christmas itself is today. "Morgen" decides over both
    // "Silvester-Raketen" and "1/2 Liter". A full date beats its weekday: "Montag, den 4. Januar"
    // is not the nearest Monday, the 28th.
    expectMapped<QDate>(dayIn, {
        {"Vad händer 19/9?", QDate(2027, 9, 19)},
        {"Vad händer 3/3 2027?", QDate(2027, 3, 3)},
        {"Vad händer 9/10 2027?", QDate(2027, 10, 9)},
        {"Lägg in tandläkare 19/9 kl 10", QDate(2027, 9, 19)},
        {"What's on 1/5?", QDate(2027, 1, 5)},
        {"What's on 12/31?", QDate(2026, 12, 31)},
        // A day of the month alone: this month while it has not passed, else the next.
        {"Was steht am 1. an?", QDate(2027, 1, 1)},
        {"Was steht am 28. an?", QDate(2026, 12, 28)},
        {"What's on the 1st?", QDate(2027, 1, 1)},
        {"What's on the 25th?", QDate(2026, 12, 25)},
        {"Vad händer den 1:a?", QDate(2027, 1, 1)},
        {"Vad händer den 31:a?", QDate(2026, 12, 31)},
        {"Was steht in zwei Wochen an?", QDate(2027, 1, 8)},
        {"What's on in two weeks?", QDate(2027, 1, 8)},
        {"Vad händer om två veckor?", QDate(2027, 1, 8)},
        {"in einer Woche", QDate(2027, 1, 1)},
        {"in 3 weeks", QDate(2027, 1, 15)},
        {"Was steht Weihnachten an?", QDate(2026, 12, 25)},
        {"Was steht an Heiligabend an?", QDate(2027, 12, 24)},
        {"Was steht Silvester an?", QDate(2026, 12, 31)},
        {"Was steht an Neujahr an?", QDate(2027, 1, 1)},
        {"What's on Christmas?", QDate(2026, 12, 25)},
        {"What's on Christmas Eve?", QDate(2027, 12, 24)},
        {"What's on New Year's Day?", QDate(2027, 1, 1)},
        {"What's on New Year’s Eve?", QDate(2026, 12, 31)},
        {"Vad händer på julafton?", QDate(2027, 12, 24)},
        {"Vad händer juldagen?", QDate(2026, 12, 25)},
        {"Vad händer på nyårsafton?", QDate(2026, 12, 31)},
        {"Vad händer nyårsdagen?", QDate(2027, 1, 1)},
        {"Was steht Weihnachten 2028 an?", QDate(2028, 12, 25)},
        {"Erinnere mich morgen an die Silvester-Raketen", QDate(2026, 12, 26)},
        {"Remind me to buy Christmas presents", std::nullopt},
        {"Weihnachtsfeier planen", std::nullopt},
        {"Morgen 1/2 Liter Milch kaufen", QDate(2026, 12, 26)},
        {"Am Montag, den 4. Januar", QDate(2027, 1, 4)},
    });
    // A day the month lacks is the next month's that has it.
    const QDateTime april(QDate(2027, 4, 5), QTime(9, 0), now.timeZone());
    // On 5 April the 31st has not passed, but April ends on the 30th, so the answer is 31 May. It
    // must not be cut down to 30 April or run over into 1 May.
    EXPECT_EQ(CalendarParsing::day(u"What's on the 31st?"_s, april),
              CalendarMath::dayOf(2027, 5, 31, now.timeZone()));
    // A holiday with a past year has passed, as any date with one.
    const std::optional<CalendarParsing::ExplicitDate> past =
        CalendarParsing::looseDate(u"silvester 2025"_s, CalendarMath::startOfDay(now));
    // Stops the test before the value is read when nothing was found. The written year keeps the
    // holiday at 31 December 2025 instead of moving it to the next one, six days ahead of the
    // fixed now.
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->past);
}

// Both a colon and a full stop may separate hours from minutes. The last full stop in "um 10.30."
// ends the sentence and must not spoil the time. An hour of 25 gives nothing instead of wrapping
// round to 1, and "12 pm" is noon, so adding twelve to every "pm" would be wrong.
TEST(CalendarParsing, ClockTimes) {
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"um 13 Uhr", ClockTime{13, 0}},
        {"at 1 pm", ClockTime{13, 0}},
        {"12 pm", ClockTime{12, 0}},
        {"8 am", ClockTime{8, 0}},
        {"kl. 9.30", ClockTime{9, 30}},
        {"klockan 18", ClockTime{18, 0}},
        {"Treffen morgen um 10.30.", ClockTime{10, 30}},
        {"Zahnarzt 15:45", ClockTime{15, 45}},
        {"um 25 Uhr", std::nullopt},
        {"morgen", std::nullopt},
    });
}

TEST(CalendarParsing, DaylightSavingGapsMoveToTheNextExistingTime) {
    // On this day the clocks in Berlin jump from 2:00 to 3:00, so 2:30 does not exist. The
    // expected time is 3:00, the first moment after the gap, not 3:30, which shifting by an hour
    // would give.
    const QDateTime spring(QDate(2027, 3, 28), QTime(0, 0), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(CalendarMath::atTime(spring, 2, 30), QDateTime(QDate(2027, 3, 28), QTime(3, 0), QTimeZone("Europe/Berlin")));
}

// A place counts when it closes the message and is written with a capital. "in berlin" fails on
// the capital, "in Berlin morgen" because a day word follows, and "im Kalender" names the calendar
// the entry goes into. The final full stop or exclamation mark is not part of the name.
TEST(CalendarParsing, PlacesAtTheEndOfTheMessage) {
    expectMapped<QString>(CalendarParsing::location, {
        {"Zahnarzt morgen um 10 in Berlin", u"Berlin"_s},
        {"Lunch tomorrow at Café Central.", u"Café Central"_s},
        {"möte i morgon på Södra Teatern!", u"Södra Teatern"_s},
        {"Termin am 3. März im Kalender", std::nullopt},
        {"Treffen morgen in berlin", std::nullopt},
        {"Treffen in Berlin morgen", std::nullopt},
    });
}

// What is left after removing the day, clock, place and words of the request is the title, with
// its first letter raised: "Meeting mit dem Team am Freitag" becomes "Mit dem Team". Both parts of
// a split German verb go, as in "Trag … ein". Signs inside a title survive, so "Yoga (C++)" keeps
// its brackets. When nothing remains there is no title, and an empty string would be wrong.
TEST(CalendarParsing, EventTitlesLoseDatesTimesPlacesAndFillers) {
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Zahnarzt morgen um 10 in Berlin", u"Zahnarzt"_s},
        {"Trag morgen um 15 Uhr Zahnarzt ein", u"Zahnarzt"_s},
        {"Meeting mit dem Team am Freitag", u"Mit dem Team"_s},
        {"Neuer Termin: Zahnarzt morgen um 10", u"Zahnarzt"_s},
        {"Neuer Termin am 24.12.2020 Weihnachtsfeier", u"Weihnachtsfeier"_s},
        {"Neuer Termin am 19. September 1996 Geburtstag", u"Geburtstag"_s},
        {"Neuer Termin am 1996-09-19 Feier", u"Feier"_s},
        {"New event on September 19, 1996 party", u"Party"_s},
        {"New event on Sept 19, 1996 party", u"Party"_s},
        {"New event on 3/3/2027 dentist", u"Dentist"_s},
        {"Add dentist to my calendar tomorrow at 3 pm", u"Dentist"_s},
        {"Lägg in tandläkare i morgon kl 15", u"Tandläkare"_s},
        {"Yoga (C++) morgen in Ulm", u"Yoga (C++)"_s},
        {"Termin am 3. März im Kalender", std::nullopt},
        {"Termin morgen um 10", std::nullopt},
    });
}

// German infinitives are turned back into their plain form: "rauszubringen" becomes "rausbringen"
// and "anzurufen" becomes "anrufen". The word that opens the title must be whole, so "ans Joggen"
// gives "Joggen" but "an Ansgars Geburtstag" keeps the name. "Not" and "never" stay, since
// dropping them would turn the reminder into its opposite. A colon followed by a line break opens
// a list, which is not a single title.
TEST(CalendarParsing, ReminderTitles) {
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"erinnere mich morgen um 8 daran, den Müll rauszubringen", u"Den Müll rausbringen"_s},
        {"Erinnere mich morgen um 9 daran, Günter Deuschle anzurufen", u"Günter Deuschle anrufen"_s},
        {"Erinnere mich Freitag an die Steuer", u"Die Steuer"_s},
        {"Erinnere mich morgen um 7 ans Joggen", u"Joggen"_s},
        {"Erinnere mich morgen an Ansgars Geburtstag", u"Ansgars Geburtstag"_s},
        {"Erinnere mich morgen, Mama anzurufen", u"Mama anrufen"_s},
        {"erinnere mich an zu lesen", u"Lesen"_s},
        {"remind me to call mom tomorrow at 5 pm", u"Call mom"_s},
        {"Remind me tomorrow at 9 not to eat sugar", u"Not to eat sugar"_s},
        {"Remind me never to skip breakfast", u"Never to skip breakfast"_s},
        {"Remind me about the note to self", u"The note to self"_s},
        {"påminn mig att ringa mamma i morgon", u"Ringa mamma"_s},
        {"Erinnere mich an", std::nullopt},
        {"Neue Aufgabe: Müll rausbringen", std::nullopt},
        // What follows a colon on its line, the day and time before or after it left out.
        {"Erinnere mich morgen um 9: Zahnarzt", u"Zahnarzt"_s},
        {"Erinnere mich: morgen um 9 Zahnarzt", u"Zahnarzt"_s},
        {"Remind me tomorrow at 9: dentist", u"Dentist"_s},
        {"Påminn mig i morgon kl 9: tandläkaren", u"Tandläkaren"_s},
        {"Remind me tomorrow at 9:30 to call Anna", u"Call Anna"_s},
        {"Erinnere mich um 9:30 an den Zahnarzt", u"Den Zahnarzt"_s},
        {"Påminn mig kl 9:30 om tandläkaren", u"Tandläkaren"_s},
        {"Erinnere mich morgen um 9:\n- Milch", std::nullopt},
    });
}

// The list's own name must leave the title even when it is made of ordinary words, which is why
// some cases pass it after a bar. Bullets at the start of a line go and the items are joined: "-
// Milch", "- Buch" and "• Eier" become "Milch Buch Eier". A dash between words on one line stays.
TEST(CalendarParsing, TaskTitlesWithoutTheListTheyGoOn) {
    expectMapped<QString>(taskTitleIn, {
        {"Neue Aufgabe: Müll rausbringen, morgen um 18 Uhr", u"Müll rausbringen"_s},
        {"Setz Milch auf die Einkaufsliste", u"Milch"_s},
        {"setz Käse auf Einkauf Markt|Einkauf Markt", u"Käse"_s},
        {"setz Eier auf C++ (neu)|C++ (neu)", u"Eier"_s},
        {"Ny uppgift: städa", u"Städa"_s},
        // A list's bullets are no part of its items; a dash inside a title is.
        {"Setz auf die Einkaufsliste:\n- Milch\n- Buch\n  • Eier", u"Milch Buch Eier"_s},
        {"Setz Zahnarzt - Kontrolle auf die Liste", u"Zahnarzt - Kontrolle"_s},
        {"Neue Aufgabe", std::nullopt},
    });
}

// A filler of one language is a word of the title in another: the German "Die" in "Die Hard",
// the Swedish "i" in "I Am Legend". German and Swedish requests drop their own as before.
TEST(CalendarParsing, TitlesDropTheFillerWordsOfTheirOwnLanguageOnly) {
    // The same three letters are treated in opposite ways: "Die" stays in the English request for
    // "Die Hard movie night", while the German request loses its article "den" before "Filmabend".
    // Which fillers may go therefore depends on the language of the request, not on the word
    // alone.
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Schedule Die Hard movie night on Friday at 8", u"Die Hard movie night"_s},
        {"Trag am Freitag um 8 den Filmabend ein", u"Filmabend"_s},
        {"Lägg in filmkväll i kalendern på fredag kl 20", u"Filmkväll"_s},
    });
    expectMapped<QString>(taskTitleIn, {
        {"Add Die Hard to my movie list", u"Die Hard"_s},
        {"Add I Am Legend to my movie list", u"I Am Legend"_s},
        {"Add a 20 min run to my list", u"Run"_s},
        {"Setz bitte die Milch auf die Einkaufsliste", u"Milch"_s},
        {"Lägg till en ny uppgift: städa i köket", u"Städa i köket"_s},
    });
}

// A request's "meeting", "Termin" or "möte" only says it wants an event; a note or a sentence told
// before the request names its event with it.
TEST(CalendarParsing, ANoteNamesItsEventWithTheWordsARequestLeavesOut) {
    // Compare "meeting on Friday at 10" in both tables: told as a note it is titled "Meeting",
    // asked for as a request it has no title at all. The day and clock leave in both. "Neuer" goes
    // even from a note, so "Neuer Termin am Freitag" is "Termin".
    expectMapped<QString>(CalendarParsing::toldEventTitle, {
        {"meeting on Friday at 10", u"Meeting"_s},
        {"Meeting Saturday 2 pm at the station", u"Meeting station"_s},
        {"team meeting on Friday", u"Team meeting"_s},
        {"Meeting am Freitag um 10", u"Meeting"_s},
        {"Termin beim Zahnarzt", u"Termin beim Zahnarzt"_s},
        {"Möte på fredag kl 10", u"Möte"_s},
        {"Neuer Termin am Freitag", u"Termin"_s},
        {"on Friday at 10", std::nullopt},
    });
    // The request itself still drops them.
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"meeting on Friday at 10", std::nullopt},
        {"Meeting Saturday 2 pm at the station", u"Station"_s},
        {"Neuer Termin am Freitag Zahnarzt", u"Zahnarzt"_s},
        {"Lägg in möte med Bob på fredag", u"Med Bob"_s},
    });
}

// After a label's colon the to-do is as written, but for its day and time.
TEST(CalendarParsing, ATaskWrittenAfterALabelKeepsItsWords) {
    // The cases begin with a space because the text is passed on from right behind the colon.
    // Words that other readers would drop as fillers stay, such as "write" and "eine", and the
    // first letter is raised. A text with nothing but a day and a clock gives no title, and
    // neither does a single letter.
    expectMapped<QString>(CalendarParsing::writtenTaskTitle, {
        {" Anna eine Nachricht schreiben", u"Anna eine Nachricht schreiben"_s},
        {" write Anna a message tomorrow at 9", u"Write Anna a message"_s},
        {" skriv ett meddelande till Anna i morgon kl 9", u"Skriv ett meddelande till Anna"_s},
        {" Müll rausbringen, morgen um 18 Uhr", u"Müll rausbringen"_s},
        {" morgen um 9", std::nullopt},
        {" x", std::nullopt},
    });
}

// The longer name wins where two fit, so "Einkauf Markt" is found and not "Einkauf". Names are
// compared character by character: "C (neu)" must not match "C++ (neu)". The word "Erinnerungen"
// alone names no list, because people also use it for their reminders in general; next to "Liste"
// it does.
TEST(CalendarParsing, ListsNamedInTheMessage) {
    expectMapped<QString>(listIn, {
        {"setz Käse auf Einkauf Markt", u"markt"_s},
        {"Was steht auf der Einkauf-Liste?", u"einkauf"_s},
        {"auf die Liste Erinnerungen", u"erinnerungen"_s},
        {"auf die Liste „Erinnerungen“", u"erinnerungen"_s},
        {"zeig meine Erinnerungen", std::nullopt},
        {"setz Eier auf C++ (neu)", u"plus"_s},
        {"setz Eier auf C (neu)", std::nullopt},
    });
}

// A command keeps the article, as in "the milk", while a report such as "The laundry is done now."
// loses both the article and the words of when. The Swedish "Tvätten" carries its article as an
// ending and stays whole. The text keeps its case, unlike the titles made for new entries. A
// question whether something is done must not check it off, and a single letter is too little to
// look for.
TEST(CalendarParsing, CheckOffTargets) {
    expectMapped<QString>(CalendarParsing::completeTarget, {
        {"hak Milch kaufen ab", u"Milch kaufen"_s},
        {"Hake Milch ab", u"Milch"_s},
        {"Milch kaufen ist erledigt", u"Milch kaufen"_s},
        {"erledigt: Milch kaufen", u"Milch kaufen"_s},
        {"Aufgabe Steuer ist erledigt", u"Steuer"_s},
        {"check off the milk from my shopping list", u"the milk"_s},
        {"mark dentist as done", u"dentist"_s},
        {"bocka av mjölk", u"mjölk"_s},
        {"Tvätten är klar", u"Tvätten"_s},
        // A report names its task by the noun, without the article and the words of when.
        {"Die Steuererklärung ist endlich erledigt!", u"Steuererklärung"_s},
        {"The laundry is done now.", u"laundry"_s},
        {"The groceries are finally done", u"groceries"_s},
        {"Tvätten är äntligen klar", u"Tvätten"_s},
        {"Ist Milch kaufen erledigt?", std::nullopt},
        {"hak a ab", std::nullopt},
    });
}

// A phrase is read whole, with all its day words: the ordinal before "of" and the month, the
// spaced numeric date, the year first, the weekday a week on; on Friday 25 December.
TEST(CalendarParsing, DatePhrasesAreReadWithAllTheirWords) {
    // A phrase changes the day its weekday would give alone: Monday is the 28th, "Monday in two
    // weeks" 11 January and "a week from Monday" 4 January. "Nächsten Freitag" said on a Friday is
    // 1 January, not today, while "next Monday" is the coming one, the 28th. "Letzten Freitag" is
    // the 18th. Of a range the first day is returned. In "den 2 Kindern" the number counts
    // children, so "morgen" decides, and "Ostermontag" must not be read as a plain Monday.
    expectMapped<QDate>(dayIn, {
        {"What's on the 3rd of March?", QDate(2027, 3, 3)},
        {"What's on 3rd March 2027?", QDate(2027, 3, 3)},
        {"What's on March the 3rd?", QDate(2027, 3, 3)},
        {"What's on March 3rd?", QDate(2027, 3, 3)},
        {"Vad händer den 3:e mars?", QDate(2027, 3, 3)},
        {"Was steht am 3. 3. 2027 an?", QDate(2027, 3, 3)},
        {"Was steht am 3.3. 2027 an?", QDate(2027, 3, 3)},
        {"What's on 2028/03/04?", QDate(2028, 3, 4)},
        {"Vad händer 2028/03/04?", QDate(2028, 3, 4)},
        {"Was steht am 2028.03.04 an?", QDate(2028, 3, 4)},
        {"Was steht Freitag in einer Woche an?", QDate(2027, 1, 1)},
        {"Vad händer fredag om en vecka?", QDate(2027, 1, 1)},
        {"What's on Monday in two weeks?", QDate(2027, 1, 11)},
        {"Was steht am Freitagabend an?", QDate(2026, 12, 25)},
        {"Was steht in drei Tagen an?", QDate(2026, 12, 28)},
        {"What's on in two days?", QDate(2026, 12, 27)},
        {"Vad händer om tre dagar?", QDate(2026, 12, 28)},
        {"Was stand gestern an?", QDate(2026, 12, 24)},
        {"What did I have yesterday?", QDate(2026, 12, 24)},
        {"Vad hände i går?", QDate(2026, 12, 24)},
        {"Was war vor 3 Tagen?", QDate(2026, 12, 22)},
        {"Was steht in einem Tag an?", QDate(2026, 12, 26)},
        {"Was steht am 3ten März an?", QDate(2027, 3, 3)},
        {"Erinnere mich bis zum 28. an die Steuer", QDate(2026, 12, 28)},
        {"What's on a week from Monday?", QDate(2027, 1, 4)},
        {"Was steht nächsten Freitag an?", QDate(2027, 1, 1)},
        {"What's on next Monday?", QDate(2026, 12, 28)},
        {"Was steht zwischen dem 3. und 5. März an?", QDate(2027, 3, 3)},
        {"Was steht vom 3.-5. März 2028 an?", QDate(2028, 3, 3)},
        {"What's on between the 3rd and 5th of March?", QDate(2027, 3, 3)},
        {"What was on two days ago?", QDate(2026, 12, 23)},
        {"Was war letzten Freitag?", QDate(2026, 12, 18)},
        {"What was on last Monday?", QDate(2026, 12, 21)},
        {"Vad hände i måndags?", QDate(2026, 12, 21)},
        {"Was steht Freitag nächste Woche an?", QDate(2027, 1, 1)},
        {"What's on Tuesday next week?", QDate(2026, 12, 29)},
        {"Vad händer på onsdag nästa vecka?", QDate(2026, 12, 30)},
        {"Lägg in bio i kväll kl 8", QDate(2026, 12, 25)},
        {"Vad händer den 1?", QDate(2027, 1, 1)},
        {"Lägg in möte den 3 kl 10", QDate(2027, 1, 3)},
        // Near misses: a number after "den" that counts something, a weekday inside a holiday.
        {"Erinnere mich morgen, den 2 Kindern zu schreiben", QDate(2026, 12, 26)},
        {"Was steht Ostermontag an?", std::nullopt},
        {"Was steht Karfreitag an?", std::nullopt},
        {"What's on Easter Sunday?", std::nullopt},
    });
}

// Day words no reader reads whole are said back as written; the same words in a title, a
// word or a phrase that names no day are not.
TEST(CalendarParsing, DayWordsThatAreNotReadAreSaidBack) {
    // Where a message mixes words that can and cannot be read, the unread ones are said back: "am
    // Freitag in KW 3" gives "KW 3", since taking the Friday alone could pick the wrong week. The
    // same words after a day that was understood belong to the title: "tomorrow to buy Halloween
    // candy" is a plain reminder for tomorrow. Weeks that other readers handle, such as "in zwei
    // Wochen", must not show up here.
    expectMapped<QString>(unreadableIn, {
        {"Was steht Ostern an?", u"Ostern"_s},
        {"Was steht Pfingsten an?", u"Pfingsten"_s},
        {"What's on Easter Sunday?", u"Easter Sunday"_s},
        {"Remind me to call Anna on Easter", u"Easter"_s},
        {"Vad händer på påskdagen?", u"påskdagen"_s},
        {"Vad händer på midsommarafton?", u"midsommarafton"_s},
        {"Was steht in KW 3 an?", u"KW 3"_s},
        {"What's on in week 3?", u"week 3"_s},
        {"Vad händer vecka 3?", u"vecka 3"_s},
        {"Was steht Ende des Monats an?", u"Ende des Monats"_s},
        {"What's on at the end of the month?", u"the end of the month"_s},
        {"Vad händer i slutet av månaden?", u"i slutet av månaden"_s},
        {"Was steht am Monatsersten an?", u"Monatsersten"_s},
        {"Was steht Mitte März an?", u"Mitte März"_s},
        {"Was steht am dritten März an?", u"dritten März"_s},
        {"What's on March third?", u"March third"_s},
        {"Vad händer den tredje mars?", u"tredje mars"_s},
        {"Was steht am Freitag in KW 3 an?", u"KW 3"_s},
        {"What's on 20270303?", u"20270303"_s},
        {"Trag am 20270303 Zahnarzt ein", u"20270303"_s},
        {"Was steht am Wochenende an?", u"Wochenende"_s},
        {"What's on next month?", u"next month"_s},
        {"Was steht Ende der Woche an?", u"Ende der Woche"_s},
        {"Erinnere mich morgen, das Wochenende zu planen", std::nullopt},
        {"Was steht am dritten an?", u"am dritten"_s},
        {"What's on on the third?", u"on the third"_s},
        {"Was steht in einem Monat an?", u"in einem Monat"_s},
        {"Was steht in der 10. KW an?", u"10. KW"_s},
        {"Vad händer v. 10?", u"v. 10"_s},
        {"Was steht übernächsten Freitag an?", u"übernächsten Freitag"_s},
        {"What's on Wednesday after next?", u"Wednesday after next"_s},
        {"Was steht am zweiten Weihnachtsfeiertag an?", u"zweiten Weihnachtsfeiertag"_s},
        {"Vad händer på annandag jul?", u"annandag jul"_s},
        {"What's on on Halloween?", u"Halloween"_s},
        {"Remind me tomorrow to buy Halloween candy", std::nullopt},
        {"Remind me tomorrow to call Bob the second time", std::nullopt},
        {"Erinnere mich morgen, in einem Monat zu kündigen", std::nullopt},
        {"Erinnere mich morgen an Rechnung 20261215", std::nullopt},
        {"Erinnere mich morgen an den Bericht für KW 3", std::nullopt},
        {"Remind me tomorrow to do the homework for week 3", std::nullopt},
        {"Erinnere mich am 0.5. an die Miete", u"0.5"_s},
        {"Erinnere mich morgen, Ostern zu planen", std::nullopt},
        {"Remind me to buy Easter eggs", std::nullopt},
        {"Kauf Ostereier", std::nullopt},
        {"Erinnere mich an das Osternest", std::nullopt},
        {"Was steht diese Woche an?", std::nullopt},
        {"Was steht in zwei Wochen an?", std::nullopt},
        {"Remind me tomorrow that the first may be late", std::nullopt},
        {"Trag Viertelfinale am 3. März ein", std::nullopt},
        {"What's on the 3rd of March?", std::nullopt},
        {"Treffen morgen um 10.30.", std::nullopt},
    });
}

// A day the month lacks says which month and how long it is; a day or month no calendar has
// is only unreadable.
TEST(CalendarParsing, ADayTheMonthLacksNamesTheMonthsLength) {
    // This gives nothing both for a date that was read and for one that is unreadable without a
    // short month. The last three checks therefore rest on DatesThatCannotBeRead, which shows that
    // the same dates are unreadable at all.
    const auto shortMonthIn = [](const QString& text) {
        const std::optional<CalendarParsing::UnreadableDate> date =
            CalendarParsing::unreadableDate(text, CalendarMath::startOfDay(now));
        return date ? date->shortMonth : std::nullopt;
    };
    using CalendarParsing::ShortMonth;
    EXPECT_EQ(shortMonthIn(u"Was steht am 29.02.2027 an?"_s), (ShortMonth{2, 2027, 28}));
    // 2100 divides by 100 but not by 400, so it is no leap year and its February has 28 days.
    EXPECT_EQ(shortMonthIn(u"What's on February 29, 2100?"_s), (ShortMonth{2, 2100, 28}));
    EXPECT_EQ(shortMonthIn(u"Vad händer 2027-04-31?"_s), (ShortMonth{4, 2027, 30}));
    EXPECT_EQ(shortMonthIn(u"Was steht am 31.4. an?"_s), (ShortMonth{4, std::nullopt, 30}));
    // Without a year February is given 29 days, the longest it can be, while a written 2027 gives
    // 28. The day 30 fails either way.
    EXPECT_EQ(shortMonthIn(u"Was steht am 30. Februar an?"_s), (ShortMonth{2, std::nullopt, 29}));
    EXPECT_EQ(shortMonthIn(u"Was steht am 32.1. an?"_s), std::nullopt);
    EXPECT_EQ(shortMonthIn(u"What's on 13/45/2027?"_s), std::nullopt);
    EXPECT_EQ(shortMonthIn(u"What's on the 32nd?"_s), std::nullopt);
}

// Times as said: day parts that belong to the day or the hour move it past noon, halves and
// quarters, noon and midnight, 12 am and 12 pm; a day-part word inside a title does not.
TEST(CalendarParsing, TimesOfDayAsSaid) {
    // The German "am" must not be taken for the English one: "um 12 am Freitag" is noon, but "at
    // 12 am Monday" is midnight. In a range the first hour counts, and the mark at its end applies
    // to it where that makes sense: "from 8 to 10 pm" starts at 20:00, but "from 11 to 1 pm" at
    // 11:00. "Abend" adds twelve hours to "halb 8", giving 19:30, while "heute Nacht um 2" stays
    // at 2:00. In "Elternabend um 8" the evening is part of a noun and moves nothing.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"heute Abend um 8", ClockTime{20, 0}},
        {"tonight at 8", ClockTime{20, 0}},
        {"um 7 Uhr abends", ClockTime{19, 0}},
        {"kl 7 på kvällen", ClockTime{19, 0}},
        {"i morgon kväll kl 8", ClockTime{20, 0}},
        {"Freitagabend um 8", ClockTime{20, 0}},
        {"tomorrow afternoon at 3", ClockTime{15, 0}},
        {"heute Nacht um 2", ClockTime{2, 0}},
        {"morgen früh um 8", ClockTime{8, 0}},
        {"at 8 pm", ClockTime{20, 0}},
        {"tonight at 8 am", ClockTime{8, 0}},
        {"halb 8", ClockTime{7, 30}},
        {"heute Abend um halb 8", ClockTime{19, 30}},
        {"half past 7", ClockTime{7, 30}},
        {"halv 8", ClockTime{7, 30}},
        {"halb acht", ClockTime{7, 30}},
        {"Viertel nach 3", ClockTime{3, 15}},
        {"Viertel vor 3", ClockTime{2, 45}},
        {"quarter past 3", ClockTime{3, 15}},
        {"quarter to 3", ClockTime{2, 45}},
        {"kvart över 3", ClockTime{3, 15}},
        {"kvart i 3", ClockTime{2, 45}},
        {"at noon", ClockTime{12, 0}},
        {"heute Mittag", ClockTime{12, 0}},
        {"mittags um 1", ClockTime{13, 0}},
        {"at midnight", ClockTime{0, 0}},
        {"um Mitternacht", ClockTime{0, 0}},
        {"12 am", ClockTime{0, 0}},
        {"12 pm", ClockTime{12, 0}},
        {"um 12 am Freitag", ClockTime{12, 0}},
        {"Treffen um 12 am Bahnhof", ClockTime{12, 0}},
        {"um 8 am 3. März", ClockTime{8, 0}},
        {"Viertel nach 3 am Bahnhof", ClockTime{3, 15}},
        {"at 12 am Monday", ClockTime{0, 0}},
        {"at 12 am tomorrow", ClockTime{0, 0}},
        {"at 8 p.m.", ClockTime{20, 0}},
        {"at 7:30 a.m.", ClockTime{7, 30}},
        {"von 8 bis 10 Uhr", ClockTime{8, 0}},
        {"8-10 Uhr", ClockTime{8, 0}},
        {"from 8 to 10 pm", ClockTime{20, 0}},
        {"from 11 to 1 pm", ClockTime{11, 0}},
        {"mellan 8 och 10", ClockTime{8, 0}},
        {"von 3 Leuten um 9", ClockTime{9, 0}},
        {"um acht Uhr", ClockTime{8, 0}},
        {"at eight pm", ClockTime{20, 0}},
        {"at seven o'clock in the evening", ClockTime{19, 0}},
        {"klockan åtta", ClockTime{8, 0}},
        {"at one point", std::nullopt},
        {"Elternabend um 8", ClockTime{8, 0}},
        {"evening class at 7", ClockTime{7, 0}},
        {"Viertelfinale um 3", ClockTime{3, 0}},
        {"High Noon um 20 Uhr", ClockTime{20, 0}},
        {"High Noon", std::nullopt},
        {"um 25 Euro teurer", std::nullopt},
        {"um 25 Uhr", std::nullopt},
        {"13 pm", std::nullopt},
        {"12:60", std::nullopt},
    });
}

// These are the texts for which the time reader finds no time although a clock was clearly meant,
// such as "um 25 Uhr", "13 pm" and "12:60". The word before the number is said back with it when
// there is one. "Um 25 Euro" is a price, and a clock that can be read gives nothing here.
TEST(CalendarParsing, TimeWordsThatNameNoTimeAreSaidBack) {
    expectMapped<QString>(CalendarParsing::unreadableTime, {
        {"Trag morgen um 25 Uhr Kino ein", u"um 25 Uhr"_s},
        {"Remind me tomorrow at 13 pm", u"at 13 pm"_s},
        {"Zahnarzt 13 pm", u"13 pm"_s},
        {"möte kl 12:60", u"kl 12:60"_s},
        {"at 7:75", u"at 7:75"_s},
        {"kl 25", u"kl 25"_s},
        {"halb 25", u"halb 25"_s},
        {"um 25 Euro teurer", std::nullopt},
        {"heute Abend um 8", std::nullopt},
        {"Treffen morgen um 10.30.", std::nullopt},
    });
}

// Time words leave the title; a title holding a day-part or time word keeps it.
TEST(CalendarParsing, TimeWordsLeaveTitles) {
    // Each phrase the day and time readers understand has to leave as a whole; a leftover "halb"
    // or "next week" would end up in the title. The same small words stay when they belong to the
    // entry: "from March 3 to 5" goes, but "call from Bob" keeps its "from". "Evening class",
    // "Elternabend" and "High Noon" keep words that elsewhere tell the time.
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Trag am Freitag um halb 8 Kino ein", u"Kino"_s},
        {"Trag heute Abend um 8 Kino ein", u"Kino"_s},
        {"Add dinner tonight at 8", u"Dinner"_s},
        {"Lägg in bio fredag kväll kl 7", u"Bio"_s},
        {"Add dentist on the 3rd of March at 9 am", u"Dentist"_s},
        {"Trag am 3. 3. 2027 Zahnarzt ein", u"Zahnarzt"_s},
        {"Trag am 2028/03/04 Zahnarzt ein", u"Zahnarzt"_s},
        {"Trag am 3ten März Zahnarzt ein", u"Zahnarzt"_s},
        {"Trag vom 3. bis 5. März Urlaub ein", u"Urlaub"_s},
        {"Trag nächsten Mittwoch Zahnarzt ein", u"Zahnarzt"_s},
        {"Add vacation to my calendar from March 3 to 5", u"Vacation"_s},
        {"Add call from Bob to my calendar tomorrow", u"Call from Bob"_s},
        {"Add dentist on 2028/03/04 at 10 to my calendar", u"Dentist"_s},
        {"Trag Freitag in einer Woche Zahnarzt ein", u"Zahnarzt"_s},
        {"Lägg in tandläkare fredag om en vecka", u"Tandläkare"_s},
        {"Add yoga to my calendar tomorrow from 8 to 10 pm", u"Yoga"_s},
        {"Add yoga to my calendar Tuesday next week at 8 p.m.", u"Yoga"_s},
        {"Lägg in yoga i morgon mellan 8 och 10", u"Yoga"_s},
        {"Trag in drei Tagen Yoga ein", u"Yoga"_s},
        {"Trag morgen um acht Uhr Yoga ein", u"Yoga"_s},
        {"Lägg in yoga i morgon klockan åtta", u"Yoga"_s},
        {"Add evening class tomorrow at 7", u"Evening class"_s},
        {"Trag morgen um 19 Uhr Elternabend ein", u"Elternabend"_s},
        {"Trag morgen um 18 Uhr Viertelfinale ein", u"Viertelfinale"_s},
        {"Trag High Noon morgen um 20 Uhr ein", u"High Noon"_s},
    });
    // The day and clock may stand before or after the thing to remember and leave in both places.
    // "To" and "in a week" are easily confused with parts of the title, and "2 and 3 cables" has
    // to keep its numbers although they look like a range of hours.
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"remind me tonight at 8 to call mom", u"Call mom"_s},
        {"remind me to call mom tonight at 8", u"Call mom"_s},
        {"remind me to call Bob in a week", u"Call Bob"_s},
        {"remind me tomorrow to buy 2 and 3 cables", u"Buy 2 and 3 cables"_s},
        {"Erinnere mich heute Abend um halb 8 daran, den Müll rauszubringen", u"Den Müll rausbringen"_s},
        {"påminn mig att ringa mamma i morgon kväll kl 7", u"Ringa mamma"_s},
    });
}

// Minutes before and after an hour or its half, twelve at noon and at night, and the words
// around a clock that say which half of the day it is in; counts and ranges are no time.
TEST(CalendarParsing, MinutesAroundAnHourAndTheHalfOfTheDay) {
    // "Halb eins" is half an hour before one: 12:30 with "mittags" but 0:30 with "heute Nacht".
    // Minutes are counted from the half hour too, so "fünf vor halb acht" is 7:30 less 5, which is
    // 7:25. After "kl" the Swedish "till" spans hours, so "kl 10 till 11" is 10:00, whereas "kl 10
    // i 8" is ten minutes to eight. The English "ten till eight" is 7:50. A noun after the
    // numbers, as in "five to ten people", makes them a count.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"morgen mittags um halb eins", ClockTime{12, 30}},
        {"i morgon mitt på dagen kl halv ett", ClockTime{12, 30}},
        {"mittags um Viertel vor eins", ClockTime{12, 45}},
        {"kvart i ett på eftermiddagen", ClockTime{12, 45}},
        {"quarter to one in the afternoon", ClockTime{12, 45}},
        {"heute Nacht um halb eins", ClockTime{0, 30}},
        {"um 12 Uhr nachts", ClockTime{0, 0}},
        {"kl 12 på natten", ClockTime{0, 0}},
        {"mittags um 12", ClockTime{12, 0}},
        {"um 5 nach 8", ClockTime{8, 5}},
        {"um 10 vor 8", ClockTime{7, 50}},
        {"zwanzig nach acht", ClockTime{8, 20}},
        {"fünf vor halb acht", ClockTime{7, 25}},
        {"fünf nach halb acht", ClockTime{7, 35}},
        {"fem i halv åtta", ClockTime{7, 25}},
        {"five past 8", ClockTime{8, 5}},
        {"at ten to 8", ClockTime{7, 50}},
        {"twenty-five past 7 pm", ClockTime{19, 25}},
        {"fem över åtta", ClockTime{8, 5}},
        {"tio i åtta", ClockTime{7, 50}},
        {"kl 10 i 8", ClockTime{7, 50}},
        {"heute Abend um 5 nach 8", ClockTime{20, 5}},
        {"buy 2 to 3 apples", std::nullopt},
        {"invite five to ten people", std::nullopt},
        {"invite five to ten friends", std::nullopt},
        // "till" after "kl" spans hours; Swedish says the minutes to with "i".
        {"på fredag kl 9 till 10", ClockTime{9, 0}},
        {"kl 10 till 11", ClockTime{10, 0}},
        {"klockan 10 till 11", ClockTime{10, 0}},
        {"ten till eight", ClockTime{7, 50}},
        {"buy two to three apples", std::nullopt},
        {"ten to eight", ClockTime{7, 50}},
        {"3 i 1 schampo", std::nullopt},
        {"Seite 5 von 8", std::nullopt},
    });
}

// The clock after "um", "at" or "kl" is the one asked for; a range of days before a month is
// no range of hours; a bare part of the day counts next to its clock only.
TEST(CalendarParsing, TheClockAskedForWinsOverTimesInTheTitle) {
    // The clock that belongs to the request wins wherever it stands: "um 9 an die Party von 20 bis
    // 23 Uhr" is 9:00, but without the "um 9" the same range gives 20:00. "Heute Abend" reaches a
    // clock some words away unless that clock has a day of its own, as in "morgen um 10 das
    // Treffen für heute Abend". The pair with "İlkay" and "Ilkay" is there because İ can turn into
    // two characters in lower case, so a position found in folded text may not fit the original.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"Add dentist from 21 to 23 December at 10 am", ClockTime{10, 0}},
        {"Trag von 21 bis 23 Dezember um 10 Uhr Urlaub ein", ClockTime{10, 0}},
        {"Påminn mig mellan 21 och 23 december kl 10 om hyran", ClockTime{10, 0}},
        {"Trag vom 21. bis 23. Dezember Urlaub ein", std::nullopt},
        {"Erinnere mich am Freitag um 9 an die Party von 20 bis 23 Uhr", ClockTime{9, 0}},
        {"Trag die Party von 20 bis 23 Uhr ein", ClockTime{20, 0}},
        {"Erinnere mich am Freitag um 9 an das Konzert am Abend", ClockTime{9, 0}},
        {"Erinnere mich am Abend um 8 an das Konzert", ClockTime{20, 0}},
        {"um 8 Uhr am Abend", ClockTime{20, 0}},
        {"heute Abend gehe ich um 8 ins Kino", ClockTime{20, 0}},
        {"Trag für morgen um 12 am Hauptbahnhof das Treffen mit İlkay ein", ClockTime{12, 0}},
        {"Trag für morgen um 12 am Hauptbahnhof das Treffen mit Ilkay ein", ClockTime{12, 0}},
        {"İlkay um 12 am Freitag", ClockTime{12, 0}},
        // a day and its part far from a clock that has a day of its own
        {"Trag morgen um 10 das Treffen für heute Abend ein", ClockTime{10, 0}},
        {"Add a call tomorrow at 9 about the party tonight", ClockTime{9, 0}},
        {"Lägg in möte i morgon kl 10 om festen i kväll", ClockTime{10, 0}},
        {"Trag am Freitag um 7 das Essen für Samstagabend ein", ClockTime{7, 0}},
        {"Trag heute Abend das Essen mit Anna und Bob um 8 ein", ClockTime{20, 0}},
        {"Trag morgen Abend um 8 das Essen ein", ClockTime{20, 0}},
        {"Påminn mig i morgon kl 8 på kvällen om festen", ClockTime{20, 0}},
    });
}

// A weekday inside a compound title, or one that tells which thing is meant, is not the day:
// the day written with the clock, or after "am"/"on"/"på", is.
TEST(CalendarParsing, DayWordsInsideTitlesNameNoDay) {
    // A weekday inside another word names no day, so "Mittwochsrunde" alone gives nothing. With
    // two days in a message, the one tied to the request counts: "on Monday at 9 … for the Sunday
    // roast" is Monday the 28th, and "die Rechnung vom letzten Freitag" does not pull the reminder
    // back to the 18th. A day that describes a thing is still used when it stands alone, as in
    // "the email from yesterday".
    expectMapped<QDate>(dayIn, {
        {"Trag am Freitag um 10 Uhr Mittwochsrunde ein", QDate(2026, 12, 25)},
        {"Lägg in måndagsmöte på fredag kl 10", QDate(2026, 12, 25)},
        {"Trag Mittwochsrunde ein", std::nullopt},
        {"Remind me on Monday at 9 to buy meat for the Sunday roast", QDate(2026, 12, 28)},
        {"Erinnere mich am Montag um 9 an das Freitagsmeeting", QDate(2026, 12, 28)},
        {"Trag am Montag um 9 die Rechnung vom letzten Freitag ein", QDate(2026, 12, 28)},
        {"Trag am Montag um 9 das Gespräch von gestern ein", QDate(2026, 12, 28)},
        {"the email from yesterday", QDate(2026, 12, 24)},
        {"letzten Montag", QDate(2026, 12, 21)},
        {"i måndags", QDate(2026, 12, 21)},
        {"nächsten Freitag", QDate(2027, 1, 1)},
        {"Freitagabend", QDate(2026, 12, 25)},
        {"this evening at 8", QDate(2026, 12, 25)},
        {"heute Nachmittag um 3", QDate(2026, 12, 25)},
        {"i kväll kl 8", QDate(2026, 12, 25)},
        {"Karfreitag", std::nullopt},
    });
}

// A reminder's title begins after its "an", "to" or "om", not inside a time or day phrase;
// the request without it names the day and hour asked for.
TEST(CalendarParsing, ReminderTitlesBeginAfterTheTimeAndTheRequestKeepsIt) {
    // The word that opens a title also occurs inside times. In "at quarter to two to call Anna"
    // the second "to" opens it, and in "om tre dagar om hyran" the second "om". Taking the first
    // would make the title "Two to call Anna". A deadline goes with its preposition, so no "by" or
    // "bis" is left behind, while a day that describes the thing, as in "the email from Friday",
    // stays when the request has its own.
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"Remind me tomorrow at quarter to two to call Anna", u"Call Anna"_s},
        {"Remind me tomorrow at quarter to 5 to call the baker", u"Call the baker"_s},
        {"Remind me tomorrow at ten to 8 to call the baker", u"Call the baker"_s},
        {"Påminn mig om tre dagar om hyran", u"Hyran"_s},
        {"Erinnere mich morgen um 5 nach 8 an den Zahnarzt", u"Den Zahnarzt"_s},
        {"Remind me to call Anna at quarter to two", u"Call Anna"_s},
        {"Remind me to buy 2 to 3 apples", u"Buy 2 to 3 apples"_s},
        {"Erinnere mich jeden Freitag an Yoga", u"Yoga"_s},
        {"Erinnere mich am Montag um 9 an die Rechnung vom letzten Freitag", u"Die Rechnung vom letzten Freitag"_s},
        {"Remind me on Friday at 9 to buy meat for the Sunday roast", u"Buy meat for the Sunday roast"_s},
        // a deadline's words go with its day
        {"Remind me to pay the rent by Friday", u"Pay the rent"_s},
        {"Erinnere mich daran, die Miete bis Freitag zu zahlen", u"Die Miete zahlen"_s},
        {"Erinnere mich an die Miete bis zum 5. Januar", u"Die Miete"_s},
        {"Påminn mig att betala hyran senast på fredag", u"Betala hyran"_s},
        {"Remind me to pay the rent before Friday at 9", u"Pay the rent"_s},
        {"Påminn mig om hyran till fredag", u"Hyran"_s},
        // words like day words that say no day stay in the title
        {"Erinnere mich morgen an den Morgenlauf", u"Den Morgenlauf"_s},
        {"Erinnere mich übermorgen an den Morgen mit Anna", u"Den Morgen mit Anna"_s},
        {"Erinnere mich morgen an die Rechnung vom 5. Januar", u"Die Rechnung vom 5. Januar"_s},
        {"Remind me tomorrow to buy 2 apples", u"Buy 2 apples"_s},
        {"Remind me tomorrow about the email from Friday", u"The email from Friday"_s},
        {"Påminn mig i morgon om söndagsmiddagen", u"Söndagsmiddagen"_s},
        {"Påminn mig i morgon om hyran för förra fredagen", u"Hyran för förra fredagen"_s},
    });
    // The title is replaced by as many spaces as it has characters: "die Rechnung" becomes 12 and
    // "call Anna" 9. The length of the message stays the same, so positions found in this text
    // also fit the original. A message that is no reminder comes back unchanged.
    expectMapped<QString>(CalendarParsing::withoutReminderTitle, {
        {"Erinnere mich am Montag um 9 an die Rechnung", u"Erinnere mich am Montag um 9 an "_s + QString(12, u' ')},
        {"Remind me at 9 to call Anna", u"Remind me at 9 to "_s + QString(9, u' ')},
        {"Trag Yoga ein", u"Trag Yoga ein"_s},
    });
    // "Jeden", "every" and "varje" leave together with their weekday, or the title would read
    // "Jeden Yoga". A weekday built into the title's own word stays, as in "Mittwochsrunde".
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Trag jeden Freitag um 18 Uhr Yoga ein", u"Yoga"_s},
        {"Add yoga every Monday at 7", u"Yoga"_s},
        {"Lägg in yoga varje måndag kl 7", u"Yoga"_s},
        {"Trag am Freitag um 10 Uhr Mittwochsrunde ein", u"Mittwochsrunde"_s},
        {"Lägg in tandläkare i morgon kl 10", u"Tandläkare"_s},
    });
    // The comma before the day and the full stop after the clock have to go too, once the words
    // between them are taken out.
    expectMapped<QString>(taskTitleIn, {
        {"Ny uppgift: gå ut med soporna, i morgon kl 18.", u"Gå ut med soporna"_s},
    });
}

// A range of days ends on its last day; a single day is none.
TEST(CalendarParsing, TheLastDayOfARange) {
    // Each case gets the same first day, today's midnight, whatever its text says. The reader
    // looks for the end of the range from there: in "vom 25.12. bis 2.1." the end has no year, and
    // being after the start it is 2 January 2027.
    const QDateTime first = CalendarMath::startOfDay(now);
    const auto lastDay = [&](const QString& text) -> std::optional<QDate> {
        const std::optional<QDateTime> last = CalendarParsing::lastDayOfRange(text, first);
        return last ? std::optional(last->date()) : std::nullopt;
    };
    expectMapped<QDate>(lastDay, {
        {"Was steht vom 25. bis 27. Dezember an?", QDate(2026, 12, 27)},
        {"What's on between the 25th and 28th of December?", QDate(2026, 12, 28)},
        {"Vad händer 25-26 december?", QDate(2026, 12, 26)},
        {"Was steht vom 25.12. bis 2.1. an?", QDate(2027, 1, 2)},
        {"Was steht am 25. Dezember an?", std::nullopt},
    });
}

// A moment counted from now, in minutes; a span without its length is said back; counts of
// other things and clocks are none.
TEST(CalendarParsing, MinutesAndHoursFromNow) {
    // Hours are turned into minutes and their parts added: "an hour and a half" is 60 + 30 = 90,
    // "en kvart" 15. The span has to follow "in" or "om" as a length of time, so "die 20 Minuten
    // Meditation" is the thing to remember and not a delay. Days are left to the day reader, which
    // is why "in 3 days" gives nothing here.
    expectMapped<int>(CalendarParsing::minutesAhead, {
        {"Remind me in 20 minutes to check the oven", 20},
        {"Erinnere mich in 20 Minuten an den Tee", 20},
        {"Remind me in two hours to call Bob", 120},
        {"Erinnere mich in einer Stunde an die Wäsche", 60},
        {"Erinnere mich in einer halben Stunde an den Kuchen", 30},
        {"Påminn mig om en kvart att ta ut brödet", 15},
        {"Påminn mig om en timme att ringa Bob", 60},
        {"Remind me in an hour and a half to leave", 90},
        {"Remind me in half an hour to stretch", 30},
        {"Påminn mig om 3 timmar om tvätten", 180},
        // near misses
        {"Remind me in 3 days to pay", std::nullopt},
        {"Erinnere mich an die 20 Minuten Meditation", std::nullopt},
        {"Remind me to run 20 minutes tomorrow", std::nullopt},
        {"Påminn mig om timmen med Anna", std::nullopt},
        {"Erinnere mich morgen um 9 an den Termin", std::nullopt},
    });
    const auto span = [](const QString& text) { return CalendarParsing::unreadableSpan(text); };
    // "A few" or "ein paar" gives no number to count with, so the phrase is returned as written,
    // with its preposition. A span that minutesAhead can read must give nothing here.
    expectMapped<QString>(span, {
        {"Erinnere mich in ein paar Minuten an den Tee", u"in ein paar Minuten"_s},
        {"Remind me in a few hours to call Bob", u"in a few hours"_s},
        {"Påminn mig om några minuter om teet", u"om några minuter"_s},
        {"Remind me in 20 minutes to call Bob", std::nullopt},
    });
}

// Hours said roughly or in words are that hour; counts after the same words are no hour.
TEST(CalendarParsing, HoursSaidRoughlyOrInWords) {
    // Words such as "gegen", "around" and "vid" lead to an hour unless a noun follows the number:
    // "around 20 guests" and "um acht Personen" are counts. "Vid" has to be a whole word, or
    // "David 9" would be nine o'clock. "Half past twelve tonight" is 0:30, not 12:30, because the
    // night decides which twelve is meant.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"Trag morgen gegen 9 Zahnarzt ein", ClockTime{9, 0}},
        {"Add dentist tomorrow around 9", ClockTime{9, 0}},
        {"Lägg in tandläkare i morgon runt 9", ClockTime{9, 0}},
        {"Lägg in tandläkare i morgon vid 9-tiden", ClockTime{9, 0}},
        {"Lägg in tandläkare i morgon vid niotiden", ClockTime{9, 0}},
        {"Lägg in tandläkare i morgon vid 9", ClockTime{9, 0}},
        {"Lägg in tandläkare i morgon vid ungefär 9 i kalendern", ClockTime{9, 0}},
        {"Lägg in möte i morgon vid 14.30", ClockTime{14, 30}},
        {"Trag morgen um acht Zahnarzt ein", ClockTime{8, 0}},
        {"Add dentist tomorrow at eight", ClockTime{8, 0}},
        {"Remind me tomorrow at half past noon", ClockTime{12, 30}},
        {"Remind me at half past twelve tonight", ClockTime{0, 30}},
        {"Påminn mig halv ett i natt", ClockTime{0, 30}},
        // near misses
        {"Add dinner for around 20 guests tomorrow", std::nullopt},
        {"Ich war gegen 20 Leute", std::nullopt},
        {"Remind me at one point tomorrow", std::nullopt},
        {"Wir sind um acht Personen mehr", std::nullopt},
        {"Remind me tomorrow to look at two apartments", std::nullopt},
        {"Lägg in middag i morgon vid 3 tillfällen", std::nullopt},
        {"Lägg in fest i morgon vid 20 gäster", std::nullopt},
        {"Lägg in David 9 i morgon", std::nullopt},
    });
    const auto title = [](const QString& text) { return CalendarParsing::eventTitle(text); };
    // Messages from the table above, now read for their titles. The word that makes the hour rough
    // has to leave with it: "vid ungefär 9" must not leave "ungefär" behind, and "9-tiden" goes as
    // one word.
    expectMapped<QString>(title, {
        {"Lägg in tandläkare i morgon runt 9", u"Tandläkare"_s},
        {"Lägg in tandläkare i morgon vid ungefär 9", u"Tandläkare"_s},
        {"Lägg in tandläkare i morgon vid 9", u"Tandläkare"_s},
        {"Trag morgen um acht Zahnarzt ein", u"Zahnarzt"_s},
        {"Lägg in tandläkare i morgon vid 9-tiden", u"Tandläkare"_s},
    });
}

// An hour from 1 to 6 said roughly is in the afternoon, since nobody books the dentist for
// "around 3" at night; a mark, a morning, a clock said plainly or a later hour keep their reading.
TEST(CalendarParsing, AnEarlyHourSaidRoughlyIsInTheAfternoon) {
    // Twelve hours are added to a rough hour from 1 to 6: "around 3" is 15:00 and "at about 5:30"
    // is 17:30. "Gegen 5 Uhr" stays at 5:00 because "Uhr" makes it a plain clock, and "am" or
    // "morgen früh" settle the half of the day themselves. Seven and twelve lie outside the range
    // and are left as they are.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"Add dentist tomorrow around 3", ClockTime{15, 0}},
        {"Trag morgen gegen 4 Zahnarzt ein", ClockTime{16, 0}},
        {"Trag Zahnarzt morgen um ca. 2 ein", ClockTime{14, 0}},
        {"Add dentist tomorrow at about 5:30", ClockTime{17, 30}},
        {"Lägg in tandläkare i morgon runt 3", ClockTime{15, 0}},
        {"Lägg in tandläkare i morgon vid tretiden", ClockTime{15, 0}},
        {"Add dentist tomorrow around three", ClockTime{15, 0}},
        // near misses
        {"Add dentist tomorrow around 3 am", ClockTime{3, 0}},
        {"Trag morgen früh gegen 5 Joggen ein", ClockTime{5, 0}},
        {"Add run tomorrow morning around 6", ClockTime{6, 0}},
        {"Trag morgen gegen 5 Uhr Bäcker ein", ClockTime{5, 0}},
        {"Add dentist tomorrow at 3", ClockTime{3, 0}},
        {"Add dentist tomorrow around 7", ClockTime{7, 0}},
        {"Add dentist tomorrow around 12", ClockTime{12, 0}},
    });
}

// The small hours of a night said with its day come after that day's midnight; a night without
// its day or an evening hour does not.
TEST(CalendarParsing, TheSmallHoursOfANightSaidWithItsDay) {
    // The flag is asked of SpokenTime directly, because the clock alone cannot show it: "half past
    // twelve tonight" on the 25th is 0:30 on the 26th. "Tomorrow at 1 am" is already an hour of
    // tomorrow and must not be moved a day further. The plain bool is wrapped because the tables
    // hold optional answers.
    const auto after = [](const QString& text) { return std::optional(SpokenTime::read(text).afterMidnight); };
    expectMapped<bool>(after, {
        {"Remind me at half past twelve tonight", true},
        {"Påminn mig halv ett i natt", true},
        {"Remind me tomorrow night at 12", true},
        {"Erinnere mich morgen Nacht um 12 an den Müll", true},
        {"Erinnere mich heute Nacht um 2 an den Müll", true},
        {"Remind me tonight at 8", false},
        {"Erinnere mich um 12 Uhr nachts an den Müll", false},
        {"Remind me tomorrow at 1 am", false},
    });
}

// "heute morgn" is this morning as "heute morgen" is.
TEST(CalendarParsing, ATypedMorningAfterTodayIsToday) {
    // The misspelled word means two things: after "heute" it is the morning of the 25th, alone it
    // is tomorrow, the 26th. Correcting the spelling to "tomorrow" without looking at the word
    // before it would break the first case.
    expectMapped<QDate>(dayIn, {
        {"Erinnere mich heute morgn um 11 an den Bus", QDate(2026, 12, 25)},
        {"Erinnere mich morgn um 11 an den Bus", QDate(2026, 12, 26)},
    });
}

namespace {

// A period as its first and last day, both included. The list is filled when separate days were
// named, as in "am 28. und 30. Dezember", where the 29th between them is not asked about. It stays
// empty when the whole range counts.
struct Days {
    QDate first;
    QDate last;
    QList<QDate> only;
    bool operator==(const Days&) const = default;
};

// A failure shows how many single days were found, not which ones, so two results that differ in
// those days alone print the same text.
void PrintTo(const Days& days, std::ostream* out) {
    *out << days.first.toString(Qt::ISODate).toStdString() << ".." << days.last.toString(Qt::ISODate).toStdString()
         << " only " << days.only.size();
}

}

// The periods an agenda question names, on Friday 25 December 2026.
TEST(CalendarParsing, PeriodsAsked) {
    // Reduces the moments to dates, so the tables compare whole days.
    const auto period = [](const QString& text) -> std::optional<Days> {
        const std::optional<CalendarParsing::Period> found = CalendarParsing::askedPeriod(text, now);
        if (!found)
            return std::nullopt;
        return Days{found->first.date(), found->last.date(), found->only};
    };
    const QDate monday(2026, 12, 28);
    expectMapped<Days>(period, {
        {"Was stand letzte Woche an?", Days{QDate(2026, 12, 14), QDate(2026, 12, 20), {}}},
        {"What did I have last week?", Days{QDate(2026, 12, 14), QDate(2026, 12, 20), {}}},
        {"Vad hade jag förra veckan?", Days{QDate(2026, 12, 14), QDate(2026, 12, 20), {}}},
        {"What did I have on Monday?", Days{QDate(2026, 12, 21), QDate(2026, 12, 21), {}}},
        {"Was stand am Montag in meinem Kalender?", Days{QDate(2026, 12, 21), QDate(2026, 12, 21), {}}},
        {"What was on Friday?", Days{QDate(2026, 12, 18), QDate(2026, 12, 18), {}}},
        {"What do I have from Monday to Wednesday?", Days{monday, QDate(2026, 12, 30), {}}},
        {"Vad har jag från måndag till onsdag?", Days{monday, QDate(2026, 12, 30), {}}},
        {"Was steht von Montag bis Mittwoch an?", Days{monday, QDate(2026, 12, 30), {}}},
        {"What's on from December 28 to December 30?", Days{monday, QDate(2026, 12, 30), {}}},
        {"What's on between December 28 and 30?", Days{monday, QDate(2026, 12, 30), {}}},
        {"What's on December 28-30?", Days{monday, QDate(2026, 12, 30), {}}},
        {"Was steht vom 28. bis zum 30.12. an?", Days{monday, QDate(2026, 12, 30), {}}},
        {"Was steht vom 28. Dezember bis 3. Januar an?", Days{monday, QDate(2027, 1, 3), {}}},
        {"What's on from March 1 to March 31, 2027?", Days{QDate(2027, 3, 1), QDate(2027, 3, 31), {}}},
        {"Was steht am 28. und 30. Dezember an?", Days{monday, QDate(2026, 12, 30), {monday, QDate(2026, 12, 30)}}},
        {"Was steht am Wochenende an?", Days{QDate(2026, 12, 26), QDate(2026, 12, 27), {}}},
        {"What's on this weekend?", Days{QDate(2026, 12, 26), QDate(2026, 12, 27), {}}},
        {"Vad har jag i helgen?", Days{QDate(2026, 12, 26), QDate(2026, 12, 27), {}}},
        {"What did I have last weekend?", Days{QDate(2026, 12, 19), QDate(2026, 12, 20), {}}},
        // one day said plainly, clocks and counts are no period
        {"Was steht am Montag an?", std::nullopt},
        {"What did I have last Monday?", std::nullopt},
        {"What do I have next week?", std::nullopt},
        {"Was habe ich morgen von 8 bis 10 Uhr vor?", std::nullopt},
        {"What's on tomorrow from 9 to 5?", std::nullopt},
        {"Was steht am 28. Dezember an?", std::nullopt},
        {"Was steht heute und morgen an?", std::nullopt},
    });
}

// More periods as people ask for them, on Friday 25 December 2026: counted days from today on,
// months, short weekdays, days of a month without it, holidays, the weeks around this one. A
// range under way is the one asked about.
TEST(CalendarParsing, PeriodsAskedInEveryForm) {
    // Builds a reader for a given today. The moment is captured by value because the returned
    // function outlives this call and its parameter, which may be a temporary, as in the calls at
    // the end of this test.
    const auto periodOn = [](const QDateTime& on) {
        return [on](const QString& text) -> std::optional<Days> {
            const std::optional<CalendarParsing::Period> found = CalendarParsing::askedPeriod(text, on);
            if (!found)
                return std::nullopt;
            // The dates alone would hide a period that starts at some hour of its first day, so
            // the start is checked to be midnight.
            EXPECT_EQ(found->first, CalendarMath::startOfDay(found->first)) << text.toStdString();
            return Days{found->first.date(), found->last.date(), found->only};
        };
    };
    // Counted days include today: three days are the 25th, 26th and 27th, and two weeks end on 7
    // January, the fourteenth day.
    const Days nextThree{QDate(2026, 12, 25), QDate(2026, 12, 27), {}};
    const Days monToWed{QDate(2026, 12, 28), QDate(2026, 12, 30), {}};
    const Days january{QDate(2027, 1, 1), QDate(2027, 1, 31), {}};
    const Days weekBeforeLast{QDate(2026, 12, 7), QDate(2026, 12, 13), {}};
    const Days weekAfterNext{QDate(2027, 1, 4), QDate(2027, 1, 10), {}};
    // A range that is over moves to the next month, so "from the 22nd to the 24th" is in January,
    // unless the past tense keeps it in December. "Vom 24. bis 26." holds today and stays. Early
    // next week is Monday to Wednesday, the middle Tuesday to Thursday and late Thursday to
    // Sunday. "22 till 24" without "den" may mean hours and is left to bareNumberRange.
    expectMapped<Days>(periodOn(now), {
        {"Was habe ich in den nächsten drei Tagen?", nextThree},
        {"What do I have over the next 3 days?", nextThree},
        {"Vad har jag de närmaste tre dagarna?", nextThree},
        {"What's on the next two weeks?", Days{QDate(2026, 12, 25), QDate(2027, 1, 7), {}}},
        {"Was habe ich im Januar?", january},
        {"Vad har jag i januari?", january},
        {"What do I have in February?", Days{QDate(2027, 2, 1), QDate(2027, 2, 28), {}}},
        {"Was habe ich im Dezember?", Days{QDate(2026, 12, 1), QDate(2026, 12, 31), {}}},
        {"Was hatte ich im März?", Days{QDate(2026, 3, 1), QDate(2026, 3, 31), {}}},
        {"What's on next month?", january},
        {"Was habe ich Mo–Mi?", monToWed},
        {"Was habe ich von Mo bis Mi?", monToWed},
        {"What do I have Mon-Wed?", monToWed},
        {"Vad har jag mån–ons?", monToWed},
        {"Was habe ich von Donnerstag bis Samstag?", Days{QDate(2026, 12, 31), QDate(2027, 1, 2), {}}},
        {"What do I have from the 22nd to the 24th?", Days{QDate(2027, 1, 22), QDate(2027, 1, 24), {}}},
        {"Was habe ich vom 24. bis 26.?", Days{QDate(2026, 12, 24), QDate(2026, 12, 26), {}}},
        {"Was hatte ich vom 22. bis 24.?", Days{QDate(2026, 12, 22), QDate(2026, 12, 24), {}}},
        {"Vad har jag den 22 till den 24?", Days{QDate(2027, 1, 22), QDate(2027, 1, 24), {}}},
        {"Vad har jag den 26–28?", Days{QDate(2026, 12, 26), QDate(2026, 12, 28), {}}},
        {"Vad hade jag den 22:a till den 24:e?", Days{QDate(2026, 12, 22), QDate(2026, 12, 24), {}}},
        {"Was habe ich zwischen Weihnachten und Neujahr?", Days{QDate(2026, 12, 25), QDate(2027, 1, 1), {}}},
        {"What's on between Christmas and New Year's?", Days{QDate(2026, 12, 25), QDate(2027, 1, 1), {}}},
        {"Vad har jag mellan jul och nyår?", Days{QDate(2026, 12, 25), QDate(2027, 1, 1), {}}},
        {"Was steht vom 21. bis 26. Dezember an?", Days{QDate(2026, 12, 21), QDate(2026, 12, 26), {}}},
        {"Was hatte ich vorletzte Woche?", weekBeforeLast},
        {"What did I have the week before last?", weekBeforeLast},
        {"Vad hade jag förrförra veckan?", weekBeforeLast},
        {"What do I have the week after next?", weekAfterNext},
        {"Vad har jag veckan efter nästa?", weekAfterNext},
        {"Was habe ich übernächste Woche?", weekAfterNext},
        {"What do I have early next week?", monToWed},
        {"What do I have late next week?", Days{QDate(2026, 12, 31), QDate(2027, 1, 3), {}}},
        {"Was habe ich Ende nächster Woche?", Days{QDate(2026, 12, 31), QDate(2027, 1, 3), {}}},
        {"Vad har jag i slutet av nästa vecka?", Days{QDate(2026, 12, 31), QDate(2027, 1, 3), {}}},
        {"Was habe ich Mitte nächster Woche?", Days{QDate(2026, 12, 29), QDate(2026, 12, 31), {}}},
        // clocks, counts and a bare "so" are no period
        {"Was habe ich morgen von 8 bis 10 Uhr vor?", std::nullopt},
        {"What's on tomorrow from 9 to 5?", std::nullopt},
        {"Was mache ich so bis Mittwoch?", std::nullopt},
        {"Ich habe 3 Tage frei", std::nullopt},
        {"Vad har jag 22 till 24?", std::nullopt},
        {"Vad har jag mellan 22 och 24?", std::nullopt},
    });
    // On New Year's Eve and on 22 December a range holding the day stays in its year.
    expectMapped<Days>(periodOn(QDateTime(QDate(2026, 12, 31), QTime(10, 0), now.timeZone())), {
        {"Was steht vom 28. Dezember bis 3. Januar an?", Days{QDate(2026, 12, 28), QDate(2027, 1, 3), {}}},
        {"Was habe ich zwischen Weihnachten und Neujahr?", Days{QDate(2026, 12, 25), QDate(2027, 1, 1), {}}},
    });
    // With 22 December as today the range has begun on the 21st. Judging it by its first day alone
    // would call it past and move it to 2027.
    expectMapped<Days>(periodOn(QDateTime(QDate(2026, 12, 22), QTime(10, 0), now.timeZone())), {
        {"Was steht vom 21. bis 23. Dezember an?", Days{QDate(2026, 12, 21), QDate(2026, 12, 23), {}}},
    });
}

// Period words no reader reads are said back, never read as another period.
TEST(CalendarParsing, PeriodWordsNotReadAreSaidBack) {
    // The phrase is returned with its preposition, so it can be put into an answer as it stands. A
    // count is needed for a period: "in den nächsten drei Tagen" is read and gives nothing here,
    // "in den nächsten Tagen" has no length. Counting backwards, as in "in den letzten 3 Tagen",
    // is not read either and must not turn into the next three days. "In 3 Tagen" is one day and
    // no period.
    expectMapped<QString>(CalendarParsing::unreadPeriod, {
        {"Was habe ich in den nächsten Tagen?", u"in den nächsten Tagen"_s},
        {"What do I have over the next few days?", u"over the next few days"_s},
        {"Was hatte ich in den letzten 3 Tagen?", u"in den letzten 3 Tagen"_s},
        {"Was steht im Sommer an?", u"im Sommer"_s},
        {"What's on this year?", u"this year"_s},
        {"Vad har jag i år?", u"i år"_s},
        {"Was habe ich in den nächsten drei Tagen?", std::nullopt},
        {"Was habe ich in 3 Tagen?", std::nullopt},
        {"Was hatte ich vor 2 Tagen?", std::nullopt},
        {"What's on next month?", std::nullopt},
        {"Was steht heute an? Ich habe 3 Tage frei.", std::nullopt},
    });
}

// Two bare numbers as a range may be days or hours; marked, they are one or the other.
TEST(CalendarParsing, BareNumberRanges) {
    // The range is returned as typed, with its own dash or "till". Any mark settles the question
    // and gives nothing here: full stops or "den" make days, "Uhr", "pm" or minutes make hours. An
    // ISO date holds two dashes between numbers and must not be cut into a range.
    expectMapped<QString>(CalendarParsing::bareNumberRange, {
        {"Was habe ich 22-24?", u"22-24"_s},
        {"Vad har jag 22 till 24?", u"22 till 24"_s},
        {"What do I have 3–5?", u"3–5"_s},
        // near misses
        {"Was habe ich vom 22. bis 24.?", std::nullopt},
        {"Vad har jag den 22–24?", std::nullopt},
        {"Was habe ich morgen 8-10 Uhr?", std::nullopt},
        {"What's on tomorrow from 9 to 5 pm?", std::nullopt},
        {"Was habe ich am 22.12.-24.12.?", std::nullopt},
        {"What do I have 9:00-10:00?", std::nullopt},
        {"Was habe ich 2026-12-22?", std::nullopt},
    });
}

// Every way of asking for a repeating item says it was written once.
TEST(CalendarParsing, RepeatingRequests) {
    // One letter separates "montags" from "am Montag" and "Mondays" from "Monday", so the ending
    // of the weekday has to be looked at. "Montagsmeeting" has the same ending in front of a noun
    // and is no repetition.
    const auto repeats = [](const QString& text) { return std::optional(CalendarParsing::namesRepetition(text)); };
    expectMapped<bool>(repeats, {
        {"Erinnere mich montags um 8 an den Müll", true},
        {"Remind me on Mondays at 8 about the bins", true},
        {"Påminn mig på måndagar kl 8 om soporna", true},
        {"Erinnere mich jedes Jahr an Omas Geburtstag", true},
        {"Remind me every year about the tax", true},
        {"Erinnere mich monatlich an die Miete", true},
        {"Erinnere mich alle zwei Wochen an die Pflanzen", true},
        {"Add yoga every other Friday at 6", true},
        {"Lägg in yoga varannan fredag kl 18", true},
        {"Trag am Montag um 8 Müll ein", false},
        {"Remind me on Monday at 8 about the bins", false},
        {"Erinnere mich an das Montagsmeeting", false},
    });
    // The plural still names a day, the coming Monday, so the entry written once has a date.
    EXPECT_EQ(dayIn(u"Påminn mig på måndagar kl 8 om soporna"_s), QDate(2026, 12, 28));
}

// A title keeps the numbers that are no day or hour and the days and clocks it is about; the day
// and hour the request is due at leave it.
TEST(CalendarParsing, TitlesKeepTheNumbersAndDaysTheyAreAbout) {
    // The rule in these cases is whose day or hour it is. In "at 7 about the train at 7:45" the
    // request has its clock and the second one describes the train, so it stays. In "call Bob at
    // 12.50" there is no other clock, so it is the hour due and leaves. Day and hour are judged
    // apart: in "at 9 to call mom tomorrow" the hour is given but the day is not, so "tomorrow"
    // leaves. An amount without "at", as in "pay Bob 12.50", is no clock.
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"Remind me tomorrow to pay Bob 12.50", u"Pay Bob 12.50"_s},
        {"Erinnere mich morgen daran, Anna 12,50 € zu zahlen", u"Anna 12,50 € zahlen"_s},
        {"Påminn mig i morgon att betala Bob 12.50", u"Betala Bob 12.50"_s},
        {"Remind me tomorrow to read John 3:16", u"Read John 3:16"_s},
        {"Erinnere mich morgen daran, Johannes 3:16 zu lesen", u"Johannes 3:16 lesen"_s},
        {"Remind me tomorrow to buy 1/2 pound of butter", u"Buy 1/2 pound of butter"_s},
        {"Remind me tomorrow to call the 24/7 hotline", u"Call the 24/7 hotline"_s},
        {"Erinnere mich morgen daran, die Rechnung 2026/12 zu schicken", u"Die Rechnung 2026/12 schicken"_s},
        {"Remind me about the 2pm meeting", u"The 2pm meeting"_s},
        {"Remind me tomorrow at 9am about the 4th of July party", u"The 4th of July party"_s},
        {"Erinnere mich morgen um 9 an den 7:45-Zug", u"Den 7:45-Zug"_s},
        // the request names its own day or hour: the title's are what it is about
        {"Remind me tomorrow at 9 to book the flight for March 3", u"Book the flight for March 3"_s},
        {"Remind me at 7 about the train at 7:45", u"The train at 7:45"_s},
        {"Erinnere mich um 7 an den Zug um 7:45", u"Den Zug um 7:45"_s},
        {"Erinnere mich morgen an die Party am 3. März", u"Die Party am 3. März"_s},
        {"Påminn mig kl 7 om tåget kl 7.45", u"Tåget kl 7.45"_s},
        {"Påminn mig i morgon om festen den 3 mars", u"Festen den 3 mars"_s},
        // near misses: the day or hour the request is due at leaves the title
        {"Remind me to book the flight on March 3", u"Book the flight"_s},
        {"Remind me to call Bob at 12.50", u"Call Bob"_s},
        {"Erinnere mich an den Zug um 7:45", u"Den Zug"_s},
        {"Erinnere mich an die Party morgen um 9", u"Die Party"_s},
        {"Påminn mig om tåget i morgon kl 7.45", u"Tåget"_s},
        {"Remind me at 9 to call mom tomorrow", u"Call mom"_s},
        {"Remind me at 9 to call mom tonight", u"Call mom"_s},
        {"Erinnere mich um 9 an den Film heute Abend", u"Den Film"_s},
        // titles without a day or hour keep every word
        {"Remind me to buy 2 and 3 cables", u"Buy 2 and 3 cables"_s},
        {"Erinnere mich an die 3 Bücher für Anna", u"Die 3 Bücher für Anna"_s},
        {"Erinnere mich an den 90. Geburtstag von Oma am 3. März", u"Den 90. Geburtstag von Oma"_s},
        {"Remind me to send the report by 5 pm", u"Send the report"_s},
    });
    // "In 80 Tagen" stays in the title of the book, because Friday and ten o'clock are given, but
    // leaves "Trag in 80 Tagen Zahnarzt ein", where it is the day. Likewise "the 4th of July
    // party" keeps its date as part of a name, while "on the 4th of July" loses it.
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Add the 4th of July party to my calendar on Friday at 10am", u"4th of July party"_s},
        {"Trag am Freitag um 10 Uhr In 80 Tagen um die Welt lesen ein", u"In 80 Tagen um die Welt lesen"_s},
        {"Trag morgen um 9 Rechnung 2026/12 schicken ein", u"Rechnung 2026/12 schicken"_s},
        {"Trag morgen die 14-Uhr-Besprechung ein", u"14-Uhr-Besprechung"_s},
        {"Lägg in läsa Johannes 3:16 i morgon kl 8", u"Läsa Johannes 3:16"_s},
        // near misses
        {"Trag morgen Zahnarzt 14:30 ein", u"Zahnarzt"_s},
        {"Add dentist on the 4th of July at 10am to my calendar", u"Dentist"_s},
        {"Add the 2pm dentist appointment to my calendar tomorrow", u"Dentist"_s},
        {"Trag in 80 Tagen Zahnarzt ein", u"Zahnarzt"_s},
        {"Lägg in tandläkare i morgon vid 9-tiden", u"Tandläkare"_s},
    });
    // A slash between numbers is no reason to take them out: "2026/12" is the number of a bill and
    // "1/2" an amount, though both resemble dates.
    expectMapped<QString>(taskTitleIn, {
        {"Neue Aufgabe: Rechnung 2026/12 schicken", u"Rechnung 2026/12 schicken"_s},
        {"Setz Rechnung 2026/12 schicken auf die Liste", u"Rechnung 2026/12 schicken"_s},
        {"Add 1/2 pound of butter to my shopping list", u"1/2 pound of butter"_s},
        {"Lägg till 1/2 kg smör på listan", u"1/2 kg smör"_s},
    });
    // The text after a label follows the same rule: the amount stays and "tomorrow" goes.
    expectMapped<QString>(CalendarParsing::writtenTaskTitle, {
        {" Rechnung 2026/12 schicken", u"Rechnung 2026/12 schicken"_s},
        {" pay Bob 12.50 tomorrow", u"Pay Bob 12.50"_s},
    });
}

// Numbers that are no day or hour are never read as one; a day or clock the title is about
// names the day or hour only where the message names no other.
TEST(CalendarParsing, NumbersOfTheTitleNameNoDayOrHour) {
    // "The 2pm meeting" gives 14:00 when the message has no other clock, and 9:00 once "at 9" is
    // there. Numbers with a full stop or colon need a sign that they are a time: "pay Bob 12.50"
    // gives nothing and "pay Bob at 12.50" gives 12:50. This is the counterpart of the titles
    // above: a number kept there as an amount must not be an hour here.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"Remind me tomorrow to pay Bob 12.50", std::nullopt},
        {"Påminn mig att betala Bob 12.50", std::nullopt},
        {"Remind me tomorrow to read John 3:16", std::nullopt},
        {"Remind me to call the 24/7 hotline", std::nullopt},
        {"Remind me at 7 about the train at 7:45", ClockTime{7, 0}},
        {"Remind me about the 2pm meeting", ClockTime{14, 0}},
        {"Remind me at 9 about the 2pm meeting", ClockTime{9, 0}},
        {"Trag am Freitag um 10 Uhr In 80 Tagen um die Welt lesen ein", ClockTime{10, 0}},
        // near misses: clocks of the request
        {"Remind me to call Bob at 12.50", ClockTime{12, 50}},
        {"Trag morgen Zahnarzt 14:30 ein", ClockTime{14, 30}},
        {"Remind me to pay Bob at 12.50", ClockTime{12, 50}},
        {"Lägg in tandläkare i morgon vid 9-tiden", ClockTime{9, 0}},
        {"Påminn mig att ringa Anna 14:30", ClockTime{14, 30}},
    });
    // The same pattern for days: "the 4th of July party" is on 4 July 2027 by itself, but
    // "tomorrow" or "on Monday" takes its place. 80 days from 25 December end on 15 March: 6 days
    // to the end of December, 31 in January, 28 in February and 15 more. "On 1/2" is 2 January,
    // while "1/2 pound" is an amount.
    expectMapped<QDate>(dayIn, {
        {"Remind me to buy 1/2 pound of butter", std::nullopt},
        {"Remind me to call the 24/7 hotline", std::nullopt},
        {"Trag Rechnung 2026/12 schicken ein", std::nullopt},
        {"Add the 4th of July party to my calendar on Monday at 10am", QDate(2026, 12, 28)},
        {"Remind me tomorrow at 9am about the 4th of July party", QDate(2026, 12, 26)},
        {"Trag am Montag um 10 Uhr In 80 Tagen um die Welt lesen ein", QDate(2026, 12, 28)},
        // the day the title is about where the message names no other
        {"Remind me about the 4th of July party", QDate(2027, 7, 4)},
        {"Erinnere mich an den 90. Geburtstag von Oma am 3. März", QDate(2027, 3, 3)},
        {"Erinnere mich an die Party am 3. März", QDate(2027, 3, 3)},
        // near misses
        {"Remind me on 1/2 to call Bob", QDate(2027, 1, 2)},
        {"Add dentist on the 4th of July to my calendar", QDate(2027, 7, 4)},
        {"Trag in 80 Tagen Zahnarzt ein", QDate(2027, 3, 15)},
        {"Trag am 5. Zahnarzt ein", QDate(2027, 1, 5)},
    });
}

// A holiday's name stays in the title even where it sets the day; where the request names it
// before the title, the title is what follows.
TEST(CalendarParsing, HolidayNamesThatSetTheDayStayInTheTitle) {
    // Unlike other day words, a holiday usually says what the event is, so it stays even where it
    // also sets the day. In "på julafton kl 15 möte" the word "möte" is dropped as part of the
    // request, and the holiday is all that is left to name the entry. "New" leaves before "Event",
    // but has to stay in "New York" and "New Year's Eve".
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Trag Silvester Party ein", u"Silvester Party"_s},
        {"Trag am Freitag um 8 Silvester Party ein", u"Silvester Party"_s},
        {"Trag Heiligabend bei Oma ein", u"Heiligabend bei Oma"_s},
        {"Add dinner on New Year's Eve to my calendar", u"Dinner on New Year's Eve"_s},
        {"Add the New Year's Eve party tomorrow at 8pm", u"New Year's Eve party"_s},
        {"New York trip tomorrow at 8", u"New York trip"_s},
        // near misses: "new" that asks for a new entry
        {"New Event: Dentist tomorrow at 8", u"Dentist"_s},
        {"Add a new Dentist appointment tomorrow at 8", u"Dentist"_s},
        {"Neuer Termin Zahnarzt morgen um 10", u"Zahnarzt"_s},
        {"Lägg in på julafton kl 15 möte", u"Julafton"_s},
        {"Lägg in julafton hos mamma", u"Julafton hos mamma"_s},
    });
    // Position decides for reminders. Before the word that opens the title, the holiday is the day
    // and leaves: "an Heiligabend an die Geschenke" has two "an", and the title begins after the
    // second. Behind it, the holiday belongs to the title. With one "an" alone, the holiday itself
    // is what to remember.
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"Remind me to pay the rent on Christmas Eve", u"Pay the rent on Christmas Eve"_s},
        {"Påminn mig om nyårsafton hos Bob", u"Nyårsafton hos Bob"_s},
        // near misses: the holiday of the request
        {"Remind me on Christmas Eve to pay the rent", u"Pay the rent"_s},
        {"Påminn mig på nyårsafton om raketerna", u"Raketerna"_s},
        {"Erinnere mich an Heiligabend an die Geschenke", u"Die Geschenke"_s},
        {"Erinnere mich an Silvester ans Feuerwerk", u"Feuerwerk"_s},
        {"Remind me on Christmas Eve about the presents", u"The presents"_s},
        {"Påminn mig på julafton om julklapparna", u"Julklapparna"_s},
        // the holiday is what to remember when nothing else is named
        {"Erinnere mich an Heiligabend", u"Heiligabend"_s},
        {"Erinnere mich an Heiligabend bei Oma", u"Heiligabend bei Oma"_s},
    });
    // Christmas Eve was yesterday, so it is found in 2027. A weekday beats the holiday: with "am
    // Montag" the Silvester party is on the 28th and not on the 31st.
    expectMapped<QDate>(dayIn, {
        {"Trag Silvester Party ein", QDate(2026, 12, 31)},
        {"Remind me to pay the rent on Christmas Eve", QDate(2027, 12, 24)},
        {"Lägg in på julafton kl 15 möte", QDate(2027, 12, 24)},
        {"Erinnere mich an Heiligabend an die Geschenke", QDate(2027, 12, 24)},
        {"Trag am Montag um 8 Silvester Party ein", QDate(2026, 12, 28)},
        // "Christmas" names a day after a preposition only
        {"Remind me about the Christmas party", std::nullopt},
    });
}

// Spans from now in words, with decimals, halves, short units and hours with minutes.
TEST(CalendarParsing, SpansFromNowAsPeopleWriteThem) {
    // A comma or a full stop may mark the decimals: 1,5 hours are 90 minutes. "Zweieinhalb" is 2.5
    // times 60 = 150, and an hour and 15 minutes are 75. The short "h" has to end its word, or "in
    // 2 hotels" would be two hours, and without "in" a length such as "die 2h Fahrt" describes the
    // trip.
    expectMapped<int>(CalendarParsing::minutesAhead, {
        {"Erinnere mich in zwanzig Minuten an den Tee", 20},
        {"Påminn mig om tjugo minuter att ringa Bob", 20},
        {"Erinnere mich in 1,5 Stunden an das Telefonat mit Bob", 90},
        {"Remind me in 1.5 hours to call Bob", 90},
        {"Erinnere mich in zweieinhalb Stunden an die Wäsche", 150},
        {"Remind me in two and a half hours to leave", 150},
        {"Remind me in 2h to call Bob", 120},
        {"Påminn mig om 2 tim att ringa Bob", 120},
        {"Erinnere mich in einer Stunde und 30 Minuten an den Kuchen", 90},
        {"Remind me in an hour and 15 minutes to stretch", 75},
        // near misses
        {"Erinnere mich an die 2h Fahrt", std::nullopt},
        {"Remind me in 2 hotels to ask", std::nullopt},
    });
    const auto title = [](const QString& text) { return CalendarParsing::reminderTitle(text); };
    // The span has to leave the title as a whole, including its decimals. A span cut off at the
    // full stop in "1.5" would leave "5 hours" in front of the title.
    expectMapped<QString>(title, {
        {"Påminn mig om tjugo minuter att ringa Bob", u"Ringa Bob"_s},
        {"Remind me in 1.5 hours to call Bob", u"Call Bob"_s},
        {"Remind me in 2h to call Bob", u"Call Bob"_s},
    });
}

// "um 14h30", "um ca. 9", "at about 9" name their hour and leave the title.
TEST(CalendarParsing, ClocksWithAnHAndSaidRoughly) {
    // An "h" between two numbers separates hours and minutes, so "14h30" is 14:30 with or without
    // "um". An "h" with nothing behind it is a length, so "the 2h drive" names no time.
    expectMapped<ClockTime>(CalendarParsing::time, {
        {"Zahnarzt morgen um 14h30", ClockTime{14, 30}},
        {"Zahnarzt morgen 14h30", ClockTime{14, 30}},
        {"Zahnarzt morgen um ca. 9", ClockTime{9, 0}},
        {"Dentist tomorrow at about 9", ClockTime{9, 0}},
        {"Tandläkare i morgon kl. ungefär 9", ClockTime{9, 0}},
        {"Remind me about the 2h drive", std::nullopt},
    });
    const auto title = [](const QString& text) { return CalendarParsing::eventTitle(text); };
    // Counterpart of the clocks above: the rough word, "ca." with its full stop included, goes
    // together with the hour.
    expectMapped<QString>(title, {
        {"Zahnarzt morgen um 14h30", u"Zahnarzt"_s},
        {"Zahnarzt morgen um ca. 9", u"Zahnarzt"_s},
        {"Dentist tomorrow at about 9", u"Dentist"_s},
    });
}

// An event's title keeps its numbers, as a reminder's does; days and clocks still leave it.
TEST(CalendarParsing, EventTitlesKeepTheirNumbers) {
    const auto title = [](const QString& text) { return CalendarParsing::eventTitle(text); };
    // A number stays when it belongs to the noun before it, as in "Zimmer 12", "Sprint 3" or
    // "Version 2.0". It goes when a preposition or "Uhr" makes it a day or clock, as in "am 28. um
    // 10". "Möte rum 4" loses "möte" but keeps the room and its number.
    expectMapped<QString>(title, {
        {"Trag morgen um 10 Besprechung Zimmer 12 ein", u"Besprechung Zimmer 12"_s},
        {"Version 2.0 testen morgen um 14 Uhr eintragen", u"Version 2.0 testen"_s},
        {"Add Sprint 3 review tomorrow at 9", u"Sprint 3 review"_s},
        {"Lägg in möte rum 4 i morgon kl 10", u"Rum 4"_s},
        {"Trag Zahnarzt am 28. um 10 ein", u"Zahnarzt"_s},
        {"Zahnarzt morgen 10 Uhr", u"Zahnarzt"_s},
        {"Add Fourth of July party tomorrow at 9am to my calendar", u"Fourth of July party"_s},
        // an ordinal stays with its noun; the word "Meeting" names no event
        {"Trag morgen um 9 Meeting 2. Stock ein", u"2. Stock"_s},
    });
    // An ordinal written as a word is not read as a date. Inside the name of a party that does no
    // harm, but after "on the" it is the day asked for, so it has to be reported as unreadable.
    EXPECT_FALSE(CalendarParsing::unreadableDate(u"Add Fourth of July party tomorrow at 9am to my calendar"_s, now));
    EXPECT_TRUE(CalendarParsing::unreadableDate(u"Add the party on the Fourth of July"_s, now));
}

// A weekday shortened with a full stop is that weekday where a day word leads to it or a clock
// follows it, written as the message's language writes it; elsewhere the letters are a name, a
// title or a word.
TEST(CalendarParsing, WeekdaysWrittenShortWithAFullStop) {
    // Letter case is part of the check: "am Mo." is Monday in a normal sentence, "am mo." only
    // where the whole message is in lower case, and "Mo." means nothing in an English one. A clock
    // after it or a day word before it is needed as well. That keeps "Fr. Müller" from being
    // Friday, "So. Was nun?" from being Sunday, and "das Buch von Mo." from being Monday.
    expectMapped<QDate>(dayIn, {
        {"Erinnere mich am Mo. um 9 an den Müll", QDate(2026, 12, 28)},
        {"Trag Sa. um 10 Friseur ein", QDate(2026, 12, 26)},
        {"Trag Di. um 10 Friseur ein", QDate(2026, 12, 29)},
        {"Erinnere mich Mi. um 8 an die Tabletten", QDate(2026, 12, 30)},
        {"Erinnere mich am Do. um 8 an die Tabletten", QDate(2026, 12, 31)},
        {"Trag Fr. um 18 Kino ein", QDate(2026, 12, 25)},
        {"Trag So., 11 Uhr Brunch ein", QDate(2026, 12, 27)},
        {"Erinnere mich an den Müll am Mo.", QDate(2026, 12, 28)},
        {"erinnere mich am mo. um 9 an den müll", QDate(2026, 12, 28)},
        {"Påminn mig på mån. kl 9 om soporna", QDate(2026, 12, 28)},
        {"Påminn mig tis. kl 9 om soporna", QDate(2026, 12, 29)},
        {"Remind me on Mon. at 9 to take out the trash", QDate(2026, 12, 28)},
        {"Remind me Thurs. at 9 to take out the trash", QDate(2026, 12, 31)},
        // a name, a title, a word
        {"Erinnere mich um 9, Mo anzurufen", std::nullopt},
        {"Erinnere mich um 9 an das Buch von Mo.", std::nullopt},
        {"Trag morgen um 9 Termin bei Fr. Müller ein", QDate(2026, 12, 26)},
        {"So. Was nun?", std::nullopt},
        // another case than the language writes, another language's short form
        {"Erinnere mich am mo. um 9 an den Müll", std::nullopt},
        {"Remind me on Mo. at 9 to take out the trash", std::nullopt},
    });
    // The full stop belongs to the short weekday and has to leave with it, or the title would
    // begin with a stray mark.
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"Erinnere mich am Mo. um 9 an den Müll", u"Den Müll"_s},
        {"Remind me on Tue. at 9 to take out the trash", u"Take out the trash"_s},
        {"Påminn mig på mån. kl 9 om soporna", u"Soporna"_s},
    });
    // "Sa." is the day and leaves, while "Fr." in front of a name stays in the title with its full
    // stop. "Termin" goes as a word of the request, which is why the title begins with "Bei".
    expectMapped<QString>(CalendarParsing::eventTitle, {
        {"Trag Sa. um 10 Friseur ein", u"Friseur"_s},
        {"Trag morgen um 9 Termin bei Fr. Müller ein", u"Bei Fr. Müller"_s},
    });
}

// "… and uh yeah that's it", ", das war's": words that close the message after a separator or
// a hesitation are no part of the title; the same words the title says stay.
TEST(CalendarParsing, WordsClosingTheMessageLeaveTheTitle) {
    // Compare "tell Anna that's it" with "watch the film and that's it": the words are the same,
    // but in the first nothing separates them from the sentence, so they are what Anna is to be
    // told. In the second, "and" cuts them off. A comma or a hesitation such as "und äh" does the
    // same, and the separator leaves together with the closing words.
    expectMapped<QString>(CalendarParsing::reminderTitle, {
        {"okay so remind me tomorrow at nine to call the plumber and uh yeah that's it", u"Call the plumber"_s},
        {"Remind me tomorrow to call the plumber, that's all.", u"Call the plumber"_s},
        {"Erinnere mich morgen um 9 an den Müll, das war's", u"Den Müll"_s},
        {"erinnere mich morgen an den müll und äh das wars", u"Den müll"_s},
        {"Påminn mig i morgon kl 9 om soporna, det var allt", u"Soporna"_s},
        {"Remind me tomorrow to tell Anna that's it", u"Tell Anna that's it"_s},
        {"Remind me tomorrow to watch the film and that's it", u"Watch the film"_s},
    });
}
