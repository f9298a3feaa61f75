#include "tools/personal/CalendarTool.h"

#include "engine/ClauseReader.h"
#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "engine/ResearchLog.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/process/Workers.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/AskedEntry.h"
#include "tools/personal/CalendarParsing.h"
#include "tools/personal/CalendarRequests.h"
#include "tools/personal/ListItems.h"
#include "tools/personal/SpokenTime.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QCoroFuture>
#include <algorithm>
#include <functional>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace CalendarTool {

namespace {

constexpr int eventSeconds = 3600;
constexpr qsizetype agendaLimit = 15;
constexpr qsizetype taskLimit = 20;
constexpr qsizetype namedCandidates = 4;

Clock& clock() {
    static Clock current;
    return current;
}

struct YearQuestion {
    CalendarItemID event;
    QUuid askedIn;
};

std::optional<YearQuestion>& waitingYear() {
    static std::optional<YearQuestion> waiting;
    return waiting;
}

using Escape = std::function<QString(const QString&)>;

QString asTyped(const QString& text) {
    return text;
}

// The chat shows an answer as Markdown only when it has a '*', a '`' or a link; an answer
// without one keeps its outside texts as typed, or its backslashes would show.
QString withOutsideTexts(const std::function<QString(const Escape& escape)>& build) {
    const QString plain = build(asTyped);
    const bool markdown = plain.contains(u'*') || plain.contains(u'`') || plain.contains(u"]("_s);
    return markdown ? build(MarkdownText::escaped) : plain;
}

template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> onWorker(Work work) {
    auto running = Workers::run(std::move(work));
    auto result = co_await running;
    co_return result;
}

QCoro::Task<std::optional<CalendarCollection>> listNamedIn(CalendarStore calendar, QString text) {
    auto listing = onWorker([calendar] { return calendar.reminderLists(); });
    const QList<CalendarCollection> lists = co_await listing;
    co_return CalendarParsing::reminderList(text, lists);
}

using ReminderRead = CalendarStore::Reminders (CalendarStore::*)(const std::optional<QString>& listID) const;

// The open (or, with `read`, the completed) reminders of the list, or of all lists.
QCoro::Task<CalendarStore::Reminders> remindersOf(CalendarStore calendar, std::optional<CalendarCollection> list,
                                                  ReminderRead read = &CalendarStore::openReminders) {
    const std::optional<QString> listID = list ? std::optional(list->id) : std::nullopt;
    auto reading = onWorker([calendar, listID, read] { return (calendar.*read)(listID); });
    CalendarStore::Reminders reminders = co_await reading;
    co_return reminders;
}

QString formatted(const QDateTime& moment, const QString& skeleton) {
    return DateFormatter::withSkeleton(moment, skeleton, Lang::ui().locale(), moment.timeZone());
}

// A day shown without its year is in this year; one of another year says which.
QString dayShown(const QDateTime& moment, const QString& skeleton) {
    const bool thisYear = CalendarMath::year(moment) == CalendarMath::year(now());
    return formatted(moment, thisYear ? skeleton : u"y"_s + skeleton);
}

QString shownFolder(const QString& folder) {
    const QString home = QDir::homePath();
    return QDir::toNativeSeparators(folder.startsWith(home + u'/') ? u"~"_s + folder.mid(home.size()) : folder);
}

// Where the folder is looked for when there is none; else whose access is missing, then
// which folder could not be used.
QString refusal(const CalendarStore& calendar, bool reminders, const Escape& escape) {
    const QString shown = escape(shownFolder(calendar.root()));
    if (!calendar.exists())
        return Lang::t(u"Den Kalenderordner gibt es nicht: Ich suche ihn unter "_s + shown + u"."_s,
                       u"The calendar folder doesn't exist: I look for it at "_s + shown + u"."_s,
                       u"Kalendermappen finns inte: jag letar efter den i "_s + shown + u"."_s);
    const QString de = reminders ? u"Ich habe keinen Zugriff auf deine Erinnerungen."_s
                                 : u"Ich habe keinen Zugriff auf deinen Kalender."_s;
    const QString en = reminders ? u"I don't have access to your reminders."_s : u"I don't have access to your calendar."_s;
    const QString sv = reminders ? u"Jag har inte åtkomst till dina påminnelser."_s
                                 : u"Jag har inte åtkomst till din kalender."_s;
    return Lang::t(de + u" Ich kann den Kalenderordner nicht lesen und beschreiben ("_s + shown + u")."_s,
                   en + u" I can't read and write the calendar folder ("_s + shown + u")."_s,
                   sv + u" Jag kan inte läsa och skriva i kalendermappen ("_s + shown + u")."_s);
}

QString calendarRefusal(const CalendarStore& calendar) {
    return withOutsideTexts([&](const Escape& escape) { return refusal(calendar, false, escape); });
}

QString reminderRefusal(const CalendarStore& calendar) {
    return withOutsideTexts([&](const Escape& escape) { return refusal(calendar, true, escape); });
}

// Said when what was asked was not done: nothing was saved or shown.
Answer unsaved(const QString& text) {
    return Answer(text, true);
}

QString quoted(const QString& name, const Escape& escape) {
    return u"„"_s + escape(name) + u"“"_s;
}

QString pastWarning() {
    return Lang::t(u"⚠️ Das Datum liegt in der Vergangenheit. Meintest du ein anderes Jahr? Schreib einfach das Jahr, "
                   u"z. B. „2027“."_s,
                   u"⚠️ That date is in the past. Did you mean another year? Just type the year, e.g. “2027”."_s,
                   u"⚠️ Datumet har redan varit. Menade du ett annat år? Skriv bara året, t.ex. ”2027”."_s);
}

// Said after an item asked to repeat: it was written once.
QString writtenOnce(const QString& answer, const QString& asked) {
    if (!CalendarParsing::namesRepetition(asked))
        return answer;
    return answer + u"\n\n"_s +
           Lang::t(u"Ich habe nur diesen einen Eintrag angelegt: Wiederholungen kann ich nicht eintragen."_s,
                   u"I added this one entry only: I can't add repeating entries."_s,
                   u"Jag lade bara in den här enda posten: upprepningar kan jag inte lägga in."_s);
}

// Said instead of showing another day than the one the question names.
QString unreadableDateAnswer(const QString& written) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(written);
        return Lang::t(u"Das Datum „"_s + shown + u"“ kann ich nicht lesen. Schreib es zum Beispiel so: „19. September "
                                                  u"1996“ oder „19.9.1996“."_s,
                       u"I can't read the date “"_s + shown + u"”. Write it like this, for example: “September 19, "
                                                  u"1996” or “9/19/1996”."_s,
                       u"Jag kan inte läsa datumet ”"_s + shown + u"”. Skriv det till exempel så här: ”19 september "
                                                   u"1996” eller ”19.9.1996”."_s);
    });
}

// Said instead of the events of another period than the one the question names.
QString unreadPeriodAnswer(const QString& written) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(written);
        return Lang::t(u"Den Zeitraum „"_s + shown + u"“ kann ich nicht lesen. Frag zum Beispiel so: „Was steht vom 22. bis "
                                                     u"24. Dezember an?“ oder „Was habe ich in den nächsten 3 Tagen?“"_s,
                       u"I can't read the period “"_s + shown + u"”. Ask like this, for example: “What's on from "
                                                    u"December 22 to 24?” or “What do I have over the next 3 days?”"_s,
                       u"Jag kan inte läsa perioden ”"_s + shown + u"”. Fråga till exempel så här: ”Vad händer 22–24 "
                                                    u"december?” eller ”Vad har jag de närmaste 3 dagarna?”"_s);
    });
}

// Said instead of a day the month lacks: how many days it has.
QString shortMonthAnswer(const QString& written, const CalendarParsing::ShortMonth& month) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(written);
        const QString name = Lang::ui().locale().standaloneMonthName(month.month);
        const QString year = month.year ? u" "_s + QString::number(*month.year) : QString();
        const QString days = QString::number(month.days);
        if (!month.year && month.month == 2)
            return Lang::t(u"Das Datum „"_s + shown + u"“ gibt es nicht: Der Februar hat höchstens 29 Tage."_s,
                           u"The date “"_s + shown + u"” doesn't exist: February has at most 29 days."_s,
                           u"Datumet ”"_s + shown + u"” finns inte: februari har högst 29 dagar."_s);
        return Lang::t(u"Das Datum „"_s + shown + u"“ gibt es nicht: Der "_s + name + year + u" hat "_s + days +
                           u" Tage."_s,
                       u"The date “"_s + shown + u"” doesn't exist: "_s + name + year + u" has "_s + days + u" days."_s,
                       u"Datumet ”"_s + shown + u"” finns inte: "_s + name + year + u" har "_s + days + u" dagar."_s);
    });
}

QString dateAnswer(const CalendarParsing::UnreadableDate& date) {
    return date.shortMonth ? shortMonthAnswer(date.written, *date.shortMonth) : unreadableDateAnswer(date.written);
}

// Said instead of a time the message names but that is none, or another hour: as a day the
// month lacks is, with the times there are.
QString unreadableTimeAnswer(const QString& written) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(written);
        return Lang::t(u"Die Uhrzeit „"_s + shown + u"“ gibt es nicht: Der Tag geht von 0:00 bis 23:59 Uhr."_s,
                       u"The time “"_s + shown + u"” doesn't exist: the day runs from 0:00 to 23:59, or from 1 to 12 "
                                                 u"with am or pm."_s,
                       u"Klockslaget ”"_s + shown + u"” finns inte: dygnet går från 0.00 till 23.59."_s);
    });
}

QString whenQuestion(const QString& title, const Escape& escape) {
    const QString shown = escape(title);
    return Lang::t(u"Für wann soll ich „"_s + shown + u"“ eintragen? Zum Beispiel: „morgen um 13 Uhr“."_s,
                   u"When should I add “"_s + shown + u"”? For example: “tomorrow at 1 pm”."_s,
                   u"När ska jag lägga in ”"_s + shown + u"”? Till exempel: ”i morgon kl 13”."_s);
}

// A place as saved: format characters dropped and bounded like a title.
QString placeOf(const QString& when) {
    const std::optional<QString> place = CalendarParsing::location(when);
    return place ? AskedEntry::savedTitle(*place).value_or(QString()) : QString();
}

// "in 20 Minuten": that many minutes from the current one.
QDateTime fromNow(const QDateTime& now, int minutes) {
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()), now.timeZone());
    return minute.addSecs(qint64(minutes) * 60);
}

// Said with an item written at a moment already past.
QString pastMomentNote() {
    return Lang::t(u"⚠️ Dieser Zeitpunkt ist schon vorbei."_s, u"⚠️ That time has already passed."_s,
                   u"⚠️ Den tidpunkten har redan passerat."_s);
}

// Said instead of a span from now without its length ("in ein paar Minuten").
QString unreadableSpanAnswer(const QString& written) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(written);
        return Lang::t(u"Wann genau ist „"_s + shown + u"“? Schreib es zum Beispiel so: „in 20 Minuten“ oder „um "
                                                   u"15:30“. Ich habe nichts eingetragen."_s,
                       u"When exactly is “"_s + shown + u"”? Write it like this, for example: “in 20 minutes” or “at "
                                                 u"3:30 pm”. I haven't added anything."_s,
                       u"När exakt är ”"_s + shown + u"”? Skriv till exempel så här: ”om 20 minuter” eller ”kl "
                                                   u"15.30”. Jag har inte lagt in något."_s);
    });
}

// Start and end of the new event: an hour from the time the message names, else the whole day.
struct EventTimes {
    QDateTime start;
    QDateTime end;
    bool allDay = true;
};

EventTimes eventTimes(const QDateTime& day, const std::optional<CalendarParsing::ClockTime>& clock) {
    if (clock)
        if (const std::optional<QDateTime> start = CalendarMath::atTime(day, clock->hour, clock->minute))
            return {*start, start->addSecs(eventSeconds), false};
    return {day, day, true};
}

// A reply of at most six words with a year ("Eher 2027?" too): the question waits for one
// message only, so a year typed much later never reaches here.
std::optional<int> yearReply(const QString& text) {
    const QString t = TextFold::trimmed(TextFold::lower(text), u" .!?"_s);
    static const Regex year(u"\\b20\\d\\d\\b"_s);
    const std::optional<RegexMatch> match = year.firstMatch(t);
    const qsizetype words = t.split(u' ', Qt::SkipEmptyParts).size();
    if (!match || words > 6)
        return std::nullopt;
    return match->text().toInt();
}

bool keepsDate(const QString& text) {
    const QString t = TextFold::trimmed(TextFold::lower(text), u" .!?"_s);
    static const Regex keep(
        u"^(nein|ne|passt|stimmt|so lassen|lass( es)? so|no|keep it|it's fine|nej|det stämmer|låt det vara)\\b"_s);
    return keep.matches(t);
}

QCoro::Task<std::optional<Answer>> moveToYear(CalendarItemID id, int year) {
    const CalendarStore calendar = store();
    auto finding = onWorker([calendar, id] { return calendar.event(id); });
    const std::optional<CalendarEvent> event = co_await finding;
    if (!event)
        co_return std::nullopt;
    const int delta = year - CalendarMath::year(event->start);
    const std::optional<QDateTime> start = CalendarMath::addYears(event->start, delta);
    const std::optional<QDateTime> end = CalendarMath::addYears(event->end, delta);
    if (!start || !end)
        co_return std::nullopt;
    auto moving = onWorker([calendar, id, start, end, allDay = event->allDay, current = now()] {
        return calendar.moveEvent(id, *start, *end, allDay, current);
    });
    const bool moved = co_await moving;
    if (!moved)
        co_return unsaved(Lang::t(u"Der Termin ließ sich nicht verschieben."_s, u"The event couldn't be moved."_s,
                                  u"Händelsen kunde inte flyttas."_s));
    CalendarEvent shown = *event;
    shown.start = *start;
    shown.end = *end;
    co_return describe(shown, Lang::t(u"Verschoben"_s, u"Moved"_s, u"Flyttad"_s));
}

QString agendaLine(const CalendarEvent& event, bool week) {
    QString when;
    if (event.allDay)
        when = (week ? formatted(event.start, u"EEE"_s) + u", "_s : QString()) +
               Lang::t(u"ganztägig"_s, u"all day"_s, u"heldag"_s);
    else
        when = (week ? formatted(event.start, u"EEE"_s) + u" "_s : QString()) + formatted(event.start, u"jmm"_s) +
               u"–"_s + formatted(event.end, u"jmm"_s);
    QString line = u"\n• **"_s + (event.title.isEmpty() ? u"–"_s : MarkdownText::escaped(event.title)) + u"** – "_s + when;
    if (!event.location.isEmpty())
        line += u", "_s + MarkdownText::escaped(QString(event.location).replace(u'\n', u", "_s));
    return line;
}

// After a list cut at its limit: how many events are left out, and how far the list reaches.
QString moreNote(qsizetype more, const CalendarEvent& lastShown, bool oneDay) {
    const QString count = Lang::ui().locale().toString(more);
    const QString reach = oneDay ? formatted(lastShown.start, u"jmm"_s) : dayShown(lastShown.start, u"MMMMEEEEd"_s);
    return u"\n"_s + Lang::t(u"… und "_s + count + u" weitere; die Liste oben reicht bis "_s + reach + u"."_s,
                             u"… and "_s + count + u" more; the list above runs until "_s + reach + u"."_s,
                             u"… och "_s + count + u" till; listan ovan går till "_s + reach + u"."_s);
}

// The first events in time order, and the note on the rest where there are more.
QString sortedLines(QList<CalendarEvent>& events, bool week) {
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    const qsizetype more = events.size() - agendaLimit;
    events = events.mid(0, agendaLimit);
    QString lines;
    for (const CalendarEvent& event : events)
        lines += agendaLine(event, week);
    return more > 0 ? lines + moreNote(more, events.last(), !week) : lines;
}

// The events of a range of days the question names ("vom 21. bis 23. Dezember").
QString rangeAnswer(const QList<CalendarEvent>& events, const QDateTime& first, const QDateTime& last) {
    const QString from = dayShown(first, u"MMMMEEEEd"_s);
    const QString to = dayShown(last, u"MMMMEEEEd"_s);
    if (events.isEmpty())
        return Lang::t(u"Vom "_s + from + u" bis "_s + to + u" steht nichts im Kalender."_s,
                       u"Nothing in your calendar from "_s + from + u" to "_s + to + u"."_s,
                       u"Inget i kalendern från "_s + from + u" till "_s + to + u"."_s);
    QList<CalendarEvent> sorted = events;
    return Lang::t(u"Deine Termine vom "_s + from + u" bis "_s + to + u":"_s,
                   u"Your events from "_s + from + u" to "_s + to + u":"_s,
                   u"Dina händelser från "_s + from + u" till "_s + to + u":"_s) +
           sortedLines(sorted, true);
}

// The events of the days a question lists ("am 21. und 23. Dezember"), those days alone.
QString listedDaysAnswer(QList<CalendarEvent> events, const QList<QDate>& days, const QTimeZone& zone) {
    events.removeIf([&](const CalendarEvent& event) {
        return std::none_of(days.begin(), days.end(), [&](const QDate& day) {
            const QDateTime start(day, QTime(0, 0), zone);
            const QDateTime end = CalendarMath::startOfDayAfter(start, 1).value_or(start.addDays(1));
            return event.start < end && (event.end > start || (event.end == event.start && event.start >= start));
        });
    });
    QStringList shown;
    for (const QDate& day : days)
        shown.append(dayShown(QDateTime(day, QTime(0, 0), zone), u"MMMMEEEEd"_s));
    const QString named = shown.join(Lang::t(u" und "_s, u" and "_s, u" och "_s));
    if (events.isEmpty())
        return Lang::t(u"Am "_s + named + u" steht nichts im Kalender."_s, u"Nothing in your calendar on "_s + named + u"."_s,
                       u"Inget i kalendern "_s + named + u"."_s);
    const QString heading = Lang::t(u"Deine Termine am "_s + named + u":"_s, u"Your events on "_s + named + u":"_s,
                                    u"Dina händelser "_s + named + u":"_s);
    return heading + sortedLines(events, true);
}

QString agendaAnswer(QList<CalendarEvent> events, const QDateTime& start, bool week,
                     const std::optional<QDateTime>& last = std::nullopt) {
    if (last)
        return rangeAnswer(events, start, *last);
    const QString heading = dayShown(start, u"MMMMEEEEd"_s);
    if (events.isEmpty()) {
        if (week)
            return Lang::t(u"In dieser Zeit stehen keine Termine im Kalender."_s,
                           u"There are no events in your calendar for that period."_s,
                           u"Det finns inga händelser i kalendern under den perioden."_s);
        return Lang::t(u"Am "_s + heading + u" steht nichts im Kalender."_s,
                       u"Nothing in your calendar on "_s + heading + u"."_s,
                       u"Inget i kalendern "_s + heading + u"."_s);
    }
    const QString answer = week ? Lang::t(u"Deine Termine ab "_s + heading + u":"_s, u"Your events from "_s + heading + u":"_s,
                                          u"Dina händelser från "_s + heading + u":"_s)
                                : Lang::t(u"Am "_s + heading + u":"_s, u"On "_s + heading + u":"_s,
                                          CalendarParsing::capitalised(heading) + u":"_s);
    return answer + sortedLines(events, week);
}

QString skippedNote(qsizetype files) {
    if (files == 1)
        return Lang::t(u"Eine Kalenderdatei ließ sich nicht lesen und fehlt hier."_s,
                       u"One calendar file couldn't be read and is left out."_s,
                       u"En kalenderfil kunde inte läsas och saknas här."_s);
    const QString count = QString::number(files);
    return Lang::t(count + u" Kalenderdateien ließen sich nicht lesen und fehlen hier."_s,
                   count + u" calendar files couldn't be read and are left out."_s,
                   count + u" kalenderfiler kunde inte läsas och saknas här."_s);
}

QString withSkippedNote(const QString& answer, qsizetype skippedFiles) {
    return skippedFiles == 0 ? answer : answer + u"\n\n"_s + skippedNote(skippedFiles);
}

// A new event or reminder that could not be saved, and why: a full disk, no collection to hold
// it (`missing` says so, given where the folder was looked at), or a collection that cannot be
// written.
struct Unsaved {
    QString sentence;
    std::function<QString(const QString& shownRoot)> missing;
};

QString unsavedItem(const Unsaved& item, const QString& root, const std::optional<CalendarCollection>& target,
                    bool diskFull) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString& unsaved = item.sentence;
        if (!target && diskFull) {
            const QString shown = escape(shownFolder(root));
            return unsaved + Lang::t(u" Der Datenträger ist voll, ich kann nicht in den Kalenderordner schreiben ("_s +
                                         shown + u")."_s,
                                     u" The disk is full, I can't write into the calendar folder ("_s + shown + u")."_s,
                                     u" Disken är full, jag kan inte skriva i kalendermappen ("_s + shown + u")."_s);
        }
        if (!target)
            return unsaved + item.missing(escape(shownFolder(root)));
        const QString name = quoted(target->title, escape);
        const QString shown = escape(shownFolder(QDir(root).filePath(target->id)));
        if (diskFull)
            return unsaved + Lang::t(u" Der Datenträger ist voll, ich kann nicht in "_s + name + u" schreiben ("_s + shown +
                                         u")."_s,
                                     u" The disk is full, I can't write into "_s + name + u" ("_s + shown + u")."_s,
                                     u" Disken är full, jag kan inte skriva i "_s + name + u" ("_s + shown + u")."_s);
        return unsaved + Lang::t(u" Ich kann nicht in "_s + name + u" schreiben ("_s + shown + u")."_s,
                                 u" I can't write into "_s + name + u" ("_s + shown + u")."_s,
                                 u" Jag kan inte skriva i "_s + name + u" ("_s + shown + u")."_s);
    });
}

Unsaved unsavedEvent() {
    return {Lang::t(u"Der Termin konnte nicht gespeichert werden."_s, u"The event couldn't be saved."_s,
                    u"Händelsen kunde inte sparas."_s),
            [](const QString& shown) {
                return Lang::t(u" Im Kalenderordner ("_s + shown + u") gibt es keinen Kalender für Termine."_s,
                               u" The calendar folder ("_s + shown + u") holds no calendar for events."_s,
                               u" Kalendermappen ("_s + shown + u") har ingen kalender för händelser."_s);
            }};
}

Unsaved unsavedReminder() {
    return {Lang::t(u"Die Erinnerung konnte nicht gespeichert werden."_s, u"The reminder couldn't be saved."_s,
                    u"Påminnelsen kunde inte sparas."_s),
            [](const QString& shown) {
                return Lang::t(u" Im Kalenderordner ("_s + shown + u") gibt es keinen Kalender und keine Liste."_s,
                               u" The calendar folder ("_s + shown + u") holds no calendar and no list."_s,
                               u" Kalendermappen ("_s + shown + u") har ingen kalender och ingen lista."_s);
            }};
}

// What a calendar folder without any collection gets with its first event or reminder.
struct FirstCollections {
    QString calendar = Lang::t(u"Kalender"_s, u"Calendar"_s, u"Kalender"_s);
    QString list = Lang::t(u"Erinnerungen"_s, u"Reminders"_s, u"Påminnelser"_s);

    void createIn(const CalendarStore& store) const { store.createFirstCollections(calendar, list); }
};

// Where a reminder's day and its time are read: in the request without its title where that
// names them, else in the whole text. "Erinnere mich am Freitag um 9 an das Konzert am Abend"
// is due on Friday at 9; "Erinnere mich an den Müll morgen um 7" tomorrow at 7.
struct DueWords {
    QString day;
    QString time;
};

DueWords dueWords(const QString& when, const QDateTime& now) {
    const QString request = CalendarParsing::withoutReminderTitle(when);
    const bool dayAsked = CalendarParsing::day(request, now).has_value();
    const bool timeAsked = CalendarParsing::time(request) || CalendarParsing::unreadableTime(request);
    return {dayAsked ? request : when, timeAsked ? request : when};
}

// The due moment of a reminder the message asks for, if it names a day or a time. A part of
// the day without a clock ("tonight", "heute Nachmittag") is due at its usual hour.
std::optional<QDateTime> dueFor(const DueWords& words, const QDateTime& now) {
    std::optional<QDateTime> day = CalendarParsing::day(words.day, now);
    std::optional<CalendarParsing::ClockTime> clock = CalendarParsing::time(words.time);
    if (!day && !clock)
        if (const std::optional<int> minutes = CalendarParsing::minutesAhead(words.time))
            return fromNow(now, *minutes);
    if (!clock)
        clock = SpokenTime::partOfDay(words.time);
    if (!day && !clock)
        return std::nullopt;
    if (day && SpokenTime::read(words.time).afterMidnight)
        day = CalendarMath::startOfDayAfter(*day, 1);
    const QDateTime base = day.value_or(CalendarMath::startOfDay(now));
    std::optional<QDateTime> due = CalendarMath::atTime(base, clock ? clock->hour : 9, clock ? clock->minute : 0);
    if (due && *due < now && !day)
        due = CalendarMath::addDays(*due, 1);
    return due;
}

// A reminder of an event told before it, asked for at another hour: "Zahnarzt morgen um 10,
// erinnere mich um 9 daran" is due when the event is, at 10, and its alarm goes off at 9; asked
// for at 11, it is due and goes off at 11.
struct RemindedBefore {
    QDateTime due;
    QDateTime alarm;
};

std::optional<RemindedBefore> remindedBefore(const AskedEntry::Entry& asked, const QDateTime& now) {
    if (!asked.pointingClause || !asked.pointedTo)
        return std::nullopt;
    const std::optional<CalendarParsing::ClockTime> told = CalendarParsing::time(*asked.pointedTo);
    const std::optional<CalendarParsing::ClockTime> reminded = CalendarParsing::time(*asked.pointingClause);
    if (!told || !reminded)
        return std::nullopt;
    const std::optional<QDateTime> event = dueFor(DueWords{*asked.pointedTo, *asked.pointedTo}, now);
    if (!event)
        return std::nullopt;
    const QDateTime day =
        CalendarParsing::day(*asked.pointingClause, now).value_or(CalendarMath::startOfDay(*event));
    // "Yoga is on Wednesday at 6pm, remind me at 5": a bare hour before an evening event is in
    // its afternoon, unless the morning is said.
    static const Regex morning(u"(?i)\\d\\s*+a\\.?m\\b|\\b(?:morgens|früh|morning|morgonen|förmiddagen)\\b"_s);
    const bool afternoon =
        reminded->hour < 12 && reminded->hour + 12 <= told->hour && !morning.matches(*asked.pointingClause);
    const int hour = afternoon ? reminded->hour + 12 : reminded->hour;
    const std::optional<QDateTime> alarm = CalendarMath::atTime(day, hour, reminded->minute);
    if (!alarm)
        return std::nullopt;
    // An hour after the event is the one the reminder is asked for, not one to drop.
    return RemindedBefore{*alarm > *event ? *alarm : *event, *alarm};
}

// "Kannst", "Vad": a modal verb, a pronoun or a question word alone names nothing.
std::optional<QString> naming(const std::optional<QString>& title) {
    return title && !ClauseReader::namesNothing(*title) ? title : std::nullopt;
}

// "auf die Einkaufsliste", "on my list", "på listan".
bool namesAList(const QString& text) {
    static const Regex list(u"(?i)(?:liste|list|lista|listan)\\b"_s);
    return list.matches(text);
}

// "Einkauf:⏎- Milch⏎- Brot⏎Setz das auf die Liste", "Milch, Brot und Eier: bitte auf die
// Einkaufsliste": one to-do for each thing listed. A reminder of several things stays one.
QStringList itemTitles(const AskedEntry::Entry& asked, const QString& title, const QString& message,
                       const AskedEntry::TitleReader& clauseTitle, const AskedEntry::TitleReader& pointedTitle, bool onAList) {
    if (asked.quoted)
        return {title};
    // The items listed before the command, or under it: "Add to my list:⏎- milk⏎- bread".
    const auto eachOf = [](const QStringList& lines, const AskedEntry::TitleReader& read) {
        QStringList titles;
        for (const QString& line : lines)
            if (const std::optional<QString> item = naming(AskedEntry::savedTitle(read(line).value_or(QString()))))
                titles.append(*item);
        return titles;
    };
    if (const QStringList titles = eachOf(asked.pointedTo ? ListItems::lines(*asked.pointedTo) : QStringList(), pointedTitle);
        titles.size() > 1)
        return titles;
    if (const QStringList titles = eachOf(asked.pointedTo ? QStringList() : ListItems::lines(AskedEntry::of(message).asking),
                                          clauseTitle);
        titles.size() > 1)
        return titles;
    QStringList titles;
    if (!onAList)
        return {title};
    for (const QString& item : ListItems::enumerated(title))
        titles.append(CalendarParsing::capitalised(item));
    return titles;
}

// "Notier als Aufgabe: Anna anrufen", "Neue Aufgabe: …", "Notera som uppgift: ring Anna": the
// to-do is what follows the label's colon, as the user wrote it.
std::optional<QString> afterTaskLabel(const QString& clause) {
    // "New task tomorrow: …" too, but not a list's name ("Setz auf die To-do-Liste: …").
    static const Regex label(
        u"(?i)^[^:\\n]*\\b(?:aufgabe|to-?do|task|uppgift)(?![\\p{L}-])(?![^:\\n]*\\blist)[^:\\n]*:"_s);
    const std::optional<RegexMatch> found = label.firstMatch(clause);
    return found ? std::optional(clause.mid(found->start + found->length)) : std::nullopt;
}

std::optional<QString> clauseReminderTitle(const QString& clause, bool task, const std::optional<QString>& listTitle) {
    const std::optional<QString> title = CalendarParsing::reminderTitle(clause);
    if (title || !task)
        return title;
    const std::optional<QString> labelled = afterTaskLabel(clause);
    return labelled ? CalendarParsing::writtenTaskTitle(*labelled) : CalendarParsing::taskTitle(clause, listTitle);
}

// "Ich habe morgen um 9 einen Termin beim Zahnarzt. Erinnere mich daran.": the reminder is
// about what the sentence pointed to tells.
// "Morgen früh muss ich zum Arzt", "I morgon måste jag till tandläkaren": after the day, the
// verb and the user as its subject tell, what follows is the title.
QString withoutToldByTheUser(const QString& told) {
    static const Regex toldByTheUser(
        u"(?i)^\\s*+(?:\\S++\\s++){0,3}?(?!(?:und|oder|och|eller)\\s)\\p{L}++\\s++(?:ich|jag)\\s++"_s);
    return toldByTheUser.replaceFirst(told, QString());
}

std::optional<QString> pointedReminderTitle(const QString& pointedTo) {
    // "My mother's birthday is on 3 May": the date read apart, the "is" is no part of the title.
    static const Regex copula(u"(?i)\\s+(?:is|are|ist|sind|är)\\s*+$"_s);
    const QString told = withoutToldByTheUser(SpokenTime::titleWords().replaceAll(pointedTo, u" "_s));
    const std::optional<QString> title = CalendarParsing::reminderTitle(u"Erinnere mich an "_s + told);
    return title ? std::optional(copula.replaceAll(*title, QString())) : std::nullopt;
}

// "Remind me a day before", "the day before", "Erinnere mich zwei Tage vorher", "am Tag davor",
// "Påminn mig en dag innan", "dagen innan": how many days before the day named the reminder is due.
int daysBefore(const QString& when) {
    static const Regex ahead(
        u"(?i)\\b(?:(a|one|two|three|ein|einen|zwei|drei|en|ett|två|tre|the|am|den|\\d{1,2})\\s++"
        "(?:days?|tage?n?|dagar|dag)|dagen)\\s++(?:before|beforehand|vorher|davor|innan|före)\\b"_s);
    static const QHash<QString, int> counts{{u"a"_s, 1},    {u"one"_s, 1},  {u"two"_s, 2},   {u"three"_s, 3},
                                            {u"ein"_s, 1},  {u"einen"_s, 1}, {u"zwei"_s, 2}, {u"drei"_s, 3},
                                            {u"en"_s, 1},   {u"ett"_s, 1},   {u"två"_s, 2},  {u"tre"_s, 3},
                                            {u"the"_s, 1},  {u"am"_s, 1},    {u"den"_s, 1}};
    const std::optional<RegexMatch> found = ahead.firstMatch(when.section(u'\n', 0, 0));
    if (!found)
        return 0;
    if (found->group(1).isEmpty())
        return 1;
    const QString count = TextFold::lower(found->group(1));
    return counts.contains(count) ? counts.value(count) : count.toInt();
}

// "Erinnere mich eine Stunde vorher", "remind me 30 minutes before", "påminn mig en timme innan":
// how many minutes before the moment named the alarm goes off.
int minutesBefore(const QString& when) {
    static const Regex ahead(
        u"(?i)\\b(?:(eine\\s+halbe\\s+stunde|half\\s+an\\s+hour|en\\s+halvtimme|en\\s+halv\\s+timme)|"
        "(eine\\s+viertelstunde|a\\s+quarter\\s+of\\s+an\\s+hour|en\\s+kvart)|"
        "(a|an|one|two|three|ein|eine|einer|zwei|drei|en|ett|två|tre|\\d{1,3})\\s++"
        "(?:(minutes?|minuten?|minuter|min)|hours?|stunden?|timmar|timme))\\s++"
        "(?:before|beforehand|earlier|vorher|davor|früher|innan|före|tidigare)\\b"_s);
    static const QHash<QString, int> counts{{u"a"_s, 1},   {u"an"_s, 1},    {u"one"_s, 1}, {u"two"_s, 2},
                                            {u"three"_s, 3}, {u"ein"_s, 1},  {u"eine"_s, 1}, {u"einer"_s, 1},
                                            {u"zwei"_s, 2},  {u"drei"_s, 3}, {u"en"_s, 1},  {u"ett"_s, 1},
                                            {u"två"_s, 2},   {u"tre"_s, 3}};
    const std::optional<RegexMatch> found = ahead.firstMatch(when.section(u'\n', 0, 0));
    if (!found)
        return 0;
    if (!found->group(1).isEmpty())
        return 30;
    if (!found->group(2).isEmpty())
        return 15;
    const QString count = TextFold::lower(found->group(3));
    const int number = counts.contains(count) ? counts.value(count) : count.toInt();
    return found->group(4).isEmpty() ? number * 60 : number;
}

// "Ich habe Milch gekauft, hake sie ab", "I bought milk, tick it off": the task is what the
// sentence pointed to tells, without the deed that finished it.
std::optional<QString> pointedTask(const QString& pointedTo) {
    static const Regex deed(
        u"(?i)^\\s*(?:i\\s+(?:have\\s+|just\\s+)?|i['’]ve\\s+)?(?:bought|got|finished|did|done|picked\\s+up|köpt|fixat|"
        "gjort|handlat)\\s+|"
        "\\s+(?:ge\\p{L}{3,}(?:t|en)|erledigt|bought|done|finished|köpt|gjort|fixat|klart?)\\s*$"_s);
    const QString task = TextFold::trimmedWhitespace(deed.replaceAll(pointedTo, u" "_s));
    return task.isEmpty() || AskedEntry::isPointer(task) ? std::nullopt : std::optional(task);
}

// When the alarm goes off, where it is not when the reminder is due: its hour on that day.
QString alarmShown(const Reminder& saved) {
    if (!saved.alarm || !saved.due)
        return QString();
    if (saved.alarm->date() != saved.due->date()) {
        const QString moment = dayShown(*saved.alarm, u"MMMMEEEEdjmm"_s);
        return Lang::t(u", Erinnerung: "_s + moment, u", reminder: "_s + moment, u", påminnelse: "_s + moment);
    }
    const QString hour = formatted(*saved.alarm, u"jmm"_s);
    return Lang::t(u", Erinnerung um "_s + hour, u", reminder at "_s + hour, u", påminnelse kl. "_s + hour);
}

QString reminderAnswer(const Reminder& saved) {
    const QString title = MarkdownText::escaped(saved.title.value_or(QString()));
    const QString list = MarkdownText::escaped(saved.listTitle);
    if (!saved.due)
        return Lang::t(u"Aufgabe angelegt: **"_s + title + u"** in „"_s + list + u"“ (ohne Termin)."_s,
                       u"Task added: **"_s + title + u"** in “"_s + list + u"” (no date)."_s,
                       u"Uppgift skapad: **"_s + title + u"** i ”"_s + list + u"” (utan datum)."_s);
    const QString date = dayShown(*saved.due, u"MMMMEEEEdjmm"_s) + alarmShown(saved);
    return Lang::t(u"Aufgabe angelegt: **"_s + title + u"** – "_s + date + u", Liste „"_s + list + u"“."_s,
                   u"Task added: **"_s + title + u"** – "_s + date + u", list “"_s + list + u"”."_s,
                   u"Uppgift skapad: **"_s + title + u"** – "_s + date + u", lista ”"_s + list + u"”."_s);
}

QString dueAgain(const Reminder& next) {
    const QString date = dayShown(*next.due, next.dueHasTime ? u"MMMMEEEEdjmm"_s : u"MMMMEEEEd"_s);
    return Lang::t(u"Wieder fällig: "_s + date + u"."_s, u"Due again: "_s + date + u"."_s,
                   u"Förfaller igen: "_s + date + u"."_s);
}

bool isOverdue(const Reminder& reminder, const QDateTime& now) {
    if (!reminder.due)
        return false;
    if (reminder.dueHasTime)
        return *reminder.due < now;
    // A day without a time is not over before the day is.
    return CalendarMath::startOfDayAfter(*reminder.due, 1).value_or(*reminder.due) <= now;
}

bool dueFirst(const Reminder& a, const Reminder& b) {
    if (a.due.has_value() != b.due.has_value())
        return a.due.has_value();
    if (a.due)
        return *a.due < *b.due;
    const QString left = a.title.value_or(QString()).normalized(QString::NormalizationForm_C);
    const QString right = b.title.value_or(QString()).normalized(QString::NormalizationForm_C);
    return left.toStdU32String() < right.toStdU32String();
}

QString taskLine(const Reminder& reminder, bool tagged, const QDateTime& now) {
    QString line = u"\n• **"_s + (reminder.title ? MarkdownText::escaped(*reminder.title) : u"–"_s) + u"**"_s;
    if (reminder.due) {
        line += u" – "_s + dayShown(*reminder.due, reminder.dueHasTime ? u"MMMEEEdjmm"_s : u"MMMEEEd"_s);
        if (isOverdue(reminder, now))
            line += u" ⚠︎"_s;
    }
    if (tagged && !reminder.listTitle.isEmpty())
        line += u" ("_s + MarkdownText::escaped(reminder.listTitle) + u")"_s;
    return line;
}

QString listName(const std::optional<CalendarCollection>& list, const Escape& escape) {
    return list ? quoted(list->title, escape) : Lang::t(u"deinen Listen"_s, u"your lists"_s, u"dina listor"_s);
}

QString nothingOpen(const std::optional<CalendarCollection>& list, bool dueToday) {
    if (dueToday)
        return Lang::t(u"Heute ist nichts fällig."_s, u"Nothing is due today."_s, u"Inget förfaller i dag."_s);
    return withOutsideTexts([&](const Escape& escape) {
        const QString where = listName(list, escape);
        return Lang::t(u"In "_s + where + u" ist nichts offen."_s, u"Nothing open in "_s + where + u"."_s,
                       u"Inget öppet i "_s + where + u"."_s);
    });
}

QString taskListAnswer(const QList<Reminder>& reminders, const std::optional<CalendarCollection>& list, bool dueToday,
                       const QDateTime& now) {
    if (reminders.isEmpty())
        return nothingOpen(list, dueToday);
    const QString where = listName(list, MarkdownText::escaped);
    QString answer = dueToday ? Lang::t(u"Heute fällig:"_s, u"Due today:"_s, u"Förfaller i dag:"_s)
                              : Lang::t(u"Offen in "_s + where + u":"_s, u"Open in "_s + where + u":"_s,
                                        u"Öppet i "_s + where + u":"_s);
    QSet<QString> listTitles;
    for (const Reminder& reminder : reminders)
        if (!reminder.listTitle.isEmpty())
            listTitles.insert(reminder.listTitle);
    const bool tagged = !list && listTitles.size() > 1;
    for (const Reminder& reminder : reminders.mid(0, taskLimit))
        answer += taskLine(reminder, tagged, now);
    if (reminders.size() > taskLimit) {
        const QString more = QString::number(reminders.size() - taskLimit);
        answer += u"\n"_s + Lang::t(u"… und "_s + more + u" weitere"_s, u"… and "_s + more + u" more"_s,
                                    u"… och "_s + more + u" till"_s);
    }
    return answer;
}

QSet<QString> wordSet(const QString& folded) {
    QSet<QString> words;
    for (const QString& word : folded.split(u' ', Qt::SkipEmptyParts))
        if (Graphemes::count(word) > 2)
            words.insert(word);
    return words;
}

bool isWordCharacter(const QString& text, qsizetype at) {
    return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

// Whether `part` stands in `whole` as whole words: "Tee" is in "Tee kochen", not in "Teetassen".
bool holdsWords(const QString& whole, const QString& part) {
    if (part.isEmpty())
        return false;
    for (qsizetype at = whole.indexOf(part); at >= 0; at = whole.indexOf(part, at + 1))
        if (!isWordCharacter(whole, at - 1) && !isWordCharacter(whole, at + part.size()))
            return true;
    return false;
}

double score(const QString& foldedTarget, const QString& foldedTitle) {
    if (foldedTitle == foldedTarget)
        return 3.0;
    if (holdsWords(foldedTitle, foldedTarget) || holdsWords(foldedTarget, foldedTitle))
        return 2.0;
    const QSet<QString> target = wordSet(foldedTarget);
    const QSet<QString> title = wordSet(foldedTitle);
    if (target.isEmpty() || title.isEmpty())
        return 0.0;
    return double(QSet<QString>(target).intersect(title).size()) / double(std::max(target.size(), title.size()));
}

// Words in common make a task similar; it is the one named only when the title holds the
// target or every word of it: "With start date" shares two words with "With Due date" and
// is not it.
bool namesTask(const QString& foldedTarget, const QString& foldedTitle, double score) {
    if (score >= 2.0)
        return true;
    const QSet<QString> target = wordSet(foldedTarget);
    return !target.isEmpty() && wordSet(foldedTitle).contains(target);
}

// Above equality with the target: a title that is the name as typed, "!" or "?" included,
// is the task meant, before one that lacks them ("Anna anrufen!" beside "Anna anrufen").
constexpr double typedEquality = 4.0;

struct Candidate {
    Reminder reminder;
    double score = 0;
    bool named = false;
};

// A title as compared: umlaut spellings folded, and a hyphen inside a word is no letter, so
// "Email" names "E-Mail".
QString comparable(const QString& title) {
    static const Regex joiningHyphen(u"(?<=\\p{L})-(?=\\p{L})"_s);
    return joiningHyphen.replaceAll(TextFold::foldUmlautSpellings(title), QString());
}

QList<Candidate> candidatesFor(const CalendarParsing::CheckOff& named, const QList<Reminder>& reminders) {
    const QString folded = comparable(named.target);
    const QString typed = comparable(named.typed);
    QList<Candidate> found;
    for (const Reminder& reminder : reminders) {
        const QString title = comparable(reminder.title.value_or(QString()));
        const double value = typed != folded && title == typed ? typedEquality : score(folded, title);
        if (value >= 0.5)
            found.append({reminder, value, namesTask(folded, title, value)});
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return found;
}

// "ringt" and "ringa", "called" and "call", "angerufen" and "anrufen": one verb in two forms, a
// stem of four letters or more with at most three letters after it in each.
bool sameStem(const QString& a, const QString& b) {
    constexpr qsizetype shortestStem = 4;
    constexpr qsizetype longestEnding = 3;
    const auto shareStem = [](const QString& x, const QString& y) {
        qsizetype stem = 0;
        while (stem < x.size() && stem < y.size() && x.at(stem) == y.at(stem))
            ++stem;
        return stem >= shortestStem && x.size() - stem <= longestEnding && y.size() - stem <= longestEnding;
    };
    // The German participle's "ge", after a prefix or at the start.
    const auto withoutGe = [](const QString& word) {
        const qsizetype ge = word.indexOf(u"ge"_s);
        return ge >= 0 && ge <= 3 ? QString(word).remove(ge, 2) : word;
    };
    return a == b || shareStem(a, b) || shareStem(withoutGe(a), b) || shareStem(a, withoutGe(b));
}

// "Jag har ringt mamma, bocka av det": a deed told names its task in another form of its words.
QList<Candidate> toldDeedCandidates(const QString& foldedTarget, const QList<Reminder>& reminders) {
    const QSet<QString> target = wordSet(foldedTarget.toLower());
    QList<Candidate> found;
    if (target.isEmpty())
        return found;
    for (const Reminder& reminder : reminders) {
        const QSet<QString> title = wordSet(comparable(reminder.title.value_or(QString())).toLower());
        const bool named = !title.isEmpty() && std::all_of(target.begin(), target.end(), [&](const QString& word) {
            return std::any_of(title.begin(), title.end(), [&](const QString& other) { return sameStem(word, other); });
        });
        if (named)
            found.append({reminder, 1.0, true});
    }
    return found;
}

QList<Candidate> namedOnly(const QList<Candidate>& candidates) {
    QList<Candidate> named;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(named),
                 [](const Candidate& candidate) { return candidate.named; });
    return named;
}

// The candidates every word of whose title the target holds: "Die Wäsche ist erledigt" names
// "Wäsche", "Alles ist erledigt" no "Alles für die Party einkaufen".
QList<Candidate> namedWhole(const QString& foldedTarget, const QList<Candidate>& candidates) {
    static const QRegularExpression nonWord(u"[^\\p{L}\\p{N}]+"_s);
    const auto words = [](const QString& folded) {
        const QStringList split = folded.toLower().split(nonWord, Qt::SkipEmptyParts);
        return QSet<QString>(split.begin(), split.end());
    };
    const QSet<QString> target = words(foldedTarget);
    QList<Candidate> whole;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(whole), [&](const Candidate& candidate) {
        const QSet<QString> title = words(comparable(candidate.reminder.title.value_or(QString())));
        return candidate.named && !title.isEmpty() && target.contains(title);
    });
    return whole;
}

using Quote = std::function<QString(const QString& name, const Escape& escape)>;

// A name in the quotation marks of the interface language.
QString quotedInLanguage(const QString& name, const Escape& escape) {
    const QString shown = escape(name);
    return Lang::t(u"„"_s + shown + u"“"_s, u"“"_s + shown + u"”"_s, u"”"_s + shown + u"”"_s);
}

QString quotedTitles(const QList<Candidate>& candidates, const Escape& escape, const Quote& quote = quoted) {
    QStringList names;
    for (const Candidate& candidate : candidates.mid(0, namedCandidates))
        names.append(quote(candidate.reminder.title.value_or(QString()), escape));
    return names.join(u", "_s);
}

QString whichOne(const QList<Candidate>& candidates) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString list = quotedTitles(candidates, escape);
        return Lang::t(u"Welche meinst du? "_s + list, u"Which one do you mean? "_s + list, u"Vilken menar du? "_s + list);
    });
}

QString noSuchTask(const QString& target) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(target);
        return Lang::t(u"Ich finde keine offene Aufgabe „"_s + shown + u"“."_s,
                       u"I can't find an open task “"_s + shown + u"”."_s,
                       u"Jag hittar ingen öppen uppgift ”"_s + shown + u"”."_s);
    });
}

// Only tasks sharing some words with the one named are open: nothing is checked off.
QString onlySimilarTasks(const QString& target, const QList<Candidate>& similar) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString shown = escape(target);
        const QString list = quotedTitles(similar, escape, quotedInLanguage);
        return Lang::t(u"Ich finde keine offene Aufgabe „"_s + shown +
                           u"“ und habe nichts abgehakt. Ähnliche offene Aufgaben: "_s + list,
                       u"I can't find an open task “"_s + shown + u"” and checked nothing off. Similar open tasks: "_s +
                           list,
                       u"Jag hittar ingen öppen uppgift ”"_s + shown +
                           u"” och har inte bockat av något. Liknande öppna uppgifter: "_s + list);
    });
}

QString alreadyDone(const QString& title) {
    return withOutsideTexts([&](const Escape& escape) {
        const QString name = quotedInLanguage(title, escape);
        return Lang::t(u"Die Aufgabe "_s + name + u" ist schon erledigt; ich habe nichts abgehakt."_s,
                       u"The task "_s + name + u" is already done; I checked nothing off."_s,
                       u"Uppgiften "_s + name + u" är redan klar; jag har inte bockat av något."_s);
    });
}

// A done task the target names, unless an open one fits it as well: "Hake Teetassen spülen
// ab" when that is done and only "Tee" is open.
std::optional<Reminder> doneInstead(const CalendarParsing::CheckOff& target, const QList<Reminder>& done,
                                    const QList<Candidate>& open) {
    const QList<Candidate> named = namedOnly(candidatesFor(target, done));
    if (named.isEmpty() || (!open.isEmpty() && open.first().score >= named.first().score))
        return std::nullopt;
    return named.first().reminder;
}

}

void setClock(Clock replacement) {
    clock() = std::move(replacement);
}

QDateTime now() {
    return clock() ? clock()() : QDateTime::currentDateTime();
}

CalendarStore store() {
    return CalendarStore::configured(now().timeZone());
}

QString describe(const CalendarEvent& event, const QString& verb) {
    QString when;
    if (event.allDay)
        when = formatted(event.start, u"yMMMMEEEEd"_s) + u" ("_s + Lang::t(u"ganztägig"_s, u"all day"_s, u"heldag"_s) +
               u")"_s;
    else
        when = formatted(event.start, u"yMMMMEEEEdjmm"_s);
    QString text = verb + u": **"_s + MarkdownText::escaped(event.title) + u"** – "_s + when;
    if (!event.location.isEmpty()) {
        const QString place = MarkdownText::escaped(event.location);
        text += Lang::t(u", Ort: "_s + place, u", place: "_s + place, u", plats: "_s + place);
    }
    if (!event.calendarTitle.isEmpty()) {
        const QString calendar = MarkdownText::escaped(event.calendarTitle);
        text += Lang::t(u" (Kalender „"_s + calendar + u"“)"_s, u" (calendar “"_s + calendar + u"”)"_s,
                        u" (kalender ”"_s + calendar + u"”)"_s);
    }
    return text + u"."_s;
}

QCoro::Task<Answer> addEvent(QString text, std::shared_ptr<ResearchLog> log, QUuid answerID) {
    const auto titleOf = [](const QString& clause) {
        return CalendarParsing::eventTitle(CalendarRequests::withoutPlacing(clause));
    };
    // A note pointed back to is named by its first clause: "Treffen Samstag 14 Uhr am Bahnhof,
    // Decken und Grill mitbringen, …" is the "Treffen", "Meeting Saturday 2 pm …" the "Meeting".
    const auto toldTitleOf = [](const QString& told) {
        return CalendarParsing::toldEventTitle(CalendarRequests::withoutPlacing(told));
    };
    const auto pointedTitleOf = [&](const QString& pointed) {
        // "Morgen um 11 hab ich Physio" is the "Physio".
        const QString pointedTo = withoutToldByTheUser(pointed);
        const std::optional<QString> head = toldTitleOf(pointedTo.section(QRegularExpression(u"[,;]"_s), 0, 0));
        return head ? head : toldTitleOf(pointedTo);
    };
    const AskedEntry::Entry asked = AskedEntry::entry(text, titleOf, pointedTitleOf);
    // "Trag Meeting morgen um 11 ein": the word that asks for an event names it where nothing else does.
    const std::optional<QString> named = asked.title ? asked.title : toldTitleOf(AskedEntry::of(text).asking);
    const QString title = naming(named).value_or(Lang::t(u"Termin"_s, u"Event"_s, u"Händelse"_s));
    const QDateTime current = now();
    const QDateTime today = CalendarMath::startOfDay(current);
    if (const std::optional<CalendarParsing::UnreadableDate> date = CalendarParsing::unreadableDate(asked.when, today))
        co_return unsaved(dateAnswer(*date));
    if (const std::optional<QString> written = CalendarParsing::unreadableTime(asked.when))
        co_return unsaved(unreadableTimeAnswer(*written));
    if (const std::optional<QString> span = CalendarParsing::unreadableSpan(asked.when);
        span && !CalendarParsing::time(asked.when))
        co_return unsaved(unreadableSpanAnswer(*span));
    std::optional<QDateTime> day = CalendarParsing::day(asked.when, current);
    // "in 20 Minuten" where no day and no clock is named
    std::optional<QDateTime> relative;
    if (const std::optional<int> minutes = CalendarParsing::minutesAhead(asked.when);
        minutes && !day && !CalendarParsing::time(asked.when))
        relative = fromNow(current, *minutes);
    if (relative)
        day = CalendarMath::startOfDay(*relative);
    else if (day && SpokenTime::read(asked.when).afterMidnight)
        day = CalendarMath::startOfDayAfter(*day, 1);
    if (!day)
        co_return withOutsideTexts([&](const Escape& escape) { return whenQuestion(title, escape); });
    const CalendarStore calendar = store();
    if (!calendar.accessible())
        co_return unsaved(calendarRefusal(calendar));
    const QString place = placeOf(asked.when);
    // "heute Abend", "in the evening", "på kvällen" without a clock: at the usual hour of that part of the day.
    std::optional<CalendarParsing::ClockTime> clockAsked = CalendarParsing::time(asked.when);
    if (!clockAsked)
        clockAsked = SpokenTime::partOfDay(asked.when);
    const EventTimes times =
        relative ? EventTimes{*relative, relative->addSecs(eventSeconds), false} : eventTimes(*day, clockAsked);
    auto saving = onWorker([calendar, title, place, times, current, first = FirstCollections()] {
        first.createIn(calendar);
        return calendar.addEvent(title, place, times.start, times.end, times.allDay, current);
    });
    std::optional<CalendarEvent> saved = co_await saving;
    if (!saved) {
        auto finding = onWorker([calendar] { return calendar.defaultCalendar(); });
        const std::optional<CalendarCollection> target = co_await finding;
        // A full disk can keep the first calendar from being made: then the folder's disk is asked.
        auto checking = onWorker([calendar, target] { return calendar.diskFull(target ? target->id : QString()); });
        const bool diskFull = co_await checking;
        co_return unsaved(unsavedItem(unsavedEvent(), calendar.root(), target, diskFull));
    }
    log->add(u"Termin: "_s + title);
    const QString lowered = TextFold::lower(asked.when);
    std::optional<CalendarParsing::ExplicitDate> date = CalendarParsing::explicitDate(lowered, today);
    if (!date)
        date = CalendarParsing::looseDate(lowered, today);
    const bool past = date && date->past && date->date == *day;
    if (past)
        waitingYear() = YearQuestion{saved->id, answerID};
    const QString answer = writtenOnce(describe(*saved, Lang::t(u"Eingetragen"_s, u"Added"_s, u"Inlagt"_s)), asked.when);
    co_return past ? answer + u"\n\n"_s + pastWarning() : answer;
}

bool waitsForYear(const std::optional<QUuid>& previousAnswerID) {
    return waitingYear() && previousAnswerID && waitingYear()->askedIn == *previousAnswerID;
}

void waitPast(const std::optional<QUuid>& previousAnswerID, const QUuid& answerID) {
    if (waitsForYear(previousAnswerID))
        waitingYear()->askedIn = answerID;
}

QCoro::Task<std::optional<Answer>> answerYearQuestion(QString text) {
    const std::optional<YearQuestion> waiting = waitingYear();
    waitingYear().reset();
    if (!waiting)
        co_return std::nullopt;
    if (const std::optional<int> year = yearReply(text)) {
        auto moving = moveToYear(waiting->event, *year);
        std::optional<Answer> answer = co_await moving;
        co_return answer;
    }
    if (keepsDate(text))
        co_return Lang::t(u"Okay, der Termin bleibt so."_s, u"Okay, the event stays as it is."_s,
                          u"Okej, händelsen ligger kvar."_s);
    co_return std::nullopt;
}

QCoro::Task<Answer> agenda(QString text, std::shared_ptr<ResearchLog> log) {
    const CalendarStore calendar = store();
    if (!calendar.accessible())
        co_return calendarRefusal(calendar);
    if (const std::optional<QString> written = CalendarParsing::unreadPeriod(text))
        co_return unsaved(unreadPeriodAnswer(*written));
    bool week = CalendarParsing::asksForWeek(TextFold::lower(text));
    const QDateTime current = now();
    const std::optional<CalendarParsing::Period> period = CalendarParsing::askedPeriod(text, current);
    if (const std::optional<CalendarParsing::UnreadableDate> date =
            CalendarParsing::unreadableDate(text, CalendarMath::startOfDay(current));
        date && !period)
        co_return unsaved(dateAnswer(*date));
    const std::optional<QDateTime> named = CalendarParsing::day(text, current);
    // "Was habe ich 22-24?" names days or hours: said back rather than read as today.
    if (!period && !named)
        if (const std::optional<QString> written = CalendarParsing::bareNumberRange(text))
            co_return unsaved(unreadPeriodAnswer(*written));
    QDateTime start = named.value_or(CalendarMath::startOfDay(current));
    std::optional<QDateTime> last = week ? std::nullopt : CalendarParsing::lastDayOfRange(text, start);
    if (period) {
        start = period->first;
        last = period->last > period->first ? std::optional(period->last) : std::nullopt;
        week = false;
    }
    const int days = week ? 7 : last ? int(start.date().daysTo(last->date())) + 1 : 1;
    const QDateTime end = CalendarMath::startOfDayAfter(start, days).value_or(start.addDays(days));
    log->add(u"Kalender: "_s + formatted(start, u"dMMM"_s) + (days > 1 ? u" +"_s + QString::number(days) : QString()));
    auto reading = onWorker([calendar, start, end] { return calendar.agenda(start, end); });
    const CalendarStore::Agenda found = co_await reading;
    if (period && !period->only.isEmpty())
        co_return withSkippedNote(listedDaysAnswer(found.events, period->only, start.timeZone()), found.skippedFiles);
    const QString answer = agendaAnswer(found.events, start, week, last);
    co_return withSkippedNote(answer, found.skippedFiles);
}

QCoro::Task<Answer> addReminder(QString text, std::shared_ptr<ResearchLog> log) {
    const CalendarStore calendar = store();
    if (!calendar.accessible())
        co_return unsaved(reminderRefusal(calendar));
    auto finding = listNamedIn(calendar, text);
    const std::optional<CalendarCollection> list = co_await finding;
    const std::optional<QString> listTitle = list ? std::optional(list->title) : std::nullopt;
    const bool task = CalendarRequests::isTaskRequest(text);
    // "Wir brauchen Milch, setz sie auf die Einkaufsliste": a list's item is what was pointed to.
    const auto pointedTitle = [&](const QString& pointedTo) {
        return task ? CalendarParsing::taskTitle(pointedTo, listTitle) : pointedReminderTitle(pointedTo);
    };
    const AskedEntry::TitleReader clauseTitle = [&](const QString& clause) {
        return clauseReminderTitle(clause, task, listTitle);
    };
    const AskedEntry::Entry asked = AskedEntry::entry(text, clauseTitle, pointedTitle);
    const DueWords words = dueWords(asked.when, now());
    if (const std::optional<CalendarParsing::UnreadableDate> date =
            CalendarParsing::unreadableDate(words.day, CalendarMath::startOfDay(now())))
        co_return unsaved(dateAnswer(*date));
    if (const std::optional<QString> written = CalendarParsing::unreadableTime(words.time))
        co_return unsaved(unreadableTimeAnswer(*written));
    if (const std::optional<QString> span = CalendarParsing::unreadableSpan(words.time);
        span && !CalendarParsing::time(words.time))
        co_return unsaved(unreadableSpanAnswer(*span));
    const std::optional<QString> title = naming(asked.title);
    if (!title && asked.pointsToNothing)
        co_return QString();
    if (!title)
        co_return Lang::t(u"Wie soll die Aufgabe heißen? Zum Beispiel: „Neue Aufgabe: Müll rausbringen, morgen um 18 "
                          u"Uhr.“"_s,
                          u"What should the task be called? For example: “New task: take out the bins, tomorrow at 6 "
                          u"pm.”"_s,
                          u"Vad ska uppgiften heta? Till exempel: ”Ny uppgift: gå ut med soporna, i morgon kl 18.”"_s);
    const QDateTime current = now();
    std::optional<QDateTime> due = dueFor(words, current);
    std::optional<QDateTime> alarm;
    if (const std::optional<RemindedBefore> before = remindedBefore(asked, current)) {
        due = before->due;
        alarm = before->alarm;
    }
    if (const int days = daysBefore(asked.when); due && days > 0) {
        std::optional<QDateTime>& reminded = alarm ? alarm : due;
        reminded = CalendarMath::addDays(*reminded, -days);
    }
    if (const int minutes = minutesBefore(asked.when); due && minutes > 0)
        alarm = alarm.value_or(*due).addSecs(-60 * qint64(minutes));
    const std::optional<QString> listID = list ? std::optional(list->id) : std::nullopt;
    const QStringList titles = itemTitles(asked, *title, text, clauseTitle, pointedTitle, task && namesAList(text));
    auto saving = onWorker([calendar, titles, listID, due, current, alarm, first = FirstCollections()] {
        first.createIn(calendar);
        QList<Reminder> saved;
        for (const QString& item : titles) {
            const std::optional<Reminder> reminder = calendar.addReminder(item, listID, due, current, alarm);
            if (!reminder)
                break;
            saved.append(*reminder);
        }
        return saved;
    });
    const QList<Reminder> saved = co_await saving;
    if (saved.isEmpty()) {
        std::optional<CalendarCollection> target = list;
        if (!target) {
            auto finding = onWorker([calendar] { return calendar.defaultReminderList(); });
            target = co_await finding;
        }
        // A full disk can keep the first calendar from being made: then the folder's disk is asked.
        auto checking = onWorker([calendar, target] { return calendar.diskFull(target ? target->id : QString()); });
        const bool diskFull = co_await checking;
        co_return unsaved(unsavedItem(unsavedReminder(), calendar.root(), target, diskFull));
    }
    QStringList answers;
    for (const Reminder& reminder : saved) {
        log->add(u"Erinnerung: "_s + reminder.title.value_or(QString()));
        answers.append(reminderAnswer(reminder));
    }
    const QString answer = writtenOnce(answers.join(u'\n'), asked.when);
    co_return due && *due < current ? answer + u"\n\n"_s + pastMomentNote() : answer;
}

QCoro::Task<Answer> listTasks(QString text, std::shared_ptr<ResearchLog> log) {
    const CalendarStore calendar = store();
    if (!calendar.accessible())
        co_return reminderRefusal(calendar);
    auto finding = listNamedIn(calendar, text);
    const std::optional<CalendarCollection> list = co_await finding;
    const QString t = TextFold::lower(text);
    static const QStringList dueWords{u"fällig"_s, u"heute"_s, u"due"_s, u"today"_s, u"idag"_s, u"i dag"_s};
    const bool dueToday = std::any_of(dueWords.begin(), dueWords.end(), [&](const QString& w) { return t.contains(w); });
    auto reading = remindersOf(calendar, list);
    const CalendarStore::Reminders found = co_await reading;
    QList<Reminder> reminders = found.items;
    const QDateTime current = now();
    if (dueToday) {
        const QDateTime limit = CalendarMath::startOfDayAfter(current, 1).value_or(current.addDays(1));
        reminders.removeIf([&](const Reminder& r) { return !r.due || *r.due >= limit; });
    }
    std::stable_sort(reminders.begin(), reminders.end(), dueFirst);
    const QString name = list ? list->title : Lang::t(u"alle Listen"_s, u"all lists"_s, u"alla listor"_s);
    log->add(u"Aufgaben: "_s + name + u" ("_s + QString::number(reminders.size()) + u")"_s);
    co_return withSkippedNote(taskListAnswer(reminders, list, dueToday, current), found.skippedFiles);
}

QCoro::Task<Answer> completeTask(QString text, std::shared_ptr<ResearchLog> log) {
    std::optional<CalendarParsing::CheckOff> checkOff = CalendarParsing::checkOff(text);
    if (!checkOff)
        co_return QString();
    const bool toldDeed = AskedEntry::isPointer(checkOff->target);
    if (toldDeed) {
        const std::optional<QString> pointed = pointedTask(AskedEntry::of(text).pointedTo);
        if (!pointed)
            co_return QString();
        checkOff->target = *pointed;
        checkOff->typed = *pointed;
    }
    const QString target = checkOff->target;
    const CalendarStore calendar = store();
    if (!calendar.accessible())
        co_return unsaved(reminderRefusal(calendar));
    auto finding = listNamedIn(calendar, text);
    const std::optional<CalendarCollection> list = co_await finding;
    auto reading = remindersOf(calendar, list);
    const CalendarStore::Reminders open = co_await reading;
    QList<Candidate> candidates = candidatesFor(*checkOff, open.items);
    if (QList<Candidate> deeds = toldDeed && namedOnly(candidates).isEmpty()
                                     ? toldDeedCandidates(comparable(target), open.items)
                                     : QList<Candidate>();
        !deeds.isEmpty())
        candidates = std::move(deeds);
    // "Das Thema ist für mich erledigt", "Alles ist endlich erledigt": a report that names no
    // open task whole is news for the model, not a check-off.
    if (checkOff->reported) {
        candidates = namedWhole(comparable(target), candidates);
        if (candidates.isEmpty())
            co_return QString();
    }
    const QList<Candidate> named = namedOnly(candidates);
    auto readingDone = remindersOf(calendar, list, &CalendarStore::completedReminders);
    const CalendarStore::Reminders completed = co_await readingDone;
    if (const std::optional<Reminder> doneTask = doneInstead(*checkOff, completed.items, named))
        co_return alreadyDone(doneTask->title.value_or(target));
    // The task may be in a file that could not be read.
    if (candidates.isEmpty())
        co_return withSkippedNote(noSuchTask(target), open.skippedFiles);
    if (named.isEmpty())
        co_return withSkippedNote(onlySimilarTasks(target, candidates), open.skippedFiles);
    if (named.size() > 1 && named[0].score == named[1].score)
        co_return whichOne(candidates);
    const Reminder chosen = named.first().reminder;
    const QDateTime current = now();
    auto completing = onWorker([calendar, id = chosen.id, current] { return calendar.complete(id, current); });
    const bool done = co_await completing;
    if (!done)
        co_return unsaved(Lang::t(u"Die Aufgabe konnte nicht abgehakt werden."_s, u"The task couldn't be checked off."_s,
                                  u"Uppgiften kunde inte bockas av."_s));
    const QString title = chosen.title.value_or(target);
    log->add(u"Erledigt: "_s + title);
    const QString shown = MarkdownText::escaped(title);
    const QString answer = Lang::t(u"Abgehakt: **"_s + shown + u"** ✓"_s, u"Checked off: **"_s + shown + u"** ✓"_s,
                                   u"Avbockad: **"_s + shown + u"** ✓"_s);
    // A repeating task stays open with its next instance.
    auto rereading = remindersOf(calendar, list);
    const CalendarStore::Reminders reread = co_await rereading;
    const QList<Reminder>& stillOpen = reread.items;
    const auto next =
        std::find_if(stillOpen.begin(), stillOpen.end(), [&](const Reminder& r) { return r.id == chosen.id; });
    co_return next == stillOpen.end() || !next->due ? answer : answer + u"\n"_s + dueAgain(*next);
}

}
