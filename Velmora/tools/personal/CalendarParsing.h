#pragma once

#include "platform/calendar/CalendarItems.h"
#include "tools/personal/SpokenTime.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Reads days, dates, clock times, places, titles, reminder lists and check-off targets out
// of a chat message in German, English or Swedish, with fixed word lists and patterns.
// Days are starts of days in the zone of the `now` or `today` given.
namespace CalendarParsing {

struct ExplicitDate {
    QDateTime date;
    bool past = false;  // a date with a year that lies before today
    bool operator==(const ExplicitDate&) const = default;
};

using ClockTime = SpokenTime::Clock;

// A day its month lacks: the month, its year where one is written, and how many days it has
// (29 for a February without a year).
struct ShortMonth {
    int month = 0;
    std::optional<int> year;
    int days = 0;
    bool operator==(const ShortMonth&) const = default;
};

// A date the message writes but that names no day, as written.
struct UnreadableDate {
    QString written;
    std::optional<ShortMonth> shortMonth;  // "29.02.2027", "31. April": a day the month lacks
    bool operator==(const UnreadableDate&) const = default;
};

std::optional<QDateTime> day(const QString& text, const QDateTime& now);
// `lowered` is the lower-cased message; `today` the start of the current day. A day the
// month does not have (31 April, 29 February 2027) is none.
std::optional<ExplicitDate> explicitDate(const QString& lowered, const QDateTime& today);
// A day named without month or year ("am 1.", "the 1st", "den 1:a", "19/9", "1/5") or by a
// fixed holiday ("Heiligabend", "on New Year's Day", "julafton 2027"): read after the day
// words and weekdays, which name the day where both are written.
std::optional<ExplicitDate> looseDate(const QString& lowered, const QDateTime& today);
// "in zwei Wochen", "in two weeks", "om två veckor": how many weeks ahead the message names.
std::optional<int> weeksAhead(const QString& lowered);
// "in 20 Minuten", "in two hours", "in einer halben Stunde", "om en kvart": how many minutes
// from now the message names a moment.
std::optional<int> minutesAhead(const QString& text);
// "in ein paar Minuten", "in a few hours": a span from now the message names without its
// length, as written.
std::optional<QString> unreadableSpan(const QString& text);
// Whether the message asks about a week ("diese Woche", "next week") rather than a day in one
// ("in zwei Wochen", "Freitag nächste Woche").
bool asksForWeek(const QString& lowered);
// A date the message writes but that names no day ("13/45/2027", "31.4.2027", "the 32nd"),
// or day words no reader here reads whole ("dritten März", "KW 3", "Ende des Monats", and
// "Ostern" where no other word names the day); none when there is none or it can be read. A
// numeric date without a year that could be a clock time ("10.30.") is not one.
std::optional<UnreadableDate> unreadableDate(const QString& text, const QDateTime& today);
// "jeden Freitag", "every Monday", "varje måndag", "täglich": the message asks for a repeating item.
bool namesRepetition(const QString& text);
// The last day of a range of days the message names from `first` on ("vom 21. bis 23.
// Dezember", "between 3 and 5 March", "vom 21.12. bis 23.12."); none for a single day.
std::optional<QDateTime> lastDayOfRange(const QString& text, const QDateTime& first);
// The days an agenda question asks about where they are not one day said plainly: "letzte
// Woche" (Monday to Sunday of the week before), "vorletzte Woche", "the week after next", "early
// next week" (Monday to Wednesday), "am Wochenende", "von Montag bis Mittwoch", "Mo–Mi", "vom 22.
// bis 24.", "vom 28. Dezember bis 3. Januar", "zwischen Weihnachten und Neujahr", "in den nächsten
// drei Tagen", "im Januar", "next month", "am 21. und 23. Dezember" (those two days alone), and a
// bare weekday asked about in the past tense ("Was stand am Montag an?": the last Monday). A range
// without a year that holds today is the one under way.
struct Period {
    QDateTime first;
    QDateTime last;     // the start of the last day
    QList<QDate> only;  // the days listed, where the question lists them rather than a range
    bool operator==(const Period&) const = default;
};
std::optional<Period> askedPeriod(const QString& text, const QDateTime& now);
// Period words of a question that no reader here reads whole ("in den nächsten Tagen", "im
// Sommer", "dieses Jahr"), as written; none where there are none.
std::optional<QString> unreadPeriod(const QString& text);
// Two bare numbers joined as a range ("22-24", "22 bis 24"), as written: days of some month or
// hours, which cannot be told apart. None where either has a mark of a day or a clock.
std::optional<QString> bareNumberRange(const QString& text);
// Whether the words name a day or a period and ask nothing besides ("gestern", "am Dienstag",
// "vom 22. bis 24.", "im Januar"): what follows "Was habe ich" in a question about the calendar.
bool namesOnlyWhen(const QString& words);
std::optional<ClockTime> time(const QString& text);
// Time words that name no time ("um 25 Uhr", "13 pm", "12:60"), as written.
std::optional<QString> unreadableTime(const QString& text);
std::optional<QString> location(const QString& text);
std::optional<QString> eventTitle(const QString& text);
// The title of the event a note or a told sentence names: the words that call it an event stay,
// for there they name it ("Bob said the meeting is on Friday" is the "Meeting").
std::optional<QString> toldEventTitle(const QString& text);
std::optional<QString> reminderTitle(const QString& text);
// The message with the title of its reminder as spaces: where the request's own day and time
// are read ("Erinnere mich am Montag um 9 an die Rechnung vom letzten Freitag" asks on Monday
// at 9). The message itself where it names no reminder's title.
QString withoutReminderTitle(const QString& text);
std::optional<QString> taskTitle(const QString& text, const std::optional<QString>& listName);
// A to-do's title written after a label's colon ("Neue Aufgabe: Anna eine Nachricht schreiben"),
// as written but for its day and time words.
std::optional<QString> writtenTaskTitle(const QString& text);
// The one of `lists` the message names; the longest title wins.
std::optional<CalendarCollection> reminderList(const QString& text, const QList<CalendarCollection>& lists);
std::optional<QString> completeTarget(const QString& text);

// A check-off the message asks for: the task it names, and where the request begins: at its
// check-off words, or for "X ist erledigt" at the last clause before them, the one naming X
// ("Ruf Oma an, die Wäsche ist erledigt" begins at "die Wäsche"). `typed` is the name with
// the full stops, "!" and "?" it ends with, which the target loses ("Anna anrufen!").
struct CheckOff {
    QString target;
    qsizetype start = 0;
    QString typed;
    // Told as done ("Die Wäsche ist erledigt", "Laundry's done") rather than asked for: it
    // checks off only a task it names whole.
    bool reported = false;
    bool operator==(const CheckOff&) const = default;
};
std::optional<CheckOff> checkOff(const QString& text);

// The first character upper-cased, the rest unchanged.
QString capitalised(const QString& text);
}
