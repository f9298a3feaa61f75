/*
 * Puts whole chat messages in German, English and Swedish to the calendar tool and checks the text
 * it answers, the iCalendar files it leaves behind, or both. A test writes .ics files into a
 * calendar folder of its own, then sends a message to one of the tool's workers and waits for its
 * coroutine before it reads files back. Zone, clock, interface language and folder are state
 * outside the call, so they have to be set before the worker runs. Loops rewrite or remove files
 * to keep one case from seeing the last. New items with a clock time are saved in UTC: 10:00 in
 * Berlin in December is expected as 090000Z.
 */
#include "tools/personal/CalendarTool.h"

#include "engine/ResearchLog.h"

#include "support/QtPrinters.h"
#include "support/TestCalendar.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "support/UserZone.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The title doubles as the UID, so an override of one instance has to repeat it, as "UID:Team
// meeting" does further down. `lines` goes in directly before END:VEVENT, so it has to end in CRLF
// or the last property would run into that line. A caller can also close the event inside `lines`
// and open a second VEVENT, which the closing text here then ends.
QByteArray eventFile(const QByteArray& title, const QByteArray& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The calendar tool asked in the zone a user's session sets with TZ, on `now`'s wall clock there.
class CalendarToolTest : public ::testing::Test {
protected:
    using Worker = QCoro::Task<CalendarTool::Answer> (*)(QString, std::shared_ptr<ResearchLog>);

    // Answers with the worker's text alone; a test that needs another field of the answer, such as
    // `unsaved`, calls the worker itself. The fixed clock stays set after the call, while `user`
    // lives until the text has been returned, so the zone covers the whole run of the worker. With
    // no worker named the message goes to the agenda.
    QString ask(const char* zone, QDateTime now, const QString& text, Worker worker = CalendarTool::agenda) {
        const UserZone user(zone);
        // Changes the zone and keeps the date and the hour, so 10:00 stays 10:00 whichever zone is
        // asked in. Converting the moment instead would shift the hour between Berlin and Tokyo
        // and could move "heute" to another day. It has to come after `user`, because the system
        // zone read here is the one `user` has just set.
        now.setTimeZone(QTimeZone::systemTimeZone());
        // The lambda holds its own copy of `now`, so it stays valid after this function returns.
        // Time stands still during a request: "in 20 Minuten" asked at 10:00 gives exactly 10:20,
        // however long the worker takes.
        CalendarTool::setClock([now] { return now; });
        // Waiting here matters to the callers, which look into the calendar folder right after the
        // call. Each question gets a log of its own, so nothing is carried from one to the next
        // through it.
        return TestTasks::wait(worker(text, std::make_shared<ResearchLog>())).text;
    }
    // The event worker without a chat to name.
    static constexpr Worker addEvent = [](QString text, std::shared_ptr<ResearchLog> log) {
        // QUuid() is the null id. The lambda captures nothing, which is what lets it turn into a
        // plain `Worker` pointer and stand in the same tables as CalendarTool::addReminder,
        // although the tool's own addEvent takes one argument more.
        return CalendarTool::addEvent(text, log, QUuid());
    };

    // One message and what has to be in the file it makes. `worker` and `folder` belong together:
    // reminders are looked for in "aufgaben" and events in "privat", and a row that mixes them
    // finds no new file and fails.
    struct SavedCase {
        Lang ui;
        const char* message;
        Worker worker;
        const char* folder;
        // Several properties are parted by CRLF and looked up one by one, so their order in the
        // file does not matter and properties left out of the row are not checked.
        QByteArray saved;  // lines of the new item, times in UTC, Berlin being an hour ahead
    };
    // Each message asked on 16 December 2026 at 10:00 saves an item holding its lines.
    template <size_t N>
    void expectSaved(const SavedCase (&cases)[N]) {
        for (const SavedCase& c : cases) {
            SCOPED_TRACE(c.message);
            // The to-do in t.ics makes "aufgaben" a list that reminders go to. It is written again
            // for every case, so each one starts from the same open to-do, and the loops below
            // pass over it by its name.
            calendar.write(u"aufgaben"_s, u"t.ics"_s,
                           "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
            const UiLanguage language{c.ui};
            // The text is dropped, since just the file counts here. At 10:00 on this Wednesday an
            // hour without a day may lie behind or ahead: "um 7" goes to the 17th, while "at
            // 12.50" is still today.
            ask("Europe/Berlin", QDateTime(QDate(2026, 12, 16), QTime(10, 0)), QString::fromUtf8(c.message), c.worker);
            const QString folder = QString::fromUtf8(c.folder);
            QByteArray saved;
            // Expects one new file beside t.ics, which holds because the loop at the end of each
            // case removes what was written. If there were more, the last one read would count; if
            // the worker wrote none, `saved` stays empty and every wanted line fails.
            for (const QString& file : calendar.files(folder))
                if (file != u"t.ics"_s)
                    saved = calendar.read(folder, file);
            // Splitting at the line feed leaves a carriage return on all but the last piece, so
            // each is trimmed and gets its CRLF back. That line end makes the match strict about
            // what follows: "SUMMARY:Zahnarzt" is not found in "SUMMARY:Zahnarzt morgen", so words
            // of the day left over in a title are caught.
            for (const QByteArray& line : c.saved.split('\n'))
                EXPECT_TRUE(saved.contains(line.trimmed() + "\r\n")) << saved.toStdString();
            // Without this the next case could read this case's item and pass or fail on it.
            for (const QString& file : calendar.files(folder))
                if (file != u"t.ics"_s)
                    QFile::remove(QDir(calendar.path()).filePath(folder + u'/' + file));
        }
    }

    // Sets the language the answers are expected in before the test's own lines run. Tests for
    // English or Swedish declare a further UiLanguage for the part that needs it.
    const UiLanguage german{Lang::de};
    // GoogleTest builds a new fixture for each test, so files written here do not reach the next
    // one. Tests that skip ask() run on the clock this sets, which stands on 25 December 2026:
    // "morgen" is answered there with Saturday, 26 December.
    const TestCalendar calendar{TestCalendar::christmasMorning()};
};

// Shows both texts where they differ.
void expectText(const QString& got, const QString& wanted) {
    // Given as std::string, two texts of several lines are reported by GoogleTest as a diff by
    // line, which shows the one agenda row that is off.
    EXPECT_EQ(got.toStdString(), wanted.toStdString());
}

// Names a date and a full hour and no zone of the user's; ask() keeps these figures and puts them
// into the zone asked for. One value can therefore serve for New York and Tokyo in the same test.
QDateTime wallClock(int year, int month, int day, int hour = 10) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

}

// Reads a series whose end is given in UTC and clock times that do not exist on the night summer
// time starts. Both go wrong if a time is compared or shown without its zone: an instance is lost
// at the end of the series, or an event stands at an hour the day does not have.
TEST_F(CalendarToolTest, SeriesEndingInUtcAndTimesInTheGapShowOnTheirDays) {
    // UNTIL is 09:00 UTC, which is 10:00 in Berlin in early March, exactly when the instance of 6
    // March begins. The end is inclusive, so that one still counts and the 7th is empty. Comparing
    // the bare figures, 10:00 against 09:00, would drop the 6th.
    calendar.write(u"privat"_s, u"serie.ics"_s,
                   eventFile("Serie", "DTSTART;TZID=Europe/Berlin:20260302T100000\r\nDTEND;TZID=Europe/Berlin:"
                                      "20260302T110000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T090000Z\r\n"));
    // No zone and no Z: the time floats and means the user's own wall clock. In Berlin the clock
    // goes from 02:00 to 03:00 on 29 March 2026, so 02:30 is missing that night and the start is
    // shown as 03:30. The end at 04:30 exists and stays as written.
    calendar.write(u"privat"_s, u"nachts.ics"_s, eventFile("Nachts", "DTSTART:20260329T023000\r\nDTEND:20260329T043000\r\n"));
    // Repeats at the missing hour and gives its length as a duration, so its end follows from the
    // moved start: 03:30 and 30 minutes make 04:00. On the other days it has to be back at 02:30,
    // or the shift of one night would have spread through the series.
    calendar.write(u"privat"_s, u"taeglich.ics"_s,
                   eventFile("Täglich", "DTSTART:20260320T023000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n"));

    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 1), u"Was steht am 6.3.2026 an?"_s),
              u"Am Freitag, 6. März:\n• **Serie** – 10:00–11:00"_s);
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 1), u"Was steht am 7.3.2026 an?"_s),
              u"Am Samstag, 7. März steht nichts im Kalender."_s);
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 28), u"Was steht morgen an?"_s),
              u"Am Sonntag, 29. März:\n• **Nachts** – 03:30–04:30\n• **Täglich** – 03:30–04:00"_s);
    // "Diese Woche" asked on a Saturday covers seven days from today, through Friday, 3 April, and
    // not just what is left of the calendar week. The Sunday in the middle shows both moved
    // events, sorted by the same start and then listed as Nachts before Täglich.
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 28), u"Was habe ich diese Woche vor?"_s),
              u"Deine Termine ab Samstag, 28. März:\n"
              u"• **Täglich** – Sa 02:30–03:00\n• **Nachts** – So 03:30–04:30\n• **Täglich** – So 03:30–04:00\n"
              u"• **Täglich** – Mo 02:30–03:00\n• **Täglich** – Di 02:30–03:00\n• **Täglich** – Mi 02:30–03:00\n"
              u"• **Täglich** – Do 02:30–03:00\n• **Täglich** – Fr 02:30–03:00"_s);
}

// Cairo and Santiago skip midnight when summer time starts: that day begins at 01:00 and
// ends at the next day's midnight.
TEST_F(CalendarToolTest, ADayWhoseMidnightIsSkippedEndsAtTheNextMidnight) {
    // An event for a whole day is a date without a clock, so it has to fill 30 April although that
    // day begins at 01:00 in Cairo. A day taken as 24 hours from its first moment would end at
    // 01:00 on 1 May and run an hour into a day that is not its own.
    calendar.write(u"privat"_s, u"feiertag.ics"_s, eventFile("Feiertag", "DTSTART;VALUE=DATE:20270430\r\n"));
    // Lies between 00:15 and 00:45 on purpose, in the one hour that a day of fixed length would
    // claim wrongly. In Santiago 5 September begins at 01:00; 24 hours on is 01:00 on the 6th,
    // which would take this event in.
    calendar.write(u"privat"_s, u"frueh.ics"_s,
                   eventFile("Früh", "DTSTART;TZID=America/Santiago:20270906T001500\r\n"
                                     "DTEND;TZID=America/Santiago:20270906T004500\r\n"));

    EXPECT_EQ(ask("Africa/Cairo", wallClock(2027, 4, 29), u"Was steht morgen an?"_s),
              u"Am Freitag, 30. April:\n• **Feiertag** – ganztägig"_s);
    // The day after must be empty, which shows that the all-day event ends at midnight and not an
    // hour later.
    EXPECT_EQ(ask("Africa/Cairo", wallClock(2027, 4, 30), u"Was steht morgen an?"_s),
              u"Am Samstag, 1. Mai steht nichts im Kalender."_s);
    // The 5th ends at midnight and so has nothing; the question after it finds the event on the
    // 6th, so it is neither shown twice nor lost.
    EXPECT_EQ(ask("America/Santiago", wallClock(2027, 9, 5), u"Was steht heute an?"_s),
              u"Am Sonntag, 5. September steht nichts im Kalender."_s);
    EXPECT_EQ(ask("America/Santiago", wallClock(2027, 9, 5), u"Was steht morgen an?"_s),
              u"Am Montag, 6. September:\n• **Früh** – 00:15–00:45"_s);
}

// The same hour under two spellings of one zone must come out alike. A zone name that is not
// recognised would make 13:50 a time of the user's own zone; in New York that would look right by
// chance, which is why Berlin is asked as well.
TEST_F(CalendarToolTest, AnAliasAndAPathStyleZoneNameShowAtNewYorksHour) {
    // US/Eastern is an alias of America/New_York in the time zone database.
    calendar.write(u"privat"_s, u"alias.ics"_s,
                   eventFile("Alias", "DTSTART;TZID=US/Eastern:20260310T135000\r\nDTEND;TZID=US/Eastern:"
                                      "20260310T145000\r\n"));
    // The zone stands at the end of a longer, path-like name, so the last two parts,
    // America/New_York, are what has to be found.
    calendar.write(u"privat"_s, u"pfad.ics"_s,
                   eventFile("Pfad", "DTSTART;TZID=/freeassociation.sourceforge.net/America/New_York:20260310T135000\r\n"
                                     "DTEND;TZID=/freeassociation.sourceforge.net/America/New_York:20260310T145000\r\n"));

    EXPECT_EQ(ask("America/New_York", wallClock(2026, 3, 9), u"Was steht morgen an?"_s),
              u"Am Dienstag, 10. März:\n• **Alias** – 13:50–14:50\n• **Pfad** – 13:50–14:50"_s);
    // Five hours between the two cities, not the usual six: on 10 March 2026 New York is already
    // on summer time and Berlin is not. 13:50 there is 17:50 UTC and 18:50 in Berlin, so a fixed
    // difference would show 19:50.
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 9), u"Was steht morgen an?"_s),
              u"Am Dienstag, 10. März:\n• **Alias** – 18:50–19:50\n• **Pfad** – 18:50–19:50"_s);
}

// Like a reminder, a new event that finds no calendar says why and where it looked.
TEST_F(CalendarToolTest, ANewEventWithoutACalendarSaysWhereItLooked) {
    // A collection holding just a to-do counts as a list and not as a calendar for events. The
    // folder is therefore not empty either, so this is a different case from the new user's folder
    // in the next test, where a calendar is set up.
    calendar.write(u"aufgaben"_s, u"t.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // Calls the worker directly because the `unsaved` flag is checked too, which ask() does not
    // hand back. Being a lambda, it can be run again under each language below.
    const auto add = [] {
        return TestTasks::wait(
            CalendarTool::addEvent(u"Trag morgen um 15 Uhr Zahnarzt ein"_s, std::make_shared<ResearchLog>(), QUuid()));
    };
    // The answer shows the folder the way the platform writes paths, so the expected text needs
    // the same conversion, or the test would fail where the separator is a backslash.
    const QString shown = QDir::toNativeSeparators(calendar.path());

    const CalendarTool::Answer german = add();
    EXPECT_EQ(german.text, u"Der Termin konnte nicht gespeichert werden. Im Kalenderordner ("_s + shown +
                               u") gibt es keinen Kalender für Termine."_s);
    // Tells the caller apart from the text that nothing was stored, so it need not read a sentence
    // in one of three languages to find out.
    EXPECT_TRUE(german.unsaved);
    EXPECT_EQ(calendar.files(u"aufgaben"_s), QStringList{u"t.ics"_s});
    {
        const UiLanguage english{Lang::en};
        EXPECT_EQ(add().text, u"The event couldn't be saved. The calendar folder ("_s + shown +
                                  u") holds no calendar for events."_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        EXPECT_EQ(add().text,
                  u"Händelsen kunde inte sparas. Kalendermappen ("_s + shown + u") har ingen kalender för händelser."_s);
    }
    // Three requests were refused by now, and none may have left a new collection behind. Looking
    // at the folder itself finds what the check on "aufgaben" would miss.
    EXPECT_EQ(QDir(calendar.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"aufgaben"_s});
}

// A new user's calendar folder has no collection yet: the first event or reminder sets up a
// calendar and a list, named in the user's language.
TEST_F(CalendarToolTest, AnEmptyCalendarFolderGetsACalendarAndAListWithTheFirstItem) {
    // Each row holds whole answers, so the day, the hour and the name of the new collection are
    // checked with the title. The clock is the one of the test calendar, on 25 December, which
    // makes "morgen um 15 Uhr" the 26th at 15:00.
    const struct {
        Lang language;
        QString event;
        QString reminder;
    } cases[] = {
        {Lang::de, u"Eingetragen: **Zahnarzt** – Samstag, 26. Dezember 2026 um 15:00 (Kalender „Kalender“)."_s,
         u"Aufgabe angelegt: **Milch kaufen** in „Erinnerungen“ (ohne Termin)."_s},
        {Lang::en, u"Added: **Zahnarzt** – Saturday, 26 December 2026 at 15:00 (calendar “Calendar”)."_s,
         u"Task added: **Milch kaufen** in “Reminders” (no date)."_s},
    };
    for (const auto& c : cases) {
        const UiLanguage language{c.language};
        // A second test calendar inside the loop gives each language a folder without collections;
        // using the fixture's would let the second language find what the first had set up.
        const TestCalendar empty{TestCalendar::christmasMorning()};

        // The reminder goes first and the event has to find a calendar after it. A folder with
        // nothing but a to-do list refuses events in the test above, so a first item that set up
        // its own kind alone would leave the event without a place.
        const CalendarTool::Answer reminder =
            TestTasks::wait(CalendarTool::addReminder(u"Neue Aufgabe: Milch kaufen"_s, std::make_shared<ResearchLog>()));
        const CalendarTool::Answer event = TestTasks::wait(CalendarTool::addEvent(
            u"Trag morgen um 15 Uhr Zahnarzt ein"_s, std::make_shared<ResearchLog>(), QUuid()));

        EXPECT_EQ(event.text, c.event);
        EXPECT_EQ(reminder.text, c.reminder);
        // The folders are called "calendar" and "reminders" in both languages; just the names
        // shown to the user change, as „Kalender“ and “Calendar” do in the answers.
        EXPECT_EQ(empty.files(u"calendar"_s).size(), 1);
        EXPECT_EQ(empty.files(u"reminders"_s).size(), 1);
    }
}

// Things listed under a heading or parted by commas are one to-do each; a reminder, a pair
// joined by "und" and a quoted title stay one.
TEST_F(CalendarToolTest, EachThingListedIsAToDoOfItsOwn) {
    // The titles are written in sorted order, as the saved ones are sorted before the comparison,
    // and with the capital first letter the tool gives them. What decides is the form of the
    // request: "Setz Mehl, Zucker und Eier" makes three to-dos, "Salz und Pfeffer" has no comma
    // and makes one, and quotation marks keep "Brot, Butter" together.
    const std::pair<const char*, QStringList> cases[] = {
        {"Shopping:\n- milk\n- bread\n- butter\nAdd these to my list", {u"Bread"_s, u"Butter"_s, u"Milk"_s}},
        {"Einkauf:\n- Milch\n- Brot\nSetz das auf die Einkaufsliste", {u"Brot"_s, u"Milch"_s}},
        {"Att köpa:\n- mjölk\n- ägg\nLägg in dem på listan", {u"Mjölk"_s, u"Ägg"_s}},
        {"Eggs, tea and honey: please put them on the shopping list", {u"Eggs"_s, u"Honey"_s, u"Tea"_s}},
        {"Milch, Brot und Eier: bitte auf die Einkaufsliste setzen", {u"Brot"_s, u"Eier"_s, u"Milch"_s}},
        {"Add to my shopping list: milk, eggs, and flour", {u"Eggs"_s, u"Flour"_s, u"Milk"_s}},
        {"Setz Mehl, Zucker und Eier auf die Einkaufsliste", {u"Eier"_s, u"Mehl"_s, u"Zucker"_s}},
        {"Setz Salz und Pfeffer auf die Einkaufsliste", {u"Salz und Pfeffer"_s}},
        {"Setz „Brot, Butter“ auf die Einkaufsliste", {u"Brot, Butter"_s}},
        {"Remind me tomorrow to buy milk, eggs and flour", {u"Buy milk, eggs and flour"_s}},
    };
    for (const auto& [message, titles] : cases) {
        SCOPED_TRACE(message);
        // A folder without collections for every message, so the titles read below come from this
        // message alone. The tool then sets up its own list, which is why they are looked for in
        // "reminders" and not in "aufgaben".
        const TestCalendar fresh{TestCalendar::christmasMorning()};
        ask("Europe/Berlin", wallClock(2026, 12, 16), QString::fromUtf8(message), CalendarTool::addReminder);
        QStringList saved;
        // Collects the title of each to-do over all files, whichever file it went to. "SUMMARY:"
        // is eight characters long, so mid(8) starts at the title. iCalendar text writes a comma
        // as a backslash and a comma, and taking the backslashes out gives "Brot, Butter" again.
        for (const QString& file : fresh.files(u"reminders"_s))
            for (const QByteArray& line : fresh.read(u"reminders"_s, file).split('\n'))
                if (line.startsWith("SUMMARY:"))
                    saved.append(QString::fromUtf8(line.mid(8).trimmed()).remove(u'\\'));
        // The order of the files says nothing about the order of the list, so both sides are
        // sorted. The comparison goes by character code, which puts "Ägg" after "Mjölk".
        saved.sort();
        EXPECT_EQ(saved, titles);
    }
    const TestCalendar fresh{TestCalendar::christmasMorning()};
    // The answer has one line for each to-do in the order of the message, Milch before Brot, where
    // the check on the files above could not see the order.
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), u"Milch, Brot: bitte auf die Liste"_s, CalendarTool::addReminder),
              u"Aufgabe angelegt: **Milch** in „Erinnerungen“ (ohne Termin).\n"
              u"Aufgabe angelegt: **Brot** in „Erinnerungen“ (ohne Termin)."_s);
}

// A deed told before "check it off" names its task in another form of the verb; a deed that
// names another person or another verb checks nothing off, nor does a deed told without a request.
TEST_F(CalendarToolTest, ADeedToldNamesItsTaskInAnotherFormOfTheVerb) {
    // The second value is the title that gets checked off, or nothing when the message must leave
    // all six to-dos open. The rows come in pairs that differ in one word: "ringt mamma" finds
    // "Ringa mamma" and "ringt pappa" finds nothing; "Oma angerufen" finds "Oma anrufen" and "Oma
    // besucht" does not, although the person is the same.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Jag har ringt mamma, bocka av det", u"Ringa mamma"_s},
        {"Ich hab Oma angerufen, hak das ab", u"Oma anrufen"_s},
        {"Ich habe Milch gekauft, hak das ab", u"Milch kaufen"_s},
        {"Jag har ringt pappa, bocka av det", std::nullopt},
        {"Ich hab Oma besucht, hak das ab", std::nullopt},
        {"I called the dentist, check it off", u"Call the dentist"_s},
        {"Laundry's done, tick it off", u"Laundry"_s},
        {"Called mum – tick it off", u"Call mum"_s},
        {"I called dad, tick it off", std::nullopt},
        // no request, a question, or anger: nothing to check off
        {"The laundry is almost done.", std::nullopt},
        {"I called the dentist yesterday.", std::nullopt},
        {"Did I call the dentist? Check.", std::nullopt},
        {"The late fees really tick me off", std::nullopt},
    };
    for (const auto& [message, checked] : cases) {
        SCOPED_TRACE(message);
        // Check-offs change the files, so every message gets the six open to-dos anew. Otherwise
        // one that was completed by an earlier row would show up as done in a later one.
        const TestCalendar fresh{TestCalendar::christmasMorning()};
        fresh.addCollection(u"aufgaben"_s);
        // The six lie side by side in one list, so a match that is too loose has wrong ones to
        // pick: "Call mum" and "Call the dentist" share a verb, "Ringa mamma" and "Call mum" a
        // meaning. A file is named after its title without the spaces, "Oma anrufen" becoming
        // Omaanrufen.ics.
        for (const QByteArray& title : {QByteArray("Ringa mamma"), QByteArray("Oma anrufen"), QByteArray("Milch kaufen"),
                                        QByteArray("Call the dentist"), QByteArray("Laundry"), QByteArray("Call mum")})
            fresh.write(u"aufgaben"_s, QString::fromUtf8(title).remove(u' ') + u".ics"_s,
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + title + "\r\nSUMMARY:" + title +
                            "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        const QString answer =
            ask("Europe/Berlin", wallClock(2026, 12, 16), QString::fromUtf8(message), CalendarTool::completeTask);
        // Looks through the whole list and not just at the wanted file, so a message that
        // completes the right to-do and a second one with it fails too.
        QStringList done;
        for (const QString& file : fresh.files(u"aufgaben"_s))
            if (fresh.read(u"aufgaben"_s, file).contains("STATUS:COMPLETED"))
                done.append(file);
        // Rebuilds the file name from the title in the same way as it was written above; for a row
        // without a title the list has to be empty. The answer is printed on failure, because it
        // tells how the message was understood.
        EXPECT_EQ(done, checked ? QStringList{QString(*checked).remove(u' ') + u".ics"_s} : QStringList()) << answer.toStdString();
    }
}

// The to-do of a weekly chore stays on the list after it is checked off, due on its next Tuesday.
TEST_F(CalendarToolTest, ACheckedOffWeeklyToDoIsOpenAgainForItsNextTuesday) {
    // Carries DUE and no DTSTART, so the rule has nothing but the due date to count from. 1
    // December 2026 is a Tuesday, which agrees with BYDAY=TU.
    const QByteArray todo = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:bins\r\nSUMMARY:Take out the bins\r\n"
                            "DUE;TZID=Europe/Berlin:20261201T200000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\nEND:VTODO\r\n"
                            "END:VCALENDAR\r\n";
    calendar.write(u"aufgaben"_s, u"bins.ics"_s, todo);
    // An hour after the to-do was due at 20:00. The next date still follows the series, 8 December
    // at 20:00, and not the moment of the check-off, which would give 21:00.
    const QDateTime tuesdayEvening = wallClock(2026, 12, 1, 21);

    EXPECT_EQ(ask("Europe/Berlin", tuesdayEvening, u"Hake Take out the bins ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Take out the bins** ✓\nWieder fällig: Dienstag, 8. Dezember um 20:00."_s);
    EXPECT_EQ(ask("Europe/Berlin", tuesdayEvening, u"Welche Erinnerungen habe ich?"_s, CalendarTool::listTasks),
              u"Offen in deinen Listen:\n• **Take out the bins** – Di., 8. Dez., 20:00"_s);
    // The expected file is the old one with its due date moved by a week. There is no
    // STATUS:COMPLETED in it, as that would close the whole series and take the chore off the
    // list.
    QByteArray expected = todo;
    expected.replace("20261201T200000", "20261208T200000");
    // 21:00 in Berlin is 20:00 UTC in winter, the time of both stamps. The to-do had no SEQUENCE
    // before, which counts as 0, so its first change makes it 1.
    expected.replace("END:VTODO", "DTSTAMP:20261201T200000Z\r\nLAST-MODIFIED:20261201T200000Z\r\nSEQUENCE:1\r\nEND:VTODO");
    // Compares the file byte for byte, so the rule, the zone of the due date and the order of the
    // old lines must come through the change untouched.
    EXPECT_EQ(calendar.read(u"aufgaben"_s, u"bins.ics"_s), expected);
}

// A daily chore whose Monday is cancelled and whose Wednesday is done on Monday morning instead:
// the list shows the instance due first and never the cancelled one, and check-offs follow the
// days the instances are due on, in every language.
TEST_F(CalendarToolTest, ADailyToDoIsCheckedOffOnTheDaysItsInstancesAreDue) {
    // Six daily instances from the 20th to the 25th, of which two have overrides. The 21st is
    // cancelled. The one of the 23rd is moved to the 21st at 08:00, so by due date the series
    // runs: 20th, 21st at 08:00, 22nd, 24th, 25th. Going by the original dates instead would offer
    // the 22nd before the moved one.
    const QByteArray todo =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:muell\r\nSUMMARY:Muell rausbringen\r\n"
        "DTSTART;TZID=Europe/Berlin:20261220T100000\r\nDUE;TZID=Europe/Berlin:20261220T100000\r\n"
        "RRULE:FREQ=DAILY;COUNT=6\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:muell\r\nSUMMARY:Muell rausbringen\r\nRECURRENCE-ID;TZID=Europe/Berlin:20261221T100000\r\n"
        "DTSTART;TZID=Europe/Berlin:20261221T100000\r\nDUE;TZID=Europe/Berlin:20261221T100000\r\n"
        "STATUS:CANCELLED\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:muell\r\nSUMMARY:Muell rausbringen\r\nRECURRENCE-ID;TZID=Europe/Berlin:20261223T100000\r\n"
        "DTSTART;TZID=Europe/Berlin:20261221T080000\r\nDUE;TZID=Europe/Berlin:20261221T080000\r\nEND:VTODO\r\n"
        "END:VCALENDAR\r\n";
    calendar.write(u"aufgaben"_s, u"muell.ics"_s, todo);
    // One clock for all the questions: Saturday noon, before the first instance is due. Progress
    // from one answer to the next therefore comes from the check-offs in the file and not from
    // time passing.
    const QDateTime saturday = wallClock(2026, 12, 19, 12);

    EXPECT_EQ(ask("Europe/Berlin", saturday, u"Welche Aufgaben habe ich?"_s, CalendarTool::listTasks),
              u"Offen in deinen Listen:\n• **Muell rausbringen** – So., 20. Dez., 10:00"_s);
    // Completes the 20th. What comes next is the instance of the 23rd at its moved time; the
    // cancelled one at 10:00 on the same Monday is passed over.
    EXPECT_EQ(ask("Europe/Berlin", saturday, u"Hake Muell rausbringen ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Muell rausbringen** ✓\nWieder fällig: Montag, 21. Dezember um 08:00."_s);
    // Completes the moved instance, so the 22nd at 10:00 follows. Its original day, the 23rd, must
    // not come up again later.
    EXPECT_EQ(ask("Europe/Berlin", saturday, u"Hake Muell rausbringen ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Muell rausbringen** ✓\nWieder fällig: Dienstag, 22. Dezember um 10:00."_s);
    {
        const UiLanguage english{Lang::en};
        // Completes the 22nd. The 23rd was done with the moved instance, so the next due day is
        // the 24th, and the Swedish list after it shows the same day. The language changes here,
        // the series goes on from the same file.
        EXPECT_EQ(ask("Europe/Berlin", saturday, u"Check off Muell rausbringen"_s, CalendarTool::completeTask),
                  u"Checked off: **Muell rausbringen** ✓\nDue again: Thursday, 24 December at 10:00."_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        EXPECT_EQ(ask("Europe/Berlin", saturday, u"Vilka uppgifter har jag?"_s, CalendarTool::listTasks),
                  u"Öppet i dina listor:\n• **Muell rausbringen** – tors 24 dec. 10:00"_s);
    }
    const QByteArray file = calendar.read(u"aufgaben"_s, u"muell.ics"_s);
    // The cancelled override has to stay as it was written: changing or dropping it would bring
    // the instance of the 21st at 10:00 back.
    EXPECT_TRUE(file.contains("RECURRENCE-ID;TZID=Europe/Berlin:20261221T100000\r\n"
                              "DTSTART;TZID=Europe/Berlin:20261221T100000\r\nDUE;TZID=Europe/Berlin:20261221T100000\r\n"
                              "STATUS:CANCELLED\r\nEND:VTODO"));
    // The moved instance is closed in its own override, with its due time kept. Saturday 12:00 in
    // Berlin is 11:00 UTC, which is the COMPLETED stamp.
    EXPECT_TRUE(file.contains("DUE;TZID=Europe/Berlin:20261221T080000\r\nSTATUS:COMPLETED\r\n"
                              "COMPLETED:20261219T110000Z\r\n"));
}

// The agenda's own texts over cancelled, moved and week-numbered instances and floating nights.
TEST_F(CalendarToolTest, TheAgendaShowsInstancesAsTheirOverridesAndRulesMeanThem) {
    // The text handed to eventFile() ends the series and opens a second VEVENT with the same UID,
    // whose end eventFile() adds. RECURRENCE-ID names the instance of 5 January, and its
    // STATUS:CANCELLED takes that day out while the 4th and the 6th stay.
    calendar.write(u"arbeit"_s, u"team.ics"_s,
                   eventFile("Team meeting", "DTSTART;TZID=Europe/Berlin:20270104T090000\r\n"
                                             "DTEND;TZID=Europe/Berlin:20270104T093000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                                             "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:Team meeting\r\nSUMMARY:Team meeting\r\n"
                                             "RECURRENCE-ID;TZID=Europe/Berlin:20270105T090000\r\n"
                                             "DTSTART;TZID=Europe/Berlin:20270105T090000\r\nSTATUS:CANCELLED\r\n"));
    // RANGE=THISANDFUTURE moves the instance it names and those after it. The 5th and 6th stay at
    // 09:00 UTC, shown as 10:00 in Berlin; from the 7th on it is 14:00 UTC. An override read for
    // its own day alone would put the 8th back at 09:00.
    calendar.write(u"arbeit"_s, u"daily.ics"_s,
                   eventFile("Daily", "DTSTART:20270105T090000Z\r\nDTEND:20270105T091500Z\r\nRRULE:FREQ=DAILY;COUNT=10\r\n"
                                      "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:Daily\r\nSUMMARY:Daily\r\n"
                                      "RECURRENCE-ID;RANGE=THISANDFUTURE:20270107T090000Z\r\n"
                                      "DTSTART:20270107T140000Z\r\nDTEND:20270107T141500Z\r\n"));
    // Week 1 is the week that holds the year's first Thursday, so its Monday can lie in the year
    // before. The first week of 2031 starts on 30 December 2030, and that is the day the yearly
    // event must show on, not a Monday in January.
    calendar.write(u"arbeit"_s, u"woche.ics"_s,
                   eventFile("Woche eins", "DTSTART:20270104T120000Z\r\nDTEND:20270104T130000Z\r\n"
                                           "RRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO\r\n"));
    // Each night runs past midnight and has no zone, so it means 22:00 to 04:00 wherever the user
    // is.
    calendar.write(u"privat"_s, u"nachts.ics"_s,
                   eventFile("Nachtschicht", "DTSTART:20270313T220000\r\nDTEND:20270314T040000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n"));
    const QDateTime january = wallClock(2027, 1, 1);

    EXPECT_EQ(ask("Europe/Berlin", january, u"Was steht am 4.1.2027 an?"_s),
              u"Am Montag, 4. Januar:\n• **Team meeting** – 09:00–09:30\n• **Woche eins** – 13:00–14:00"_s);
    EXPECT_EQ(ask("Europe/Berlin", january, u"Was steht am 5.1.2027 an?"_s),
              u"Am Dienstag, 5. Januar:\n• **Daily** – 10:00–10:15"_s);
    // The day before the daily changes its hour; it still stands at 10:00 in Berlin, and the team
    // meeting is back after its one cancelled day.
    EXPECT_EQ(ask("Europe/Berlin", january, u"Was steht am 6.1.2027 an?"_s),
              u"Am Mittwoch, 6. Januar:\n• **Team meeting** – 09:00–09:30\n• **Daily** – 10:00–10:15"_s);
    // Asked in UTC, so the meeting at 09:00 in Berlin shows as 08:00, and the daily is at its new
    // hour, a day after the one its override names.
    EXPECT_EQ(ask("UTC", january, u"Was steht am 8.1.2027 an?"_s),
              u"Am Freitag, 8. Januar:\n• **Team meeting** – 08:00–08:30\n• **Daily** – 14:00–14:15"_s);
    EXPECT_EQ(ask("UTC", january, u"Was steht am 30.12.2030 an?"_s),
              u"Am Montag, 30. Dezember 2030:\n• **Woche eins** – 12:00–13:00"_s);
    // The neighbouring day is empty, so the event belongs to the Monday of that week and not to
    // the week as a whole.
    EXPECT_EQ(ask("UTC", january, u"Was steht am 31.12.2030 an?"_s),
              u"Am Dienstag, 31. Dezember 2030 steht nichts im Kalender."_s);
    // Two rows with the same text are right: the night that began on the 15th ends on the 16th at
    // 04:00, and the next begins at 22:00. In New York the first night of the series loses an hour
    // to summer time on 14 March 2027 and lasts five hours. A length measured on that night would
    // end the later ones at 03:00; in Berlin the clocks do not change in that time.
    for (const char* zone : {"America/New_York", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(ask(zone, wallClock(2027, 3, 1), u"Was steht am 16.3.2027 an?"_s),
                  u"Am Dienstag, 16. März:\n• **Nachtschicht** – 22:00–04:00\n• **Nachtschicht** – 22:00–04:00"_s);
    }
}

namespace {

// Unlike eventFile() this takes the UID apart from the title, which lets two to-dos differ in no
// more than a mark at the end of their names. `lines` must end in CRLF, as the status follows it
// directly. NEEDS-ACTION makes the to-do an open one.
QByteArray todoFile(const QByteArray& uid, const QByteArray& title, const QByteArray& lines = {}) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + title + "\r\n" + lines +
           "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

}

// A question names its date in any year and, in English, as month/day/year; a date that
// names no day is said back, never answered for another day.
TEST_F(CalendarToolTest, TheAgendaReadsDatesOfAnyYearAndSaysWhichItCannotRead) {
    // An event for a whole day carries a date and no zone. Its day must be 19 September 1996 for
    // users on either side of UTC; read as midnight UTC it would fall on the 18th in New York.
    calendar.write(u"privat"_s, u"treffen.ics"_s, eventFile("Klassentreffen", "DTSTART;VALUE=DATE:19960919\r\n"));
    // Without a zone the hour floats, so the answer says 15:00 in Berlin, New York and Tokyo
    // alike, and one expected text serves for the three.
    calendar.write(u"privat"_s, u"dentist.ics"_s,
                   eventFile("Dentist", "DTSTART:20270303T150000\r\nDTEND:20270303T153000\r\n"));
    struct Case {
        Lang ui;
        const char* question;
        QString answer;
    };
    // The same day is written with the month's name, with dots, year first and in the English
    // order. The last three name no day that can be read: 13/45/2027 fits neither as month/day nor
    // as day/month, there is no 45th, and in 3/3/27 the year has two digits. The answer quotes the
    // words as typed and gives examples in the form of that language.
    const Case cases[] = {
        {Lang::de, "Was steht am 19. September 1996 an?", u"Am Donnerstag, 19. September 1996:\n• **Klassentreffen** – ganztägig"_s},
        {Lang::de, "Was steht am 19.9.1996 an?", u"Am Donnerstag, 19. September 1996:\n• **Klassentreffen** – ganztägig"_s},
        {Lang::sv, "Vad händer 19 september 1996?", u"Torsdag 19 september 1996:\n• **Klassentreffen** – heldag"_s},
        {Lang::en, "What's on September 19, 1996?", u"On Thursday, 19 September 1996:\n• **Klassentreffen** – all day"_s},
        {Lang::en, "What's on 1996-09-19?", u"On Thursday, 19 September 1996:\n• **Klassentreffen** – all day"_s},
        {Lang::en, "What's on 3/3/2027?", u"On Wednesday, 3 March 2027:\n• **Dentist** – 15:00–15:30"_s},
        {Lang::en, "What's on 13/45/2027?",
         u"I can't read the date “13/45/2027”. Write it like this, for example: “September 19, 1996” or "
         u"“9/19/1996”."_s},
        {Lang::de, "Was steht am 45. September 1996 an?",
         u"Das Datum „45. September 1996“ kann ich nicht lesen. Schreib es zum Beispiel so: „19. September 1996“ "
         u"oder „19.9.1996“."_s},
        {Lang::sv, "Vad händer 3/3/27?",
         u"Jag kan inte läsa datumet ”3/3/27”. Skriv det till exempel så här: ”19 september 1996” eller "
         u"”19.9.1996”."_s},
    };
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Tokyo"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.question);
            const UiLanguage language{c.ui};
            EXPECT_EQ(ask(zone, wallClock(2026, 12, 16), QString::fromUtf8(c.question)), c.answer);
        }
    }
}

// A day shown without its year is in this year: a question, a new to-do, the task list and a
// repeating to-do that land in another year say which.
TEST_F(CalendarToolTest, AnswersForADayOfAnotherYearNameTheYear) {
    // Due in the next year as seen from December, while the to-do after it is due in this one, so
    // the list has to show one date with its year and one without.
    calendar.write(u"aufgaben"_s, u"steuer.ics"_s, todoFile("steuer", "Steuer", "DUE;VALUE=DATE:20270105\r\n"));
    calendar.write(u"aufgaben"_s, u"baum.ics"_s, todoFile("baum", "Baum kaufen", "DUE;VALUE=DATE:20261220\r\n"));
    calendar.write(u"privat"_s, u"empfang.ics"_s, eventFile("Empfang", "DTSTART;VALUE=DATE:20270105\r\n"));
    const QDateTime december = wallClock(2026, 12, 16);

    // On 16 December the 9th has gone by, and the question has no sign of the past, so the next 9
    // December is meant, in 2027. Without the year in the answer the user could take it for last
    // week.
    EXPECT_EQ(ask("Europe/Berlin", december, u"Was habe ich am 9. Dezember vor?"_s),
              u"Am Donnerstag, 9. Dezember 2027 steht nichts im Kalender."_s);
    // The 20th is still ahead this year, so no year is shown.
    EXPECT_EQ(ask("Europe/Berlin", december, u"Was habe ich am 20. Dezember vor?"_s),
              u"Am Sonntag, 20. Dezember steht nichts im Kalender."_s);
    // "Diese Woche" counts from the day named and not from today: the list starts at 4 January.
    // The heading carries the year, and the rows under it get by with the weekday.
    EXPECT_EQ(ask("Europe/Berlin", december, u"Was habe ich ab dem 4.1. diese Woche vor?"_s),
              u"Deine Termine ab Montag, 4. Januar 2027:\n• **Empfang** – Di, ganztägig"_s);
    EXPECT_EQ(ask("Europe/Berlin", december, u"Welche Aufgaben habe ich?"_s, CalendarTool::listTasks),
              u"Offen in deinen Listen:\n• **Baum kaufen** – So., 20. Dez.\n• **Steuer** – Di., 5. Jan. 2027"_s);
    {
        const UiLanguage english{Lang::en};
        EXPECT_EQ(ask("America/New_York", december, u"What's on December 9?"_s),
                  u"Nothing in your calendar on Thursday, 9 December 2027."_s);
        // Asked in Tokyo, and the hour said back is the one the user wrote. 5 January has passed
        // for 2026, so the reminder goes to 2027 and the answer says so.
        EXPECT_EQ(ask("Asia/Tokyo", december, u"Remind me on January 5 at 8 to pay the rent"_s, CalendarTool::addReminder),
                  u"Task added: **Pay the rent** – Tuesday, 5 January 2027 at 08:00, list “aufgaben”."_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        EXPECT_EQ(ask("Europe/Berlin", december, u"Vad händer 9 december?"_s),
                  u"Inget i kalendern torsdag 9 december 2027."_s);
    }

    // Due again four years on: 29 February comes back in 2032.
    const UiLanguage germanAgain{Lang::de};
    // A yearly rule from 29 February has no instance in 2029, 2030 and 2031. Going on to 28
    // February or 1 March of the next year would be wrong, so after 2028 comes 2032.
    calendar.write(u"aufgaben"_s, u"schalttag.ics"_s,
                   todoFile("schalttag", "Schalttag feiern", "DUE;VALUE=DATE:20280229\r\nRRULE:FREQ=YEARLY\r\n"));
    EXPECT_EQ(ask("Europe/Berlin", december, u"Hake Schalttag feiern ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Schalttag feiern** ✓\nWieder fällig: Sonntag, 29. Februar 2032."_s);
}

// A name ending in "!", "?" or "." names the task that has it, and the name without it the
// one without, beside each other, with every form of checking off in three languages.
TEST_F(CalendarToolTest, ANameEndingInPunctuationNamesTheTaskThatHasIt) {
    // One way of checking off, with %1 where the name goes. `endsMessage` marks the forms in which
    // the name comes last, where its mark is also the mark of the whole message.
    struct Form {
        Lang ui;
        const char* pattern;
        bool endsMessage;
    };
    const Form forms[] = {
        {Lang::de, "Hake %1 ab", false},          {Lang::de, "Markiere %1 als erledigt", false},
        {Lang::de, "%1 ist erledigt", false},     {Lang::de, "Erledigt: %1", true},
        {Lang::en, "Check off %1", true},         {Lang::en, "Mark %1 as done", false},
        {Lang::en, "%1 is done", false},          {Lang::sv, "Bocka av %1", true},
        {Lang::sv, "Markera %1 som klar", false}, {Lang::sv, "%1 är klar", false},
    };
    // Names and marks belong together by their place: "Anna anrufen!", "Kommt Anna?" and "Milch
    // holen.". Each is tried beside the same name without its mark.
    const QString names[] = {u"Anna anrufen"_s, u"Kommt Anna"_s, u"Milch holen"_s};
    const QString marks[] = {u"!"_s, u"?"_s, u"."_s};
    for (int pair = 0; pair < 3; ++pair) {
        const QString plain = names[pair];
        const QString marked = plain + marks[pair];
        for (const Form& form : forms) {
            // A message ending in "?" is a question, never a check-off.
            if (form.endsMessage && marks[pair] == u"?"_s)
                continue;
            // Both names are asked for in turn, so neither a reader that drops the mark nor one
            // that ignores the difference can pass: the first would miss the marked to-do, the
            // second would complete the wrong one of the two.
            for (const QString& meant : {plain, marked}) {
                const QString message = QString::fromUtf8(form.pattern).replace(u"%1"_s, meant);
                SCOPED_TRACE(message.toStdString());
                // Writing both files again opens whichever the round before had completed, so each
                // message meets two open to-dos.
                calendar.write(u"aufgaben"_s, u"plain.ics"_s, todoFile("plain", plain.toUtf8()));
                calendar.write(u"aufgaben"_s, u"marked.ics"_s, todoFile("marked", marked.toUtf8()));
                const UiLanguage language{form.ui};
                // Lang::t takes the German, English and Swedish text in this order and gives the
                // one for the language set above. The name in the answer has to include its mark.
                EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), message, CalendarTool::completeTask),
                          Lang::t(u"Abgehakt: **"_s + meant + u"** ✓"_s, u"Checked off: **"_s + meant + u"** ✓"_s,
                                  u"Avbockad: **"_s + meant + u"** ✓"_s));
                const bool plainMeant = meant == plain;
                // The answer alone could name one task while the other is changed, so both files
                // are read: one must be completed and the other must not.
                EXPECT_EQ(calendar.read(u"aufgaben"_s, u"plain.ics"_s).contains("STATUS:COMPLETED"), plainMeant);
                EXPECT_EQ(calendar.read(u"aufgaben"_s, u"marked.ics"_s).contains("STATUS:COMPLETED"), !plainMeant);
            }
        }
    }
}

// A day its month lacks is said back with the month's length, in each language, by the
// agenda, the event worker and the reminder worker alike; nothing is written.
TEST_F(CalendarToolTest, ImpossibleDatesAreSaidBackAndNothingIsWritten) {
    // Kept as variables so that the files can be compared byte for byte after the last question.
    const QByteArray dentist = eventFile("Dentist", "DTSTART:20270303T150000\r\nDTEND:20270303T153000\r\n");
    const QByteArray milk = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    calendar.write(u"privat"_s, u"dentist.ics"_s, dentist);
    calendar.write(u"aufgaben"_s, u"t.ics"_s, milk);
    struct Language {
        Lang ui;
        // The order here has to match `workers` below, since both are read with the same index.
        std::array<const char*, 3> messages;  // to the agenda, the event and the reminder worker
        const char* answer;
        std::array<const char*, 2> months;  // February, April
    };
    // In the answers %1 is the date as typed, %2 the month with its year and %3 the number of
    // days.
    const Language languages[] = {
        {Lang::de,
         {"Was steht am %1 an?", "Trag am %1 um 10 Uhr Prüfung ein", "Erinnere mich am %1 um 9 Uhr an die Miete"},
         "Das Datum „%1“ gibt es nicht: Der %2 hat %3 Tage.", {"Februar", "April"}},
        {Lang::en,
         {"What's on %1?", "Add dentist on %1 at 9 am to my calendar", "Remind me on %1 at 9 am to pay the rent"},
         "The date “%1” doesn't exist: %2 has %3 days.", {"February", "April"}},
        {Lang::sv, {"Vad händer %1?", "Lägg in tandläkare %1 kl 9", "Påminn mig %1 kl 9 om hyran"},
         "Datumet ”%1” finns inte: %2 har %3 dagar.", {"februari", "april"}},
    };
    struct Impossible {
        const char* date;
        bool april;
        const char* year;
        const char* days;
    };
    // February has 28 days in 2027, and also in 1900 and 2100, which are divisible by 100 but not
    // by 400. Every date is put to all three languages, so 2/29/2027 must be understood as 29
    // February in a German message, and 29.2.2027 in an English one.
    const Impossible dates[] = {
        {"31.4.2027", true, "2027", "30"},        {"29.2.2027", false, "2027", "28"},
        {"29.02.2027", false, "2027", "28"},      {"29. Februar 2027", false, "2027", "28"},
        {"2/29/2027", false, "2027", "28"},       {"February 29, 2100", false, "2100", "28"},
        {"29.2.1900", false, "1900", "28"},       {"2027-02-30", false, "2027", "28"},
        {"April 31, 2027", true, "2027", "30"},   {"31 april 2027", true, "2027", "30"},
        {"2027-04-31", true, "2027", "30"},
    };
    const Worker workers[] = {CalendarTool::agenda, addEvent, CalendarTool::addReminder};
    for (const Language& language : languages) {
        const UiLanguage ui{language.ui};
        for (const Impossible& date : dates) {
            // The month is named with its year because its length depends on it: "Februar 2027"
            // has 28 days.
            const QString month = QString::fromUtf8(language.months[date.april ? 1 : 0]) + u" "_s +
                                  QString::fromUtf8(date.year);
            // For 31.4.2027 in German this gives: Das Datum „31.4.2027“ gibt es nicht: Der April
            // 2027 hat 30 Tage. The one answer is expected from all three workers, so it must not
            // depend on what was asked for.
            const QString answer = QString::fromUtf8(language.answer)
                                       .arg(QString::fromUtf8(date.date), month, QString::fromUtf8(date.days));
            for (size_t worker = 0; worker < std::size(workers); ++worker) {
                const QString text = QString::fromUtf8(language.messages[worker]).arg(QString::fromUtf8(date.date));
                SCOPED_TRACE(text.toStdString());
                EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), text, workers[worker]), answer);
            }
        }
    }
    const UiLanguage germanAgain{Lang::de};
    // No year is named, so the answer cannot say 28 or 29 for certain. It gives the most February
    // can have, which is enough to rule out the 30th.
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), u"Was steht am 30. Februar an?"_s),
              u"Das Datum „30. Februar“ gibt es nicht: Der Februar hat höchstens 29 Tage."_s);
    // Both a calendar and a list were there to write to, so an item saved on a neighbouring day,
    // such as 1 May for 31 April, would show as a new file or as a changed one.
    EXPECT_EQ(calendar.files(u"privat"_s), QStringList{u"dentist.ics"_s});
    EXPECT_EQ(calendar.read(u"privat"_s, u"dentist.ics"_s), dentist);
    EXPECT_EQ(calendar.files(u"aufgaben"_s), QStringList{u"t.ics"_s});
    EXPECT_EQ(calendar.read(u"aufgaben"_s, u"t.ics"_s), milk);
}

// Day words read only in part, or not at all, and time words that name no hour are said
// back; nothing is written for them.
TEST_F(CalendarToolTest, DatesAndTimesNotReadWholeAreSaidBackAndNothingIsWritten) {
    // An empty calendar for events. With it in place an unwritten event is due to its date or
    // time; without it the worker could refuse for want of a calendar.
    calendar.addCollection(u"privat"_s);
    calendar.write(u"aufgaben"_s, u"t.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    struct Case {
        Lang ui;
        const char* message;
        Worker worker;
        QString answer;
    };
    // Days the tool does not work out, such as Easter or a numbered week, are quoted back, and so
    // are figures that cannot be a day or a time: 0.5., 25 Uhr, 13 pm, 12:60. For the times the
    // message has a readable day, "morgen", and still nothing may be saved for the day alone.
    const Case cases[] = {
        {Lang::de, "Erinnere mich Ostern an die Eier", CalendarTool::addReminder,
         u"Das Datum „Ostern“ kann ich nicht lesen. Schreib es zum Beispiel so: „19. September 1996“ oder "
         u"„19.9.1996“."_s},
        {Lang::en, "Add brunch on Easter Sunday to my calendar", addEvent,
         u"I can't read the date “Easter Sunday”. Write it like this, for example: “September 19, 1996” or "
         u"“9/19/1996”."_s},
        {Lang::sv, "Vad händer vecka 3?", CalendarTool::agenda,
         u"Jag kan inte läsa datumet ”vecka 3”. Skriv det till exempel så här: ”19 september 1996” eller "
         u"”19.9.1996”."_s},
        {Lang::de, "Erinnere mich am 0.5. an die Miete", CalendarTool::addReminder,
         u"Das Datum „0.5“ kann ich nicht lesen. Schreib es zum Beispiel so: „19. September 1996“ oder "
         u"„19.9.1996“."_s},
        {Lang::de, "Trag morgen um 25 Uhr Kino ein", addEvent,
         u"Die Uhrzeit „um 25 Uhr“ gibt es nicht: Der Tag geht von 0:00 bis 23:59 Uhr."_s},
        {Lang::en, "Remind me tomorrow at 13 pm to call mom", CalendarTool::addReminder,
         u"The time “at 13 pm” doesn't exist: the day runs from 0:00 to 23:59, or from 1 to 12 with am or pm."_s},
        {Lang::sv, "Lägg in möte i morgon kl 12:60", addEvent,
         u"Klockslaget ”kl 12:60” finns inte: dygnet går från 0.00 till 23.59."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const UiLanguage language{c.ui};
        EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), QString::fromUtf8(c.message), c.worker), c.answer);
    }
    EXPECT_EQ(calendar.files(u"privat"_s), QStringList());
    EXPECT_EQ(calendar.files(u"aufgaben"_s), QStringList{u"t.ics"_s});
}

// Times as said reach the saved event and to-do: evening words, halves and quarters.
TEST_F(CalendarToolTest, TimesAsSaidAreSavedAtTheirHour) {
    // Makes "privat" the calendar that events go to; the to-do written in the loop does the same
    // for "aufgaben" and reminders.
    calendar.addCollection(u"privat"_s);
    struct Case {
        Lang ui;
        const char* message;
        Worker worker;
        const char* folder;
        QByteArray saved;  // title and start in UTC, Berlin being an hour ahead
    };
    // "halb 8" is half an hour before eight, 07:30, so 063000Z. "heute Abend um 8" is 20:00, so
    // 190000Z, and "quarter to 3 pm" is 14:45, so 134500Z. The 3rd of March has passed in 2026 and
    // falls in 2027. "kväll kl 7" is 19:00 of the next day.
    const Case cases[] = {
        {Lang::de, "Trag am Freitag um halb 8 Kino ein", addEvent, "privat",
         "SUMMARY:Kino\r\nDTSTART:20261218T063000Z"},
        {Lang::de, "Trag heute Abend um 8 Kino ein", addEvent, "privat", "SUMMARY:Kino\r\nDTSTART:20261216T190000Z"},
        {Lang::en, "Add dinner tonight at 8", addEvent, "privat", "SUMMARY:Dinner\r\nDTSTART:20261216T190000Z"},
        {Lang::en, "Add dentist on the 3rd of March at quarter to 3 pm", addEvent, "privat",
         "SUMMARY:Dentist\r\nDTSTART:20270303T134500Z"},
        {Lang::sv, "Påminn mig i morgon kväll kl 7 att ringa mamma", CalendarTool::addReminder, "aufgaben",
         "SUMMARY:Ringa mamma\r\nDUE:20261217T180000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        calendar.write(u"aufgaben"_s, u"t.ics"_s,
                       "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        const UiLanguage language{c.ui};
        ask("Europe/Berlin", wallClock(2026, 12, 16), QString::fromUtf8(c.message), c.worker);
        const QString folder = QString::fromUtf8(c.folder);
        QByteArray saved;
        for (const QString& file : calendar.files(folder))
            if (file != u"t.ics"_s)
                saved = calendar.read(folder, file);
        const QList<QByteArray> wanted = c.saved.split('\n');
        // placeholder
        for (const QByteArray& line : wanted)
            EXPECT_TRUE(saved.contains(line.trimmed() + "\r\n")) << saved.toStdString();
        for (const QString& file : calendar.files(folder))
            if (file != u"t.ics"_s)
                QFile::remove(QDir(calendar.path()).filePath(folder + u'/' + file));
    }
}

// Slash dates as each language writes them, a day of the month alone, weeks ahead and the
// holidays: each question is answered for the day it names, on Wednesday 16 December.
TEST_F(CalendarToolTest, DaysWrittenInOtherFormsAreAnsweredForTheDayTheyName) {
    struct Case {
        Lang ui;
        const char* question;
        QString answer;
    };
    // The language decides on slashes: 9/10 in Swedish is 9 October, 1/5 in English is 5 January.
    // A bare "1." is the next first of a month, here 1 January 2027. "Freitag in einer Woche" is
    // the coming Friday, the 18th, and seven days more, the 25th; "Monday next week" is the 21st.
    // "In zwei Wochen" keeps the weekday: Wednesday the 30th.
    const Case cases[] = {
        {Lang::sv, "Vad händer 19/9?", u"Inget i kalendern söndag 19 september 2027."_s},
        {Lang::sv, "Vad händer 3/3 2027?", u"Inget i kalendern onsdag 3 mars 2027."_s},
        {Lang::sv, "Vad händer 9/10 2027?", u"Inget i kalendern lördag 9 oktober 2027."_s},
        {Lang::en, "What's on 1/5?", u"Nothing in your calendar on Tuesday, 5 January 2027."_s},
        {Lang::de, "Was steht am 1. an?", u"Am Freitag, 1. Januar 2027 steht nichts im Kalender."_s},
        {Lang::en, "What's on the 1st?", u"Nothing in your calendar on Friday, 1 January 2027."_s},
        {Lang::sv, "Vad händer den 1:a?", u"Inget i kalendern fredag 1 januari 2027."_s},
        {Lang::de, "Was steht in zwei Wochen an?", u"Am Mittwoch, 30. Dezember steht nichts im Kalender."_s},
        {Lang::en, "What's on in two weeks?", u"Nothing in your calendar on Wednesday, 30 December."_s},
        {Lang::sv, "Vad händer om två veckor?", u"Inget i kalendern onsdag 30 december."_s},
        {Lang::de, "Was steht Weihnachten an?", u"Am Freitag, 25. Dezember steht nichts im Kalender."_s},
        {Lang::de, "Was steht an Heiligabend an?", u"Am Donnerstag, 24. Dezember steht nichts im Kalender."_s},
        {Lang::de, "Was steht Silvester an?", u"Am Donnerstag, 31. Dezember steht nichts im Kalender."_s},
        {Lang::de, "Was steht an Neujahr an?", u"Am Freitag, 1. Januar 2027 steht nichts im Kalender."_s},
        {Lang::en, "What's on Christmas?", u"Nothing in your calendar on Friday, 25 December."_s},
        {Lang::en, "What's on Christmas Eve?", u"Nothing in your calendar on Thursday, 24 December."_s},
        {Lang::en, "What's on New Year's Day?", u"Nothing in your calendar on Friday, 1 January 2027."_s},
        {Lang::en, "What's on New Year's Eve?", u"Nothing in your calendar on Thursday, 31 December."_s},
        {Lang::sv, "Vad händer på julafton?", u"Inget i kalendern torsdag 24 december."_s},
        {Lang::sv, "Vad händer juldagen?", u"Inget i kalendern fredag 25 december."_s},
        {Lang::sv, "Vad händer på nyårsafton?", u"Inget i kalendern torsdag 31 december."_s},
        {Lang::sv, "Vad händer nyårsdagen?", u"Inget i kalendern fredag 1 januari 2027."_s},
        {Lang::en, "What's on the 3rd of March?", u"Nothing in your calendar on Wednesday, 3 March 2027."_s},
        {Lang::de, "Was steht am 3. 3. 2027 an?", u"Am Mittwoch, 3. März 2027 steht nichts im Kalender."_s},
        {Lang::sv, "Vad händer den 3:e mars?", u"Inget i kalendern onsdag 3 mars 2027."_s},
        {Lang::en, "What's on 2028/03/04?", u"Nothing in your calendar on Saturday, 4 March 2028."_s},
        {Lang::de, "Was steht Freitag in einer Woche an?", u"Am Freitag, 25. Dezember steht nichts im Kalender."_s},
        {Lang::sv, "Vad händer fredag om en vecka?", u"Inget i kalendern fredag 25 december."_s},
        {Lang::de, "Was steht Freitag nächste Woche an?", u"Am Freitag, 25. Dezember steht nichts im Kalender."_s},
        {Lang::en, "What's on Monday next week?", u"Nothing in your calendar on Monday, 21 December."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const UiLanguage language{c.ui};
        EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), QString::fromUtf8(c.question)), c.answer);
    }

    // Added after the questions, which need no calendar, so that the event below has one to go to.
    calendar.addCollection(u"privat"_s);
    const UiLanguage swedish{Lang::sv};
    // 19/9 must be read as a day and must also leave the title: the event is called "Tandläkare"
    // and nothing more.
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), u"Lägg in tandläkare 19/9 kl 10"_s, addEvent),
              u"Inlagt: **Tandläkare** – söndag 19 september 2027 kl. 10:00 (kalender ”privat”)."_s);
    const QByteArray saved = calendar.onlyFile(u"privat"_s);
    EXPECT_TRUE(saved.contains("SUMMARY:Tandläkare\r\n")) << saved.toStdString();
    // In September Berlin is two hours ahead of UTC, not one as in the December cases, so 10:00 is
    // saved as 08:00. The offset has to be that of the event's day and not that of the day the
    // message is sent.
    EXPECT_TRUE(saved.contains("DTSTART:20270919T080000Z\r\n")) << saved.toStdString();
}

// A to-do file larger than the calendar reads may hold the task asked for: the list and a
// check-off that finds nothing say that a file could not be read, as the agenda does.
TEST_F(CalendarToolTest, AToDoFileTooLargeToReadIsSaidInTheListAndTheCheckOff) {
    // Nine mebibytes of description push the file over the size that is read, while its title,
    // "Bericht", is an ordinary one that the check-off below asks for.
    calendar.write(u"aufgaben"_s, u"gross.ics"_s,
                   todoFile("gross", "Bericht", "DESCRIPTION:" + QByteArray(9 * 1024 * 1024, 'x') + "\r\n"));
    const QDateTime morning = wallClock(2026, 12, 16);
    // Begins with an empty line because it is appended to an answer that is complete without it.
    const QString noteDe = u"\n\nEine Kalenderdatei ließ sich nicht lesen und fehlt hier."_s;
    const QString noteEn = u"\n\nOne calendar file couldn't be read and is left out."_s;
    // The large file stays in both rounds; the second adds a small one beside it. A file that
    // cannot be read must neither hide the to-dos that can nor be passed over in silence when
    // there are none.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "beside a small to-do" : "alone");
        if (small)
            calendar.write(u"aufgaben"_s, u"milch.ics"_s, todoFile("milch", "Milch"));
        // Alone, the list would claim that nothing is open, which is not known as long as a file
        // is unread. The note makes that clear.
        EXPECT_EQ(ask("Europe/Berlin", morning, u"Welche Erinnerungen habe ich?"_s, CalendarTool::listTasks),
                  (small ? u"Offen in deinen Listen:\n• **Milch**"_s : u"In deinen Listen ist nichts offen."_s) + noteDe);
        EXPECT_EQ(ask("Europe/Berlin", morning, u"Hake Bericht ab"_s, CalendarTool::completeTask),
                  u"Ich finde keine offene Aufgabe „Bericht“."_s + noteDe);
    }
    const UiLanguage english{Lang::en};
    EXPECT_EQ(ask("Europe/Berlin", morning, u"Check off Bericht"_s, CalendarTool::completeTask),
              u"I can't find an open task “Bericht”."_s + noteEn);
    // The task asked for was found and completed, so the unread file makes no difference and the
    // answer carries no note.
    EXPECT_EQ(ask("Europe/Berlin", morning, u"Check off Milch"_s, CalendarTool::completeTask),
              u"Checked off: **Milch** ✓"_s);
}

// The day and hour a reminder or event is saved at come from the phrases that ask for it:
// minutes around an hour, noon and midnight, the clock after "um"/"at"/"kl", the request's own
// day; days and hours inside the title count for nothing. On Wednesday 16 December, 10:00.
TEST_F(CalendarToolTest, TheDayAndHourAskedForAreSavedWhateverTheTitleSays) {
    // The events of the table need a calendar to go to; reminders get theirs from the to-do that
    // expectSaved() writes.
    calendar.addCollection(u"privat"_s);
    const Worker remind = CalendarTool::addReminder;
    // "mittags um halb eins" is 12:30, so 113000Z, and "fünf vor halb acht" is 07:25, so 062500Z.
    // "12 Uhr nachts" is the coming midnight, which in UTC is still 16 December, 230000Z. A day
    // without an hour is saved at 09:00, and "tonight" at 19:00. An hour with no part of the day
    // is taken as it stands: "quarter to two" is 01:45, so 004500Z.
    const SavedCase cases[] = {
        {Lang::de, "Erinnere mich morgen mittags um halb eins an die Tabletten", remind, "aufgaben", "DUE:20261217T113000Z"},
        {Lang::sv, "Påminn mig i morgon mitt på dagen kl halv ett om tabletterna", remind, "aufgaben",
         "DUE:20261217T113000Z"},
        {Lang::de, "Erinnere mich morgen mittags um Viertel vor eins an die Tabletten", remind, "aufgaben",
         "DUE:20261217T114500Z"},
        {Lang::sv, "Påminn mig i morgon kvart i ett på eftermiddagen om hyran", remind, "aufgaben", "DUE:20261217T114500Z"},
        {Lang::en, "Remind me tomorrow at quarter to one in the afternoon to call Anna", remind, "aufgaben",
         "SUMMARY:Call Anna\r\nDUE:20261217T114500Z"},
        {Lang::de, "Erinnere mich morgen um 5 nach 8 an den Zahnarzt", remind, "aufgaben", "DUE:20261217T070500Z"},
        {Lang::de, "Erinnere mich morgen um 10 vor 8 an den Müll", remind, "aufgaben", "DUE:20261217T065000Z"},
        {Lang::de, "Erinnere mich morgen um fünf vor halb acht an den Bus", remind, "aufgaben", "DUE:20261217T062500Z"},
        {Lang::sv, "Påminn mig i morgon kl fem i halv åtta om bussen", remind, "aufgaben", "DUE:20261217T062500Z"},
        {Lang::en, "Remind me tomorrow at five past 8 to call Anna", remind, "aufgaben", "DUE:20261217T070500Z"},
        {Lang::en, "Remind me tomorrow at ten to 8 to call Anna", remind, "aufgaben",
         "SUMMARY:Call Anna\r\nDUE:20261217T065000Z"},
        {Lang::sv, "Påminn mig i morgon tio i åtta om bussen", remind, "aufgaben", "DUE:20261217T065000Z"},
        {Lang::de, "Erinnere mich um 12 Uhr nachts an den Müll", remind, "aufgaben", "DUE:20261216T230000Z"},
        {Lang::en, "Remind me tonight to call Anna", remind, "aufgaben", "DUE:20261216T180000Z"},
        {Lang::en, "Remind me tomorrow at quarter to two to call Anna", remind, "aufgaben",
         "SUMMARY:Call Anna\r\nDUE:20261217T004500Z"},
        {Lang::sv, "Påminn mig om tre dagar om hyran", remind, "aufgaben", "SUMMARY:Hyran\r\nDUE:20261219T080000Z"},
        // the title's day and hour
        {Lang::de, "Erinnere mich am Freitag um 9 an die Party von 20 bis 23 Uhr", remind, "aufgaben",
         "DUE:20261218T080000Z"},
        {Lang::de, "Erinnere mich am Freitag um 9 an das Konzert am Abend", remind, "aufgaben", "DUE:20261218T080000Z"},
        {Lang::en, "Remind me on Friday at 9 to buy tickets for tonight", remind, "aufgaben", "DUE:20261218T080000Z"},
        {Lang::de, "Erinnere mich am Montag um 9 an die Rechnung vom letzten Freitag", remind, "aufgaben",
         "DUE:20261221T080000Z"},
        {Lang::de, "Erinnere mich am Freitag um 9 an das Gespräch von gestern", remind, "aufgaben",
         "DUE:20261218T080000Z"},
        {Lang::de, "Erinnere mich am Freitag um 9, dass Anna nächste Woche kommt", remind, "aufgaben",
         "DUE:20261218T080000Z"},
        {Lang::en, "Remind me on Friday at 9 to buy meat for the Sunday roast", remind, "aufgaben",
         "DUE:20261218T080000Z"},
        {Lang::de, "Erinnere mich am Freitag um 9 an das Montagsmeeting", remind, "aufgaben", "DUE:20261218T080000Z"},
        {Lang::sv, "Påminn mig på fredag kl 9 om söndagsmiddagen", remind, "aufgaben", "DUE:20261218T080000Z"},
        {Lang::sv, "Påminn mig mellan 21 och 23 december kl 10 om hyran", remind, "aufgaben", "DUE:20261221T090000Z"},
        {Lang::de, "Trag am Freitag um 10 Uhr Mittwochsrunde ein", addEvent, "privat",
         "SUMMARY:Mittwochsrunde\r\nDTSTART:20261218T090000Z"},
        {Lang::sv, "Lägg in måndagsmöte på fredag kl 10", addEvent, "privat",
         "SUMMARY:Måndagsmöte\r\nDTSTART:20261218T090000Z"},
        {Lang::en, "Add dentist from 21 to 23 December at 10 am to my calendar", addEvent, "privat",
         "DTSTART:20261221T090000Z"},
        {Lang::de, "Trag von 21 bis 23 Dezember um 10 Uhr Urlaub ein", addEvent, "privat",
         "SUMMARY:Urlaub\r\nDTSTART:20261221T090000Z"},
        {Lang::de, "Trag für morgen um 12 am Hauptbahnhof das Treffen mit İlkay ein", addEvent, "privat",
         "DTSTART:20261217T110000Z"},
        {Lang::en, "Add dinner this evening at 8", addEvent, "privat", "DTSTART:20261216T190000Z"},
        {Lang::de, "Trag heute Nachmittag um 3 Kaffee ein", addEvent, "privat", "DTSTART:20261216T140000Z"},
        {Lang::sv, "Lägg in bio i kväll kl 8", addEvent, "privat", "DTSTART:20261216T190000Z"},
        // a day and its part inside the title move no clock that has a day of its own
        {Lang::de, "Trag morgen um 10 das Treffen für heute Abend ein", addEvent, "privat",
         "SUMMARY:Treffen\r\nDTSTART:20261217T090000Z"},
        {Lang::en, "Schedule a call tomorrow at 9 about the party tonight", addEvent, "privat",
         "DTSTART:20261217T080000Z"},
        {Lang::sv, "Lägg in möte i morgon kl 10 om festen i kväll", addEvent, "privat", "DTSTART:20261217T090000Z"},
        {Lang::de, "Trag heute Abend das Essen mit Anna und Bob um 8 ein", addEvent, "privat",
         "DTSTART:20261216T190000Z"},
        {Lang::en, "Add dinner with Anna and Bob tonight, starting at 8", addEvent, "privat", "DTSTART:20261216T190000Z"},
        // the day before the title and the hour after it
        {Lang::de, "Erinnere mich morgen an den Zahnarzt um 9", remind, "aufgaben",
         "SUMMARY:Den Zahnarzt\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me tomorrow to call the dentist at 9", remind, "aufgaben",
         "SUMMARY:Call the dentist\r\nDUE:20261217T080000Z"},
        {Lang::sv, "Påminn mig i morgon om tandläkaren kl 9", remind, "aufgaben",
         "SUMMARY:Tandläkaren\r\nDUE:20261217T080000Z"},
        {Lang::de, "Erinnere mich um 9 an den Zahnarzt, übermorgen", remind, "aufgaben",
         "SUMMARY:Den Zahnarzt\r\nDUE:20261218T080000Z"},
        {Lang::de, "Trag morgen Zahnarzt um 10 ein", addEvent, "privat", "SUMMARY:Zahnarzt\r\nDTSTART:20261217T090000Z"},
        {Lang::en, "Add dentist on Friday to my calendar at 3 pm", addEvent, "privat",
         "SUMMARY:Dentist\r\nDTSTART:20261218T140000Z"},
        // tomorrow as typed in a hurry
        {Lang::de, "erinner mich morgn um 9 an den zahnarzt", remind, "aufgaben", "SUMMARY:Den zahnarzt\r\nDUE:20261217T080000Z"},
        {Lang::de, "Erinere mich morgen um 9 an den Zahnarzt", remind, "aufgaben", "SUMMARY:Den Zahnarzt\r\nDUE:20261217T080000Z"},
        {Lang::en, "remind me tmrw at 9 about the dentist", remind, "aufgaben", "SUMMARY:The dentist\r\nDUE:20261217T080000Z"},
        {Lang::en, "remind me tomorow at 9 about the dentist", remind, "aufgaben", "SUMMARY:The dentist\r\nDUE:20261217T080000Z"},
        {Lang::sv, "påminn mig imorn kl 9 om tandläkarn", remind, "aufgaben", "SUMMARY:Tandläkarn\r\nDUE:20261217T080000Z"},
        {Lang::sv, "påminn mej imorgon kl 9 om tandläkarn", remind, "aufgaben", "SUMMARY:Tandläkarn\r\nDUE:20261217T080000Z"},
        // a morning is no tomorrow: 11 today, 9 tomorrow as 9 today has passed
        {Lang::de, "Erinnere mich heute Morgen um 11 an den Bus", remind, "aufgaben", "DUE:20261216T100000Z"},
        {Lang::de, "Erinnere mich am Morgen um 9 an den Bus", remind, "aufgaben", "DUE:20261217T080000Z"},
        // what the title does not hold stays read as before
        {Lang::de, "Erinnere mich an den Müll morgen um 7", remind, "aufgaben", "DUE:20261217T060000Z"},
        {Lang::de, "Erinnere mich heute Abend um 8 an den Müll", remind, "aufgaben", "DUE:20261216T190000Z"},
        {Lang::en, "Remind me to buy 2 to 3 apples tomorrow", remind, "aufgaben",
         "SUMMARY:Buy 2 to 3 apples\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me to invite five to ten people tomorrow", remind, "aufgaben", "DUE:20261217T080000Z"},
        {Lang::de, "Trag Party von 20 bis 23 Uhr am Freitag ein", addEvent, "privat", "DTSTART:20261218T190000Z"},
    };
    // Rows about a day or hour inside the title check just the saved time: "am Montag um 9 an die
    // Rechnung vom letzten Freitag" has to be the 21st at 080000Z and not a Friday. With ranges
    // the first day or hour is the start, so "von 20 bis 23 Uhr" on Friday is 190000Z.
    expectSaved(cases);
}

// Numbers that are no day or hour, and the days and clocks a title is about, stay in the title and
// leave the request's day and hour as asked.
TEST_F(CalendarToolTest, TitlesKeepTheNumbersAndDaysTheyAreAbout) {
    calendar.addCollection(u"privat"_s);
    const Worker remind = CalendarTool::addReminder;
    // A number counts as a clock or a date by the words around it. "pay Bob 12.50" is an amount
    // and the reminder falls to 09:00, while "call Bob at 12.50" is 12:50 today, 115000Z. "at 7
    // about the train at 7:45" uses the first clock and keeps the second in the title; as 7:00 has
    // passed at 10:00, it is saved for the 17th.
    const SavedCase cases[] = {
        {Lang::en, "Remind me tomorrow to pay Bob 12.50", remind, "aufgaben",
         "SUMMARY:Pay Bob 12.50\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me tomorrow to read John 3:16", remind, "aufgaben",
         "SUMMARY:Read John 3:16\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me tomorrow to buy 1/2 pound of butter", remind, "aufgaben",
         "SUMMARY:Buy 1/2 pound of butter\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me tomorrow to call the 24/7 hotline", remind, "aufgaben",
         "SUMMARY:Call the 24/7 hotline\r\nDUE:20261217T080000Z"},
        {Lang::de, "Erinnere mich morgen daran, die Rechnung 2026/12 zu schicken", remind, "aufgaben",
         "SUMMARY:Die Rechnung 2026/12 schicken\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me about the 2pm meeting", remind, "aufgaben",
         "SUMMARY:The 2pm meeting\r\nDUE:20261216T130000Z"},
        {Lang::en, "Remind me tomorrow at 9 to book the flight for March 3", remind, "aufgaben",
         "SUMMARY:Book the flight for March 3\r\nDUE:20261217T080000Z"},
        {Lang::en, "Remind me at 7 about the train at 7:45", remind, "aufgaben",
         "SUMMARY:The train at 7:45\r\nDUE:20261217T060000Z"},
        {Lang::de, "Erinnere mich um 7 an den Zug um 7:45", remind, "aufgaben",
         "SUMMARY:Den Zug um 7:45\r\nDUE:20261217T060000Z"},
        {Lang::sv, "Påminn mig kl 7 om tåget kl 7.45", remind, "aufgaben",
         "SUMMARY:Tåget kl 7.45\r\nDUE:20261217T060000Z"},
        // the day the request names, not the one of the title
        {Lang::en, "Remind me tomorrow at 9am about the 4th of July party", remind, "aufgaben",
         "SUMMARY:The 4th of July party\r\nDUE:20261217T080000Z"},
        {Lang::en, "Add the 4th of July party to my calendar on Friday at 10am", addEvent, "privat",
         "SUMMARY:4th of July party\r\nDTSTART:20261218T090000Z"},
        {Lang::de, "Trag am Freitag um 10 Uhr In 80 Tagen um die Welt lesen ein", addEvent, "privat",
         "SUMMARY:In 80 Tagen um die Welt lesen\r\nDTSTART:20261218T090000Z"},
        // the title's day where the request names none
        {Lang::en, "Remind me about the 4th of July party", remind, "aufgaben",
         "SUMMARY:The 4th of July party\r\nDUE:20270704T070000Z"},
        // near misses: the request's own day and hour
        {Lang::en, "Remind me to call Bob at 12.50", remind, "aufgaben", "SUMMARY:Call Bob\r\nDUE:20261216T115000Z"},
        {Lang::de, "Trag morgen Zahnarzt 14:30 ein", addEvent, "privat", "SUMMARY:Zahnarzt\r\nDTSTART:20261217T133000Z"},
        {Lang::de, "Trag in 80 Tagen Zahnarzt ein", addEvent, "privat",
         "SUMMARY:Zahnarzt\r\nDTSTART;VALUE=DATE:20270306"},
        {Lang::en, "Add dentist on the 4th of July to my calendar", addEvent, "privat",
         "SUMMARY:Dentist\r\nDTSTART;VALUE=DATE:20270704"},
    };
    // "4th of July party" alone sets the day, in 2027, at 09:00 summer time, which is 070000Z;
    // with "tomorrow at 9am" beside it, it is just a name. "In 80 Tagen Zahnarzt" is counted out,
    // 15 days to the end of December, 59 to the end of February and 6 more, giving 6 March 2027 as
    // a whole day.
    expectSaved(cases);
}

// An appointment told before the command is saved under its own name, day and hour.
TEST_F(CalendarToolTest, AToldAppointmentIsSavedUnderItsName) {
    calendar.addCollection(u"privat"_s);
    const SavedCase cases[] = {
        {Lang::de, "ich muss morgen um 10 zum friseur trag das bitte ein", addEvent, "privat",
         "SUMMARY:Zum friseur\r\nDTSTART:20261217T090000Z"},
        {Lang::de, "Morgen um 11 hab ich Physio. Trag's bitte ein.", addEvent, "privat",
         "SUMMARY:Physio\r\nDTSTART:20261217T100000Z"},
        {Lang::de, "Zahnarzt Montag 10 Uhr, trag's ein", addEvent, "privat", "SUMMARY:Zahnarzt\r\nDTSTART:20261221T090000Z"},
        {Lang::en, "I've got a vet appointment on Thursday at 2 pm. Please add it to my calendar.", addEvent, "privat",
         "SUMMARY:Vet appointment\r\nDTSTART:20261217T130000Z"},
        {Lang::en, "I have a dentist appointment on Monday at 10. Can you put it in?", addEvent, "privat",
         "SUMMARY:Dentist appointment\r\nDTSTART:20261221T090000Z"},
    };
    expectSaved(cases);
}

// A holiday that sets the day keeps its name in the title.
TEST_F(CalendarToolTest, HolidayNamesThatSetTheDayStayInTheTitle) {
    calendar.addCollection(u"privat"_s);
    const Worker remind = CalendarTool::addReminder;
    // Unlike "morgen" or "am Freitag", a holiday both gives the date and says what the entry is
    // about, so it is used and kept: "Silvester Party" is a whole day on 31 December. A day named
    // apart from it wins: with "am Freitag um 8" the party is saved on the 18th at 070000Z, and
    // the holiday is a mere name.
    const SavedCase cases[] = {
        {Lang::de, "Trag Silvester Party ein", addEvent, "privat",
         "SUMMARY:Silvester Party\r\nDTSTART;VALUE=DATE:20261231"},
        {Lang::en, "Remind me to pay the rent on Christmas Eve", remind, "aufgaben",
         "SUMMARY:Pay the rent on Christmas Eve\r\nDUE:20261224T080000Z"},
        {Lang::en, "Add dinner on New Year's Eve to my calendar", addEvent, "privat",
         "SUMMARY:Dinner on New Year's Eve\r\nDTSTART;VALUE=DATE:20261231"},
        {Lang::sv, "Lägg in på julafton kl 15 möte", addEvent, "privat", "SUMMARY:Julafton\r\nDTSTART:20261224T140000Z"},
        {Lang::de, "Trag am Freitag um 8 Silvester Party ein", addEvent, "privat",
         "SUMMARY:Silvester Party\r\nDTSTART:20261218T070000Z"},
    };
    expectSaved(cases);
}

// "jeden Freitag" is written once, and the answer says so.
TEST_F(CalendarToolTest, ARepeatingRequestSaysThatOneItemWasWritten) {
    calendar.addCollection(u"privat"_s);
    // The first Friday from Wednesday the 16th is the 18th, and that one date is saved. The note
    // is set off by an empty line, after the normal confirmation.
    const QString answer = ask("Europe/Berlin", wallClock(2026, 12, 16), u"Trag jeden Freitag um 18 Uhr Yoga ein"_s, addEvent);
    EXPECT_EQ(answer, u"Eingetragen: **Yoga** – Freitag, 18. Dezember 2026 um 18:00 (Kalender „privat“).\n\n"
                      u"Ich habe nur diesen einen Eintrag angelegt: Wiederholungen kann ich nicht eintragen."_s);
    // The same request without "jeden" must come without the note, so the note depends on the wish
    // to repeat and not on the weekday.
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 12, 16), u"Trag am Freitag um 18 Uhr Yoga ein"_s, addEvent),
              u"Eingetragen: **Yoga** – Freitag, 18. Dezember 2026 um 18:00 (Kalender „privat“)."_s);
}

// Days gone by and ranges of days are answered from the calendar.
TEST_F(CalendarToolTest, TheAgendaAnswersForDaysGoneByAndForRangesOfDays) {
    // The three events lie on the 15th, the 22nd and the 23rd: one behind the clock of the 16th,
    // and two at the end of the range asked for below.
    calendar.write(u"privat"_s, u"a.ics"_s,
                   eventFile("Chor", "DTSTART;TZID=Europe/Berlin:20261215T190000\r\nDTEND;TZID=Europe/Berlin:"
                                     "20261215T200000\r\n"));
    calendar.write(u"privat"_s, u"b.ics"_s,
                   eventFile("Zahnarzt", "DTSTART;TZID=Europe/Berlin:20261222T090000\r\nDTEND;TZID=Europe/Berlin:"
                                         "20261222T100000\r\n"));
    calendar.write(u"privat"_s, u"c.ics"_s, eventFile("Urlaub", "DTSTART;VALUE=DATE:20261223\r\n"));
    const QDateTime wednesday = wallClock(2026, 12, 16);
    expectText(ask("Europe/Berlin", wednesday, u"Was stand gestern an?"_s),
              u"Am Dienstag, 15. Dezember:\n• **Chor** – 19:00–20:00"_s);
    // The month stands after the second number and holds for the first one too. Both ends belong
    // to the range, so the all-day event of the 23rd is listed. As several days are shown, each
    // row names its weekday.
    expectText(ask("Europe/Berlin", wednesday, u"Was steht vom 21. bis 23. Dezember an?"_s),
              u"Deine Termine vom Montag, 21. Dezember bis Mittwoch, 23. Dezember:\n"
              u"• **Zahnarzt** – Di 09:00–10:00\n• **Urlaub** – Mi, ganztägig"_s);
    {
        const UiLanguage english{Lang::en};
        expectText(ask("Europe/Berlin", wednesday, u"What did I have yesterday?"_s),
                  u"On Tuesday, 15 December:\n• **Chor** – 19:00–20:00"_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        expectText(ask("Europe/Berlin", wednesday, u"Vad stod i kalendern i går?"_s),
                  u"Tisdag 15 december:\n• **Chor** – 19:00–20:00"_s);
    }
}

// A weekly to-do whose start is excluded is due on its next instance, and one with an
// overridden instance is one task: both are checked off instance by instance.
TEST_F(CalendarToolTest, AnExcludedStartAndAnOverriddenInstanceAreCheckedOffAsTheirSeries) {
    // EXDATE takes out the very day the series starts on. The to-do's own DUE still says 20
    // December, so a reader that goes by it would show a day that does not take place; the first
    // real one is a week later, on the 27th.
    calendar.write(u"aufgaben"_s, u"plants.ics"_s,
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:plants\r\nSUMMARY:Pflanzen gießen\r\n"
                   "DTSTART;VALUE=DATE:20261220\r\nDUE;VALUE=DATE:20261220\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                   "EXDATE;VALUE=DATE:20261220\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    const QDateTime morning = wallClock(2026, 12, 16);
    expectText(ask("Europe/Berlin", morning, u"Welche Aufgaben habe ich?"_s, CalendarTool::listTasks),
              u"Offen in deinen Listen:\n• **Pflanzen gießen** – So., 27. Dez."_s);
    // Completes the 27th, and the series goes on to 3 January, named with its year as it lies in
    // the next one.
    expectText(ask("Europe/Berlin", morning, u"Hake Pflanzen gießen ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Pflanzen gießen** ✓\nWieder fällig: Sonntag, 3. Januar 2027."_s);

    // Replaces the file with a series that has no excluded day but an override, which moves the
    // instance of the 20th to the 21st. Both VTODOs have the same UID and title and must not be
    // taken for two tasks of one name.
    calendar.write(u"aufgaben"_s, u"plants.ics"_s,
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:plants\r\nSUMMARY:Pflanzen gießen\r\n"
                   "DTSTART;VALUE=DATE:20261220\r\nDUE;VALUE=DATE:20261220\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:plants\r\nSUMMARY:Pflanzen gießen\r\nRECURRENCE-ID;VALUE=DATE:20261220\r\n"
                   "DTSTART;VALUE=DATE:20261221\r\nDUE;VALUE=DATE:20261221\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    expectText(ask("Europe/Berlin", morning, u"Welche Aufgaben habe ich?"_s, CalendarTool::listTasks),
               u"Offen in deinen Listen:\n• **Pflanzen gießen** – Mo., 21. Dez."_s);
    // Completes the moved instance. The next one comes from the rule, 27 December, and is not
    // shifted by the day the first was moved.
    expectText(ask("Europe/Berlin", morning, u"Hake Pflanzen gießen ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Pflanzen gießen** ✓\nWieder fällig: Sonntag, 27. Dezember."_s);
    // The override stays as the record of its instance, done.
    EXPECT_TRUE(calendar.read(u"aufgaben"_s, u"plants.ics"_s)
                    .contains("RECURRENCE-ID;VALUE=DATE:20261220\r\nDTSTART;VALUE=DATE:20261221\r\n"
                              "DUE;VALUE=DATE:20261221\r\nSTATUS:COMPLETED\r\n"));
    // The third and last instance of COUNT=3. The completed override still counts as one of the
    // three and must not be offered again.
    expectText(ask("Europe/Berlin", morning, u"Hake Pflanzen gießen ab"_s, CalendarTool::completeTask),
              u"Abgehakt: **Pflanzen gießen** ✓\nWieder fällig: Sonntag, 3. Januar 2027."_s);
}

// Every day and time phrase before and after the title of a reminder and an event, in the three
// languages: the title keeps no piece of the phrase, and the item is saved on the day and hour
// the phrase says.
TEST_F(CalendarToolTest, DayAndTimePhrasesAroundATitleLeaveTheTitleWhole) {
    calendar.addCollection(u"privat"_s);
    // Makes "aufgaben" a list for reminders. It stays in place for the whole test, and the loop
    // that reads and removes the new files leaves it alone.
    calendar.write(u"aufgaben"_s, u"t.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // What a phrase means, apart from the request it stands in: the same words are put into
    // reminders and events, and the day and the time have to come out alike.
    struct Phrase {
        Lang ui;
        const char* words;
        QDate day;
        std::optional<QTime> time;  // none: 09:00 for a reminder, all day for an event
    };
    // Has to be the day given to ask() in the loop below, since the other days are counted from
    // it.
    const QDate today(2026, 12, 16);
    const QDate tomorrow = today.addDays(1);
    const QDate friday(2026, 12, 18);
    // A part of the day without an hour leaves `time` empty where it may be no more than a way of
    // speaking, as in "morgen früh". With an hour it decides on the half of the day: "morgen Abend
    // um 8" is 20:00, "am Freitagnachmittag um 3" is 15:00. Without one the figure stands: "morgen
    // um Viertel nach 3" is 03:15.
    const Phrase phrases[] = {
        {Lang::de, "morgen", tomorrow, {}},
        {Lang::de, "morgen früh", tomorrow, {}},
        {Lang::de, "morgen früh um 7", tomorrow, QTime(7, 0)},
        {Lang::de, "morgen um halb 8", tomorrow, QTime(7, 30)},
        {Lang::de, "morgen um Viertel nach 3", tomorrow, QTime(3, 15)},
        {Lang::de, "morgen um 5 nach 8", tomorrow, QTime(8, 5)},
        {Lang::de, "morgen um 14:30", tomorrow, QTime(14, 30)},
        {Lang::de, "morgen um 8 Uhr abends", tomorrow, QTime(20, 0)},
        {Lang::de, "morgen Abend um 8", tomorrow, QTime(20, 0)},
        {Lang::de, "übermorgen", today.addDays(2), {}},
        {Lang::de, "übermorgen um 9 Uhr", today.addDays(2), QTime(9, 0)},
        {Lang::de, "in drei Tagen", today.addDays(3), {}},
        {Lang::de, "am 5. Januar", QDate(2027, 1, 5), {}},
        {Lang::de, "am 5 Jan", QDate(2027, 1, 5), {}},
        {Lang::de, "am 5.1.", QDate(2027, 1, 5), {}},
        {Lang::de, "am 5. Januar um 10 Uhr", QDate(2027, 1, 5), QTime(10, 0)},
        {Lang::de, "am Freitag", friday, {}},
        {Lang::de, "am Freitag um 18 Uhr", friday, QTime(18, 0)},
        {Lang::de, "Freitagabend um 7", friday, QTime(19, 0)},
        {Lang::de, "nächsten Freitag", friday, {}},
        {Lang::de, "heute Abend um 8", today, QTime(20, 0)},
        {Lang::de, "5. Januar", QDate(2027, 1, 5), {}},
        {Lang::de, "Freitag früh um 6", friday, QTime(6, 0)},
        {Lang::de, "am Freitagnachmittag um 3", friday, QTime(15, 0)},
        {Lang::de, "um 9 Uhr morgen", tomorrow, QTime(9, 0)},
        {Lang::de, "morgen gegen 17 Uhr", tomorrow, QTime(17, 0)},
        {Lang::de, "morgn um 9", tomorrow, QTime(9, 0)},
        {Lang::en, "tomorrow", tomorrow, {}},
        {Lang::en, "tomorrow morning", tomorrow, {}},
        {Lang::en, "tomorrow morning at 7", tomorrow, QTime(7, 0)},
        {Lang::en, "tomorrow at half past 7", tomorrow, QTime(7, 30)},
        {Lang::en, "tomorrow at quarter to 3", tomorrow, QTime(2, 45)},
        {Lang::en, "tomorrow at ten past 8", tomorrow, QTime(8, 10)},
        {Lang::en, "tomorrow at 5:30 pm", tomorrow, QTime(17, 30)},
        {Lang::en, "tomorrow at 7 o'clock", tomorrow, QTime(7, 0)},
        {Lang::en, "tomorrow at noon", tomorrow, QTime(12, 0)},
        {Lang::en, "the day after tomorrow", today.addDays(2), {}},
        {Lang::en, "in three days", today.addDays(3), {}},
        {Lang::en, "on 5 Jan", QDate(2027, 1, 5), {}},
        {Lang::en, "on Jan 5", QDate(2027, 1, 5), {}},
        {Lang::en, "on January 5th", QDate(2027, 1, 5), {}},
        {Lang::en, "on the 5th of January at 10 am", QDate(2027, 1, 5), QTime(10, 0)},
        {Lang::en, "on Friday", friday, {}},
        {Lang::en, "on Friday evening at 7", friday, QTime(19, 0)},
        {Lang::en, "next Friday at 6 pm", friday, QTime(18, 0)},
        {Lang::en, "tonight at 8", today, QTime(20, 0)},
        {Lang::en, "5 January", QDate(2027, 1, 5), {}},
        {Lang::en, "Jan 5th at 3pm", QDate(2027, 1, 5), QTime(15, 0)},
        {Lang::en, "Friday afternoon at 3", friday, QTime(15, 0)},
        {Lang::en, "at 9 tomorrow", tomorrow, QTime(9, 0)},
        {Lang::en, "this evening at 7", today, QTime(19, 0)},
        {Lang::en, "tmrw at 9", tomorrow, QTime(9, 0)},
        {Lang::sv, "i morgon", tomorrow, {}},
        {Lang::sv, "imorgon", tomorrow, {}},
        {Lang::sv, "i morgon bitti", tomorrow, {}},
        {Lang::sv, "i morgon bitti kl 7", tomorrow, QTime(7, 0)},
        {Lang::sv, "i morgon kl 9", tomorrow, QTime(9, 0)},
        {Lang::sv, "i morgon kl halv åtta", tomorrow, QTime(7, 30)},
        {Lang::sv, "i morgon kvart över tre", tomorrow, QTime(3, 15)},
        {Lang::sv, "i morgon klockan 14.30", tomorrow, QTime(14, 30)},
        {Lang::sv, "i morgon kl 8 på kvällen", tomorrow, QTime(20, 0)},
        {Lang::sv, "i övermorgon", today.addDays(2), {}},
        {Lang::sv, "om tre dagar", today.addDays(3), {}},
        {Lang::sv, "den 5 januari", QDate(2027, 1, 5), {}},
        {Lang::sv, "den 5 jan kl 10", QDate(2027, 1, 5), QTime(10, 0)},
        {Lang::sv, "på fredag", friday, {}},
        {Lang::sv, "på fredag kväll kl 7", friday, QTime(19, 0)},
        {Lang::sv, "nästa fredag", friday, {}},
        {Lang::sv, "i kväll kl 8", today, QTime(20, 0)},
        {Lang::sv, "5 januari", QDate(2027, 1, 5), {}},
        {Lang::sv, "på fredag eftermiddag kl 3", friday, QTime(15, 0)},
        {Lang::sv, "kl 9 i morgon", tomorrow, QTime(9, 0)},
        {Lang::sv, "fredag kl 18", friday, QTime(18, 0)},
        {Lang::sv, "imorn kl 9", tomorrow, QTime(9, 0)},
    };
    // One request in two shapes that differ just in where the phrase stands; both must give the
    // same title.
    struct Form {
        Lang ui;
        const char* before;  // the phrase before the title: "%P" and "%T" replaced
        const char* after;
        bool reminder;
        const char* title;
    };
    // The places are the hard ones: between a verb and its object, inside "die Miete %P zu
    // zahlen", before the "ein" that ends a German command, and on either side of a colon. A title
    // that kept a stray "um" or lost a word of its own would show here.
    const Form forms[] = {
        {Lang::de, "Erinnere mich %P an den Zahnarzt", "Erinnere mich an den Zahnarzt %P", true, "Den Zahnarzt"},
        {Lang::de, "Erinnere mich %P daran, die Miete zu zahlen", "Erinnere mich daran, die Miete %P zu zahlen", true,
         "Die Miete zahlen"},
        {Lang::de, "Trag %P Zahnarzt ein", "Trag Zahnarzt %P ein", false, "Zahnarzt"},
        {Lang::en, "Remind me %P to call the dentist", "Remind me to call the dentist %P", true, "Call the dentist"},
        {Lang::en, "Remind me %P about the rent", "Remind me about the rent %P", true, "The rent"},
        {Lang::en, "Add dentist %P to my calendar", "Add dentist to my calendar %P", false, "Dentist"},
        {Lang::sv, "Påminn mig %P om tandläkaren", "Påminn mig om tandläkaren %P", true, "Tandläkaren"},
        {Lang::sv, "Påminn mig %P att betala hyran", "Påminn mig att betala hyran %P", true, "Betala hyran"},
        {Lang::sv, "Lägg in tandläkare %P", "Lägg in %P tandläkare", false, "Tandläkare"},
        {Lang::de, "Neue Aufgabe %P: Zahnarzt anrufen", "Neue Aufgabe: Zahnarzt anrufen %P", true, "Zahnarzt anrufen"},
        {Lang::en, "New task %P: call the dentist", "New task: call the dentist %P", true, "Call the dentist"},
        {Lang::sv, "Ny uppgift %P: ring tandläkaren", "Ny uppgift: ring tandläkaren %P", true, "Ring tandläkaren"},
        {Lang::de, "Neuer Termin %P: Zahnarzt", "Neuer Termin: Zahnarzt %P", false, "Zahnarzt"},
        {Lang::en, "New event %P: dentist", "New event: dentist %P", false, "Dentist"},
        {Lang::sv, "Ny händelse %P: tandläkare", "Ny händelse: tandläkare %P", false, "Tandläkare"},
    };
    const QTimeZone berlin("Europe/Berlin");
    // Failures are gathered and reported together at the end. Many phrases run through many forms,
    // and seeing which ones fail side by side shows whether a phrase or a form is to blame.
    QStringList wrong;
    for (const Form& form : forms) {
        const UiLanguage language{form.ui};
        const QString folder = form.reminder ? u"aufgaben"_s : u"privat"_s;
        for (const Phrase& phrase : phrases) {
            if (phrase.ui != form.ui)
                continue;
            for (const char* shape : {form.before, form.after}) {
                const QString message = QString::fromUtf8(shape)
                                            .replace(u"%P"_s, QString::fromUtf8(phrase.words));
                ask("Europe/Berlin", wallClock(2026, 12, 16), message, form.reminder ? CalendarTool::addReminder : addEvent);
                QByteArray saved;
                // Reads the new item and removes it at once, so the next message starts without
                // it. If nothing was written, `saved` is empty and the message counts as wrong.
                for (const QString& file : calendar.files(folder)) {
                    if (file == u"t.ics"_s)
                        continue;
                    saved = calendar.read(folder, file);
                    QFile::remove(QDir(calendar.path()).filePath(folder + u'/' + file));
                }
                QByteArray when;
                // A reminder needs a moment, so without a time it gets 09:00; an event without a
                // time is a date for the whole day. "am 5. Januar um 10 Uhr" is
                // DTSTART:20270105T090000Z, and "am 5. Januar" is DTSTART;VALUE=DATE:20270105. The
                // conversion goes through Berlin's zone, so the offset is that of the day itself.
                if (phrase.time || form.reminder)
                    when = (form.reminder ? "DUE:" : "DTSTART:") +
                           QDateTime(phrase.day, phrase.time.value_or(QTime(9, 0)), berlin)
                               .toUTC()
                               .toString(u"yyyyMMdd'T'HHmmss'Z'"_s)
                               .toLatin1();
                else
                    when = "DTSTART;VALUE=DATE:" + phrase.day.toString(u"yyyyMMdd"_s).toLatin1();
                const QByteArray title = "SUMMARY:" + QByteArray(form.title);
                // Both lines are checked up to their CRLF, so a title with a word too many does
                // not pass.
                if (!saved.contains(title + "\r\n") || !saved.contains(when + "\r\n")) {
                    // Serves the report alone: it picks title, due date and start out of the file,
                    // so a failure reads as the message, an arrow and what was saved. It is static
                    // because the loop would otherwise compile the pattern again for each failure.
                    static const QRegularExpression summary(u"SUMMARY:[^\r]*|DUE:[^\r]*|DTSTART[^\r]*"_s);
                    QStringList got;
                    for (const QRegularExpressionMatch& m : summary.globalMatch(QString::fromUtf8(saved)))
                        got += m.captured();
                    wrong += message + u" → "_s + got.join(u" "_s);
                }
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// Times said from now, roughly, in words, or in the night after a day are saved at the moment
// they name, on Wednesday 16 December at 10:00.
TEST_F(CalendarToolTest, TimesFromNowRoughlyAndAfterMidnightAreSavedAtTheirMoment) {
    calendar.addCollection(u"privat"_s);
    const Worker remind = CalendarTool::addReminder;
    // Spans count from 10:00: "in 20 minutes" is 092000Z, "om en kvart" 091500Z. Hours after
    // midnight belong to the night that is spoken of: "half past twelve tonight" is 00:30 on the
    // 17th, which is 233000Z on the 16th, and "tomorrow night at 12" is the midnight that ends the
    // 17th. "på måndagar" takes the first Monday, the 21st.
    const SavedCase cases[] = {
        {Lang::en, "Remind me in 20 minutes to check the oven", remind, "aufgaben",
         "SUMMARY:Check the oven\r\nDUE:20261216T092000Z"},
        {Lang::de, "Erinnere mich in 20 Minuten an den Tee", remind, "aufgaben", "SUMMARY:Den Tee\r\nDUE:20261216T092000Z"},
        {Lang::en, "Remind me in two hours to call Bob", remind, "aufgaben", "SUMMARY:Call Bob\r\nDUE:20261216T110000Z"},
        {Lang::de, "Erinnere mich in einer Stunde an die Wäsche", remind, "aufgaben", "DUE:20261216T100000Z"},
        {Lang::de, "Erinnere mich in einer halben Stunde an den Kuchen", remind, "aufgaben", "DUE:20261216T093000Z"},
        {Lang::sv, "Påminn mig om en kvart att ta ut brödet", remind, "aufgaben",
         "SUMMARY:Ta ut brödet\r\nDUE:20261216T091500Z"},
        {Lang::sv, "Påminn mig om en timme att ringa Bob", remind, "aufgaben", "SUMMARY:Ringa Bob\r\nDUE:20261216T100000Z"},
        {Lang::de, "Trag in zwei Stunden Telefonat mit Anna ein", addEvent, "privat",
         "SUMMARY:Telefonat mit Anna\r\nDTSTART:20261216T110000Z"},
        {Lang::en, "Remind me at half past twelve tonight to lock the door", remind, "aufgaben",
         "SUMMARY:Lock the door\r\nDUE:20261216T233000Z"},
        {Lang::sv, "Påminn mig halv ett i natt att låsa dörren", remind, "aufgaben",
         "SUMMARY:Låsa dörren\r\nDUE:20261216T233000Z"},
        {Lang::en, "Remind me tomorrow night at 12 to lock the door", remind, "aufgaben", "DUE:20261217T230000Z"},
        {Lang::de, "Erinnere mich morgen Nacht um 12 an den Müll", remind, "aufgaben", "DUE:20261217T230000Z"},
        {Lang::en, "Remind me tomorrow at half past noon to eat", remind, "aufgaben", "DUE:20261217T113000Z"},
        {Lang::de, "Trag morgen gegen 9 Zahnarzt ein", addEvent, "privat", "SUMMARY:Zahnarzt\r\nDTSTART:20261217T080000Z"},
        {Lang::en, "Add dentist tomorrow around 9", addEvent, "privat", "SUMMARY:Dentist\r\nDTSTART:20261217T080000Z"},
        {Lang::sv, "Lägg in tandläkare i morgon runt 9", addEvent, "privat",
         "SUMMARY:Tandläkare\r\nDTSTART:20261217T080000Z"},
        {Lang::sv, "Lägg in tandläkare i morgon vid 9-tiden", addEvent, "privat",
         "SUMMARY:Tandläkare\r\nDTSTART:20261217T080000Z"},
        {Lang::de, "Trag morgen um acht Zahnarzt ein", addEvent, "privat", "SUMMARY:Zahnarzt\r\nDTSTART:20261217T070000Z"},
        {Lang::en, "Add dentist tomorrow at eight", addEvent, "privat", "SUMMARY:Dentist\r\nDTSTART:20261217T070000Z"},
        {Lang::de, "Erinnere mich heute morgn um 11 an den Bus", remind, "aufgaben", "DUE:20261216T100000Z"},
        {Lang::sv, "Påminn mig på måndagar kl 8 om soporna", remind, "aufgaben", "SUMMARY:Soporna\r\nDUE:20261221T070000Z"},
    };
    // Rough words such as "gegen", "around" and "vid 9-tiden" are saved at the hour named, and
    // they must not stay in the title.
    expectSaved(cases);
}

// A reminder at a moment already past says so; a span from now without its length writes
// nothing and says what to write; a repeating phrasing says one entry was written.
TEST_F(CalendarToolTest, APastMomentOrASpanWithoutLengthIsSaid) {
    const QDateTime morning = wallClock(2026, 12, 16);
    // "Heute" fixes the day, so 08:00 is not moved to tomorrow as an hour without a day would be.
    // The reminder is saved as asked, and the warning follows the confirmation after an empty
    // line.
    expectText(ask("Europe/Berlin", morning, u"Erinnere mich heute um 8 an den Bus"_s, CalendarTool::addReminder),
               u"Aufgabe angelegt: **Den Bus** – Mittwoch, 16. Dezember um 08:00, Liste „Erinnerungen“.\n\n"
               u"⚠️ Dieser Zeitpunkt ist schon vorbei."_s);
    const QStringList before = calendar.files(u"aufgaben"_s);
    // "Ein paar" has no number to count with. Instead of a guess the answer quotes the phrase,
    // shows two ways of writing it and says that nothing was entered.
    expectText(ask("Europe/Berlin", morning, u"Erinnere mich in ein paar Minuten an den Tee"_s, CalendarTool::addReminder),
               u"Wann genau ist „in ein paar Minuten“? Schreib es zum Beispiel so: „in 20 Minuten“ oder „um 15:30“. "
               u"Ich habe nichts eingetragen."_s);
    EXPECT_EQ(calendar.files(u"aufgaben"_s), before);
    // The three say a repetition in different ways: a weekday with an s, "every other" and "jedes
    // Jahr" with a date. Their confirmations differ, so just the end of the answer is compared. It
    // is German for the English message too, as the interface language decides and not that of the
    // message.
    for (const char* message : {"Erinnere mich montags um 8 an den Müll", "Remind me every other Friday to pay",
                                "Erinnere mich jedes Jahr am 3. Mai an Omas Geburtstag"}) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(ask("Europe/Berlin", morning, QString::fromUtf8(message), CalendarTool::addReminder)
                        .endsWith(u"Ich habe nur diesen einen Eintrag angelegt: Wiederholungen kann ich nicht eintragen."_s));
    }
}

// Last week, a bare weekday asked in the past tense, ranges of weekdays, days listed, the
// weekend, and a list cut at its limit that says what it leaves out.
TEST_F(CalendarToolTest, TheAgendaAnswersForThePeriodAsked) {
    // Thursday of the week before, so it belongs to "letzte Woche" but not to the seven days... of
    // the current one.
    calendar.write(u"privat"_s, u"l.ics"_s,
                   eventFile("Lesung", "DTSTART;TZID=Europe/Berlin:20261210T180000\r\nDTEND;TZID=Europe/Berlin:"
                                       "20261210T190000\r\n"));
    calendar.write(u"privat"_s, u"a.ics"_s,
                   eventFile("Chor", "DTSTART;TZID=Europe/Berlin:20261215T190000\r\nDTEND;TZID=Europe/Berlin:"
                                     "20261215T200000\r\n"));
    calendar.write(u"privat"_s, u"b.ics"_s,
                   eventFile("Zahnarzt", "DTSTART;TZID=Europe/Berlin:20261222T090000\r\nDTEND;TZID=Europe/Berlin:"
                                         "20261222T100000\r\n"));
    calendar.write(u"privat"_s, u"c.ics"_s, eventFile("Urlaub", "DTSTART;VALUE=DATE:20261223\r\n"));
    // Seventeen half-hour events on 28 December, from 06:00 to 22:00, two more than the answer
    // lists. The hour is filled up to two digits, as 6 has to be written 06 in a DTSTART.
    for (int hour = 6; hour <= 22; ++hour)
        calendar.write(u"privat"_s, u"h%1.ics"_s.arg(hour),
                       eventFile("Slot" + QByteArray::number(hour),
                                 "DTSTART;TZID=Europe/Berlin:20261228T" + QByteArray::number(hour).rightJustified(2, '0') +
                                     "0000\r\nDURATION:PT30M\r\n"));
    const QDateTime wednesday = wallClock(2026, 12, 16);
    // Last week is the calendar week from Monday to Sunday, 7 to 13 December, and not the seven
    // days before today, which would take in the choir on the 15th.
    expectText(ask("Europe/Berlin", wednesday, u"Was stand letzte Woche an?"_s),
               u"Deine Termine vom Montag, 7. Dezember bis Sonntag, 13. Dezember:\n• **Lesung** – Do 18:00–19:00"_s);
    // Asked on a Wednesday in the present tense, the range is the next one that starts on a
    // Monday, the 21st, and not the one that ends today.
    expectText(ask("Europe/Berlin", wednesday, u"Was steht von Montag bis Mittwoch an?"_s),
               u"Deine Termine vom Montag, 21. Dezember bis Mittwoch, 23. Dezember:\n"
               u"• **Zahnarzt** – Di 09:00–10:00\n• **Urlaub** – Mi, ganztägig"_s);
    // Days joined by "und" are two single days and no range: the dentist on the 22nd lies between
    // them and must be missing.
    expectText(ask("Europe/Berlin", wednesday, u"Was steht am 21. und 23. Dezember an?"_s),
               u"Deine Termine am Montag, 21. Dezember und Mittwoch, 23. Dezember:\n• **Urlaub** – Mi, ganztägig"_s);
    expectText(ask("Europe/Berlin", wednesday, u"Was steht am Wochenende an?"_s),
               u"Vom Samstag, 19. Dezember bis Sonntag, 20. Dezember steht nichts im Kalender."_s);
    const QString capped = ask("Europe/Berlin", wednesday, u"Was steht am 28.12. an?"_s);
    // Fifteen events are shown, Slot6 to Slot20, which leaves the two at 21:00 and 22:00. The last
    // line gives their number and the time the list reaches, so the user knows where to ask on.
    EXPECT_TRUE(capped.contains(u"• **Slot20** – 20:00–20:30\n… und 2 weitere; die Liste oben reicht bis 20:00."_s))
        << capped.toStdString();
    EXPECT_FALSE(capped.contains(u"Slot21"_s));
    {
        const UiLanguage english{Lang::en};
        // The past tense turns a bare weekday backwards: Tuesday is the 15th here, while the
        // present tense would mean the 22nd, where the dentist is.
        expectText(ask("Europe/Berlin", wednesday, u"What did I have on Tuesday?"_s),
                   u"On Tuesday, 15 December:\n• **Chor** – 19:00–20:00"_s);
        expectText(ask("Europe/Berlin", wednesday, u"What do I have from December 21 to December 23?"_s),
                   u"Your events from Monday, 21 December to Wednesday, 23 December:\n"
                   u"• **Zahnarzt** – Tue 09:00–10:00\n• **Urlaub** – Wed, all day"_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        expectText(ask("Europe/Berlin", wednesday, u"Vad hade jag förra veckan?"_s),
                   u"Dina händelser från måndag 7 december till söndag 13 december:\n• **Lesung** – tors 18:00–19:00"_s);
    }
}

// The periods people ask for are answered for those days; period words not read are said back
// and nothing is listed.
TEST_F(CalendarToolTest, TheAgendaAnswersForEveryPeriodAskedOrSaysItWasNotRead) {
    calendar.write(u"privat"_s, u"a.ics"_s,
                   eventFile("Chor", "DTSTART;TZID=Europe/Berlin:20261215T190000\r\nDTEND;TZID=Europe/Berlin:"
                                     "20261215T200000\r\n"));
    calendar.write(u"privat"_s, u"b.ics"_s,
                   eventFile("Zahnarzt", "DTSTART;TZID=Europe/Berlin:20261222T090000\r\nDTEND;TZID=Europe/Berlin:"
                                         "20261222T100000\r\n"));
    const QDateTime wednesday = wallClock(2026, 12, 16);
    // Short weekday names with a dash make a range like the words written out, and it lies ahead,
    // from the 21st.
    expectText(ask("Europe/Berlin", wednesday, u"Was habe ich Mo–Mi?"_s),
               u"Deine Termine vom Montag, 21. Dezember bis Mittwoch, 23. Dezember:\n• **Zahnarzt** – Di 09:00–10:00"_s);
    // "Hatte" points back, so the same weekdays now mean 14 to 16 December. The range ends today,
    // which belongs to it.
    expectText(ask("Europe/Berlin", wednesday, u"Was hatte ich von Mo bis Mi?"_s),
               u"Deine Termine vom Montag, 14. Dezember bis Mittwoch, 16. Dezember:\n• **Chor** – Di 19:00–20:00"_s);
    // Today is the first of the three days, so they end on Friday the 18th.
    expectText(ask("Europe/Berlin", wednesday, u"Was habe ich in den nächsten drei Tagen?"_s),
               u"Vom Mittwoch, 16. Dezember bis Freitag, 18. Dezember steht nichts im Kalender."_s);
    // The week before last is again a whole week from Monday, 30 November to 6 December, across
    // the change of month.
    expectText(ask("Europe/Berlin", wednesday, u"Was hatte ich vorletzte Woche?"_s),
               u"Vom Montag, 30. November bis Sonntag, 6. Dezember steht nichts im Kalender."_s);
    // Without a number the length of the period is open. Listing some days would look like a full
    // answer, so the phrase is quoted with two questions that can be read.
    expectText(ask("Europe/Berlin", wednesday, u"Was habe ich in den nächsten Tagen?"_s),
               u"Den Zeitraum „in den nächsten Tagen“ kann ich nicht lesen. Frag zum Beispiel so: „Was steht vom 22. "
               u"bis 24. Dezember an?“ oder „Was habe ich in den nächsten 3 Tagen?“"_s);
    // Two bare numbers could be days or hours, so they are not taken for either.
    expectText(ask("Europe/Berlin", wednesday, u"Was habe ich 22-24?"_s),
               u"Den Zeitraum „22-24“ kann ich nicht lesen. Frag zum Beispiel so: „Was steht vom 22. "
               u"bis 24. Dezember an?“ oder „Was habe ich in den nächsten 3 Tagen?“"_s);
    // With "morgen" before it the day is settled, and the pair of numbers does not make the
    // question unreadable.
    expectText(ask("Europe/Berlin", wednesday, u"Was habe ich morgen 8-10?"_s),
               u"Am Donnerstag, 17. Dezember steht nichts im Kalender."_s);
    {
        const UiLanguage english{Lang::en};
        // The early part of a week is answered as Monday to Wednesday.
        expectText(ask("Europe/Berlin", wednesday, u"What do I have early next week?"_s),
                   u"Your events from Monday, 21 December to Wednesday, 23 December:\n• **Zahnarzt** – Tue 09:00–10:00"_s);
        expectText(ask("Europe/Berlin", wednesday, u"What's on this summer?"_s),
                   u"I can't read the period “this summer”. Ask like this, for example: “What's on from December 22 to "
                   u"24?” or “What do I have over the next 3 days?”"_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        // A month is taken whole, from the 1st, although half of it has gone by. Just the heading
        // is compared, since the rows under it are not what this question is about.
        expectText(ask("Europe/Berlin", wednesday, u"Vad har jag i december?"_s).section(u'\n', 0, 0),
                   u"Dina händelser från tisdag 1 december till torsdag 31 december:"_s);
    }
}

// Spans from now, clocks with an "h" or said roughly, parts of the day and days a title is about
// are saved at the moment they name.
TEST_F(CalendarToolTest, SpansClocksAndPartsOfTheDayAreSavedAtTheirMoment) {
    calendar.addCollection(u"privat"_s);
    const Worker remind = CalendarTool::addReminder;
    // "1,5 Stunden" and "1.5 hours" are both 90 minutes, so 11:30 or 103000Z; "zweieinhalb
    // Stunden" is 12:30, 113000Z. "14h30" is a clock, while "2h" after "in" is a span. An evening
    // without an hour is 19:00, 180000Z. Figures of the title stay where they are: "Besprechung
    // Zimmer 12" is at 10:00 and not at 12:00.
    const SavedCase cases[] = {
        {Lang::de, "Erinnere mich in zwanzig Minuten an den Tee", remind, "aufgaben", "DUE:20261216T092000Z"},
        {Lang::sv, "Påminn mig om tjugo minuter att ringa Bob", remind, "aufgaben",
         "SUMMARY:Ringa Bob\r\nDUE:20261216T092000Z"},
        {Lang::de, "Erinnere mich in 1,5 Stunden an das Telefonat mit Bob", remind, "aufgaben",
         "SUMMARY:Das Telefonat mit Bob\r\nDUE:20261216T103000Z"},
        {Lang::en, "Remind me in 1.5 hours to call Bob", remind, "aufgaben", "SUMMARY:Call Bob\r\nDUE:20261216T103000Z"},
        {Lang::de, "Erinnere mich in zweieinhalb Stunden an die Wäsche", remind, "aufgaben", "DUE:20261216T113000Z"},
        {Lang::en, "Remind me in 2h to call Bob", remind, "aufgaben", "SUMMARY:Call Bob\r\nDUE:20261216T110000Z"},
        {Lang::sv, "Påminn mig om 2 tim att ringa Bob", remind, "aufgaben", "SUMMARY:Ringa Bob\r\nDUE:20261216T110000Z"},
        {Lang::de, "Erinnere mich in einer Stunde und 30 Minuten an den Kuchen", remind, "aufgaben",
         "DUE:20261216T103000Z"},
        {Lang::de, "Trag in 1,5 Stunden Telefonat mit Bob ein", addEvent, "privat",
         "SUMMARY:Telefonat mit Bob\r\nDTSTART:20261216T103000Z"},
        {Lang::de, "Trag morgen um 14h30 Zahnarzt ein", addEvent, "privat",
         "SUMMARY:Zahnarzt\r\nDTSTART:20261217T133000Z"},
        {Lang::de, "Trag morgen um ca. 9 Zahnarzt ein", addEvent, "privat", "SUMMARY:Zahnarzt\r\nDTSTART:20261217T080000Z"},
        {Lang::en, "Add dentist tomorrow at about 9", addEvent, "privat", "SUMMARY:Dentist\r\nDTSTART:20261217T080000Z"},
        {Lang::de, "Trag morgen abends Kino ein", addEvent, "privat", "SUMMARY:Kino\r\nDTSTART:20261217T180000Z"},
        {Lang::en, "Add cinema tomorrow in the evening", addEvent, "privat", "SUMMARY:Cinema\r\nDTSTART:20261217T180000Z"},
        {Lang::sv, "Lägg in bio i morgon på kvällen", addEvent, "privat", "SUMMARY:Bio\r\nDTSTART:20261217T180000Z"},
        {Lang::en, "Add Fourth of July party tomorrow at 9am to my calendar", addEvent, "privat",
         "SUMMARY:Fourth of July party\r\nDTSTART:20261217T080000Z"},
        {Lang::de, "Trag morgen um 10 Besprechung Zimmer 12 ein", addEvent, "privat",
         "SUMMARY:Besprechung Zimmer 12\r\nDTSTART:20261217T090000Z"},
        // the word asking for an event is the title where it is the only one named
        {Lang::de, "Trag Meeting morgen um etwa 11 Uhr ein", addEvent, "privat",
         "SUMMARY:Meeting\r\nDTSTART:20261217T100000Z"},
        {Lang::sv, "Lägg in möte i morgon kl 10", addEvent, "privat", "SUMMARY:Möte\r\nDTSTART:20261217T090000Z"},
        {Lang::de, "Trag morgen um 10 Meeting mit Anna ein", addEvent, "privat",
         "SUMMARY:Mit Anna\r\nDTSTART:20261217T090000Z"},
        {Lang::de, "Ich habe morgen um 9 einen Termin beim Zahnarzt. Trag das ein.", addEvent, "privat",
         "SUMMARY:Termin beim Zahnarzt\r\nDTSTART:20261217T080000Z"},
    };
    // "Meeting" and "möte" are the title where the message has no other; with "mit Anna" behind it
    // the word is taken as part of the request, and the title is "Mit Anna".
    expectSaved(cases);
}

// Of two overrides of one instance the one of highest SEQUENCE stands for it, wherever it is in
// the file: the check-off completes that one.
TEST_F(CalendarToolTest, TheOverrideOfHighestSequenceIsTheInstanceCheckedOff) {
    // Two overrides name the instance of 20 December. The one with SEQUENCE 4 moves it to the 21st
    // and stands first; the older one, SEQUENCE 1, says the 23rd and stands last. A reader that
    // lets the later text win would take the wrong one.
    calendar.write(u"aufgaben"_s, u"tea.ics"_s,
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:tea\r\nSUMMARY:Tee kaufen\r\n"
                   "DTSTART;VALUE=DATE:20261220\r\nDUE;VALUE=DATE:20261220\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:tea\r\nSUMMARY:Tee kaufen\r\nRECURRENCE-ID;VALUE=DATE:20261220\r\nSEQUENCE:4\r\n"
                   "DTSTART;VALUE=DATE:20261221\r\nDUE;VALUE=DATE:20261221\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:tea\r\nSUMMARY:Tee kaufen\r\nRECURRENCE-ID;VALUE=DATE:20261220\r\nSEQUENCE:1\r\n"
                   "DTSTART;VALUE=DATE:20261223\r\nDUE;VALUE=DATE:20261223\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    const QDateTime morning = wallClock(2026, 12, 16);
    // The next due day is the 21st although the completed instance was due then too: that one was
    // the moved 20th, and the series has an instance of its own on the 21st.
    expectText(ask("Europe/Berlin", morning, u"Hake Tee kaufen ab"_s, CalendarTool::completeTask),
               u"Abgehakt: **Tee kaufen** ✓\nWieder fällig: Montag, 21. Dezember."_s);
    const QByteArray file = calendar.read(u"aufgaben"_s, u"tea.ics"_s);
    // The status must follow the due date of the override with SEQUENCE 4, so it was written into
    // that component.
    EXPECT_TRUE(file.contains("SEQUENCE:4\r\nDTSTART;VALUE=DATE:20261221\r\nDUE;VALUE=DATE:20261221\r\nSTATUS:COMPLETED"))
        << file.toStdString();
    // The outdated override must stay open; completing it would leave the one that counts
    // unchanged.
    EXPECT_FALSE(file.contains("DUE;VALUE=DATE:20261223\r\nSTATUS:COMPLETED")) << file.toStdString();
}
