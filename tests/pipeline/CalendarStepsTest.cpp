/*
 * Runs whole chat turns against a test calendar folder and checks the answer, the chips that come
 * with it and the .ics files left on disk. The base fixture sets up the folder, the default
 * collections and the clock; derived fixtures add contacts or reduce a turn to what it saved.
 * Messages come in German, English and Swedish and go in through send or workingTextsDuring, after
 * which last() holds the answer. What the calendar steps do not take goes to the model, so a reply
 * has to be queued before such a message is sent.
 */
#include "TurnFixture.h"

#include "platform/calendar/CalendarStore.h"
#include "platform/contacts/VdirContactStore.h"
#include "platform/store/UserDefaults.h"
#include "tools/personal/CalendarTool.h"
#include "tools/personal/ContactsTool.h"

#include "support/ScratchFolder.h"
#include "support/TestCalendar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds an open to-do as the bytes of one .ics file. An empty due leaves the DUE line out
// altogether, which is how a task without a date is written; otherwise the value goes in as given,
// so "20261224T170000Z" is 18:00 on the 24th in Berlin. The title is not escaped here: a comma,
// semicolon or backslash in it would have to be passed in iCalendar's escaped form. Lines end in
// CRLF, as the checks for "STATUS:…\r\n" expect.
QByteArray todo(const QByteArray& uid, const QByteArray& title, const QByteArray& due = {}) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
           "\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:" + title + "\r\n" + (due.isEmpty() ? QByteArray() : "DUE:" + due + "\r\n") +
           "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

QByteArray doneTodo(const QByteArray& uid, const QByteArray& title) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
           "\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:" + title +
           "\r\nSTATUS:COMPLETED\r\nCOMPLETED:20261220T080000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// The arguments come in the order of the vCard N property, family name first, while answers show
// the given name first: card("Baker", "Bob", …) writes "N:Baker;Bob;;;" and is addressed as "Bob
// Baker". There is no FN line, so the shown name has to be put together from N.
QByteArray card(const QByteArray& family, const QByteArray& given, const QByteArray& phone) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\nTEL;TYPE=CELL:" + phone +
           "\r\nEND:VCARD\r\n";
}

// A weekly meeting on Fridays and a one-off appointment on Monday, in the user's calendar.
const QByteArray weeklyEvent = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:jour-fixe\r\nSUMMARY:Jour fixe\r\n"
                          "DTSTART;TZID=Europe/Berlin:20261106T140000\r\nDTEND;TZID=Europe/Berlin:20261106T150000\r\n"
                          "RRULE:FREQ=WEEKLY\r\nLOCATION:Hauptstr. 1\\nBerlin\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
// For a date without a time DTEND is exclusive, so 28 to 29 December is the Monday alone. The
// underscore and asterisks in the summary are Markdown characters, which lets the agenda test see
// that a title from a file is escaped before it is put into bold text.
const QByteArray mondayEvent = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:friseur\r\nSUMMARY:Friseur_*neu*\r\n"
                          "DTSTART;VALUE=DATE:20261228\r\nDTEND;VALUE=DATE:20261229\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// Turns against a calendar folder with a calendar "Privat" and a list "Einkauf", the
// defaults for new items, on Friday, 25 December 2026 at 10:00 in Berlin.
class CalendarStepsTest : public TurnFixture {
protected:
    // The calendar member has its initializer below, so the folder exists before this body runs. A
    // collection is added with its folder name and its display name, and the two settings hold the
    // display names "Privat" and "Einkauf". The tests read files by folder name but find the
    // display name in the answers; renaming one of them means changing both places.
    CalendarStepsTest() {
        calendar.addCollection(u"privat"_s, u"Privat"_s);
        calendar.addCollection(u"einkauf"_s, u"Einkauf"_s);
        auto settings = UserDefaults::open();
        UserDefaults::write(*settings, CalendarStore::eventCalendarKey, u"Privat"_s);
        UserDefaults::write(*settings, CalendarStore::reminderListKey, u"Einkauf"_s);
    }

    // Checks a turn that a calendar step answered by itself. The texts shown during the turn must
    // be exactly two, the status line and then the final answer, so an extra or missing status
    // fails here. The turn must also have ended, carry just the given chips, and have left both
    // the model and the memory alone. A turn that shows no status line, like the one that moves an
    // event to another year, cannot be checked with it.
    void expectCalendarAnswer(const QStringList& shown, const QString& status, const QString& text,
                              const QStringList& chips) {
        EXPECT_EQ(shown, (QStringList{status, text}));
        EXPECT_EQ(last().text, text);
        EXPECT_FALSE(last().working);
        EXPECT_EQ(last().tools, chips);
        EXPECT_FALSE(modelAnswered());
        EXPECT_TRUE(memoryUpdates.isEmpty());
    }

    // Every file of the calendar folder with its bytes.
    QMap<QString, QByteArray> snapshot() const {
        // The keys have the form "einkauf/brot.ics", so comparing two snapshots notices a file
        // that was added, removed, renamed or rewritten, even by one byte. Files are read from the
        // two collections the constructor adds; a test that writes to a third, such as "arbeit",
        // has to look there itself.
        QMap<QString, QByteArray> files;
        for (const QString& collection : {u"privat"_s, u"einkauf"_s})
            for (const QString& file : calendar.files(collection))
                files.insert(collection + u'/' + file, calendar.read(collection, file));
        return files;
    }

    // The default initializer runs before the constructor body, which already calls addCollection
    // on this object. It also brings the fixed moment that "heute", "morgen" and the weekdays in
    // the messages are counted from; moving that moment would change nearly every expected date in
    // these tests.
    TestCalendar calendar{TestCalendar::christmasMorning()};
};

// Oma, Bob and Anna in the address book beside open to-dos about laundry, calls and mails.
class CallsBesideTasksTest : public CalendarStepsTest {
protected:
    // The base constructor has already run, so the list "einkauf" is there to be written to. The
    // to-dos are chosen to sound like calls and messages ("Ring Mamma", "Text Anna"), so that a
    // sentence can be read both as a command to a contact and as the name of a task.
    CallsBesideTasksTest() {
        contacts.write(u"oma.vcf"_s, card("Berg", "Oma", "0170 1"));
        contacts.write(u"bob.vcf"_s, card("Baker", "Bob", "0170 2"));
        contacts.write(u"anna.vcf"_s, card("Lind", "Anna", "0170 3"));
        ContactsTool::setStore(std::make_unique<VdirContactStore>(contacts.path()));
        // The first element spells out std::pair and thereby gives the type for the bare braces
        // after it. Both halves are then plain C strings: the first becomes the file name and the
        // UID, the second the title, whose UTF-8 bytes go into the file unchanged.
        for (const auto& [uid, title] : {std::pair{"waesche", "Wäsche"}, {"dentist", "Call the dentist"},
                                         {"mamma", "Ring Mamma"}, {"chef", "E-Mail an Chef"}, {"anna", "Text Anna"}})
            calendar.write(u"einkauf"_s, QString::fromLatin1(uid) + u".ics"_s, todo(uid, title));
    }
    // The store is set through a static function and so is not tied to the life of this fixture;
    // without this reset it would still be in place for later tests in the same process. A
    // destructor body runs before the members are destroyed, so the store is replaced while the
    // contacts folder still exists.
    ~CallsBesideTasksTest() override { ContactsTool::setStore(nullptr); }

    ScratchFolder contacts;
};

}

TEST_F(CalendarStepsTest, AnEventIsAddedAndDescribed) {
    const QStringList shown = workingTextsDuring(u"Trag morgen um 15 Uhr Zahnarzt ein"_s);

    expectCalendarAnswer(shown, u"Trage den Termin ein …"_s,
                         u"Eingetragen: **Zahnarzt** – Samstag, 26. Dezember 2026 um 15:00 (Kalender „Privat“)."_s,
                         {u"Termin: Zahnarzt"_s});
    const QByteArray file = calendar.onlyFile(u"privat"_s);
    EXPECT_TRUE(file.contains("SUMMARY:Zahnarzt\r\n")) << file.toStdString();
    // Berlin is at UTC+1 in winter, so 15:00 is saved as 14:00Z. The message names no end, and the
    // event gets one hour: 14:00Z to 15:00Z. The same one-hour shift lies between the other Berlin
    // hours in answers and the times ending in Z in files.
    EXPECT_TRUE(file.contains("DTSTART:20261226T140000Z\r\nDTEND:20261226T150000Z\r\n")) << file.toStdString();
    // Adding an event leaves no topic behind, unlike an agenda question, which sets AgendaTopic. A
    // short follow-up such as "und morgen?" therefore has nothing to refer to after this turn.
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
}

TEST_F(CalendarStepsTest, AnEventWithoutADayAsksWhenAndSavesNothing) {
    // The answer turns into Markdown only with a marker; then every special character is escaped.
    send(u"Trag Zahnarzt_*x* ein"_s);
    EXPECT_EQ(last().text, u"Für wann soll ich „Zahnarzt\\_\\*x\\*“ eintragen? Zum Beispiel: „morgen um 13 Uhr“."_s);

    // A single underscore inside a word does not make the answer Markdown, so the name appears as
    // typed. In the message before, the pair of asterisks did, and there both kinds of character
    // got a backslash; the doubled backslashes in that literal are one backslash each in the text.
    send(u"Trag Zahnarzt_x ein"_s);
    EXPECT_EQ(last().text, u"Für wann soll ich „Zahnarzt_x“ eintragen? Zum Beispiel: „morgen um 13 Uhr“."_s);
    EXPECT_TRUE(calendar.files(u"privat"_s).isEmpty());
    EXPECT_TRUE(last().tools.isEmpty());
}

TEST_F(CalendarStepsTest, TheAgendaListsOneDayOrAWeekWithRecurringEvents) {
    // The series begins on 6 November, and 25 December is 49 days or exactly seven weeks later, so
    // the agenda finds it today only by expanding the weekly rule. The escaped line break in its
    // location is shown as a comma: "Hauptstr. 1, Berlin".
    calendar.write(u"privat"_s, u"jour-fixe.ics"_s, weeklyEvent);
    calendar.write(u"privat"_s, u"friseur.ics"_s, mondayEvent);

    const QStringList today = workingTextsDuring(u"Was steht heute an?"_s);
    expectCalendarAnswer(today, u"Schaue in den Kalender …"_s,
                         u"Am Freitag, 25. Dezember:\n• **Jour fixe** – 14:00–15:00, Hauptstr. 1, Berlin"_s,
                         {u"Kalender: 25. Dez."_s});
    // The agenda answer leaves its topic in the chat. The follow-up "und morgen?" further down
    // depends on it, since those two words mention neither a calendar nor an appointment.
    EXPECT_EQ(chat.lastTopic(), std::optional<ChatModel::Topic>(ChatModel::AgendaTopic{}));

    // The week is counted from today and spans seven days, 25 to 31 December, which the chip gives
    // as "+7". The weekly meeting is therefore listed once: its next date, 1 January, lies just
    // past the end. With more than one day shown, each line names its weekday, and an event
    // without hours says "ganztägig".
    send(u"Was habe ich nächste Woche vor?"_s);
    EXPECT_EQ(last().text, u"Deine Termine ab Freitag, 25. Dezember:\n"
                           u"• **Jour fixe** – Fr 14:00–15:00, Hauptstr. 1, Berlin\n"
                           u"• **Friseur\\_\\*neu\\*** – Mo, ganztägig"_s);
    EXPECT_EQ(last().tools, QStringList{u"Kalender: 25. Dez. +7"_s});

    send(u"und morgen?"_s);
    EXPECT_EQ(last().text, u"Am Samstag, 26. Dezember steht nichts im Kalender."_s);
}

TEST_F(CalendarStepsTest, ASwedishAgendaQuestionCreatesNoEvent) {
    calendar.write(u"privat"_s, u"jour-fixe.ics"_s, weeklyEvent);

    // The question is in Swedish but the answer and the chip are in German, because they follow
    // the interface language and not the language of the message. The file list is compared as a
    // whole, so an event created by misreading "i kalendern" would show up as a second name.
    send(u"Vad har jag i kalendern idag?"_s);

    EXPECT_EQ(last().tools, QStringList{u"Kalender: 25. Dez."_s});
    EXPECT_TRUE(last().text.startsWith(u"Am Freitag, 25. Dezember:"_s)) << last().text.toStdString();
    EXPECT_EQ(calendar.files(u"privat"_s), QStringList{u"jour-fixe.ics"_s});
}

// A joke or a poem about the calendar is the model's to write; the calendar asked about is shown.
TEST_F(CalendarStepsTest, AJokeAboutTheCalendarShowsNoAgenda) {
    calendar.write(u"privat"_s, u"jour-fixe.ics"_s, weeklyEvent);
    for (const QString& text : {u"Tell me a joke about a dentist and a calendar."_s,
                                u"Berätta ett skämt om en tandläkare och en kalender."_s,
                                u"Schreib mir ein Gedicht über meinen Kalender"_s}) {
        SCOPED_TRACE(text.toStdString());
        // Each text starts from a fresh chat, so neither a topic nor an answer from the previous
        // pass can influence how it is read. The route and the reply are set before send, which
        // runs the whole turn.
        startOver();
        routeAs(Art::antwort);
        model->queueReply(u"Antwort des Modells"_s);
        send(text);
        EXPECT_EQ(last().text, u"Antwort des Modells"_s);
        EXPECT_TRUE(last().tools.isEmpty());
    }
    // The opposite case: the calendar is really asked about and the joke comes on top. No reply is
    // queued here, and the calendar chip shows that the agenda step took the turn despite the word
    // "joke".
    startOver();
    send(u"What's on my calendar today? Tell me a joke too."_s);
    EXPECT_EQ(last().tools, QStringList{u"Kalender: 25. Dez."_s});
}

TEST_F(CalendarStepsTest, AReminderGoesOnTheNamedListWithItsDueTime) {
    calendar.write(u"einkauf"_s, u"brot.ics"_s, todo("brot", "Brot"));

    const QStringList shown = workingTextsDuring(u"Setz Milch auf die Einkaufsliste, morgen um 18 Uhr"_s);

    expectCalendarAnswer(shown, u"Lege Erinnerung an …"_s,
                         u"Aufgabe angelegt: **Milch** – Samstag, 26. Dezember um 18:00, Liste „Einkauf“."_s,
                         {u"Erinnerung: Milch"_s});
    const QStringList files = calendar.files(u"einkauf"_s);
    ASSERT_EQ(files.size(), 2);
    // The name of the new file is not known in advance, so it is found by exclusion: of the two
    // files, take the second if the first is brot.ics, otherwise the first. The size check before
    // it uses ASSERT because this line would index past the end if nothing had been saved.
    const QByteArray file = calendar.read(u"einkauf"_s, files.at(files.first() == u"brot.ics"_s ? 1 : 0));
    EXPECT_TRUE(file.contains("SUMMARY:Milch\r\n")) << file.toStdString();
    // 18:00 in Berlin is 17:00Z. The list was spoken of as "Einkaufsliste" and found as "Einkauf",
    // so the added word "liste" does not keep a list from being recognised.
    EXPECT_TRUE(file.contains("DUE:20261226T170000Z\r\n")) << file.toStdString();
}

TEST_F(CalendarStepsTest, AReminderWithoutDayOrTimeHasNoDate) {
    // Neither a list nor a time is named, so the task goes to the default list from the settings
    // and is saved without a date instead of getting the default hour. The article stays in the
    // title and is capitalised: "die Steuer" becomes "Die Steuer".
    send(u"Erinnere mich an die Steuer"_s);

    EXPECT_EQ(last().text, u"Aufgabe angelegt: **Die Steuer** in „Einkauf“ (ohne Termin)."_s);
    EXPECT_EQ(last().tools, QStringList{u"Erinnerung: Die Steuer"_s});
    EXPECT_FALSE(last().failed);
}

// The day the user's own condition names is the reminder's, though the hour alone would still
// come today; a condition naming no day leaves the next such hour.
TEST_F(CalendarStepsTest, TheDayOfTheUsersOwnConditionIsTheReminders) {
    const std::pair<const char*, QString> cases[] = {
        {"Wenn ich morgen früh nicht dran denke, erinnere mich um 11 an den Müll", u"Samstag, 26. Dezember um 11:00"_s},
        {"If I forget tomorrow, remind me at 6pm about den Müll", u"Samstag, 26. Dezember um 18:00"_s},
        {"Om jag glömmer i morgon, påminn mig kl 18 om den Müll", u"Samstag, 26. Dezember um 18:00"_s},
        {"Falls ich es vergesse, erinnere mich um 18 Uhr an den Müll", u"Freitag, 25. Dezember um 18:00"_s},
    };
    // The cases share one chat and the list fills up with tasks of the same title. That does not
    // matter here, because each answer describes the task just added, and the day in it has to
    // come from its own message.
    for (const auto& [text, when] : cases) {
        SCOPED_TRACE(text);
        send(QString::fromUtf8(text));
        EXPECT_EQ(last().text, u"Aufgabe angelegt: **Den Müll** – "_s + when + u", Liste „Einkauf“."_s);
    }
}

TEST_F(CalendarStepsTest, ATimeAlreadyPassedTodayMeansTomorrowUnlessADayIsNamed) {
    struct Case {
        const char* text;
        QString when;
        QString past = {};  // today's default hour already gone is said
    };
    // The clock stands at 10:00. "Um 8" is two hours gone and rolls over to the 26th, while 18:00
    // is still ahead and stays today. A named day is kept: "heute" gets the default hour 09:00,
    // which passed an hour ago, and so brings the warning, whereas Monday at 09:00 lies ahead and
    // brings none.
    const Case cases[] = {
        {"Erinnere mich um 8 an den Müll", u"Samstag, 26. Dezember um 08:00"_s},
        {"Erinnere mich um 18 Uhr an den Müll", u"Freitag, 25. Dezember um 18:00"_s},
        {"Erinnere mich heute an den Müll", u"Freitag, 25. Dezember um 09:00"_s,
         u"\n\n⚠️ Dieser Zeitpunkt ist schon vorbei."_s},
        {"Erinnere mich am Montag an den Müll", u"Montag, 28. Dezember um 09:00"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, u"Aufgabe angelegt: **Den Müll** – "_s + c.when + u", Liste „Einkauf“."_s + c.past);
    }
}

TEST_F(CalendarStepsTest, TheTaskListShowsOpenTasksDueFirst) {
    // One task has no date, one was due yesterday at 18:00 (17:00Z) and one is due on Monday at
    // 09:00 (08:00Z). They are written out of order, so the expected sequence by due date, with
    // the undated task last, has to come from sorting.
    calendar.write(u"einkauf"_s, u"brot.ics"_s, todo("brot", "Brot"));
    calendar.write(u"einkauf"_s, u"milch.ics"_s, todo("milch", "Milch", "20261224T170000Z"));
    calendar.write(u"arbeit"_s, u"bericht.ics"_s, todo("bericht", "Bericht", "20261228T080000Z"));
    // This collection was not added through addCollection; it comes into being through the files
    // written to it. The file "displayname" supplies the name "Arbeit" that the answer shows in
    // place of the folder name "arbeit".
    calendar.write(u"arbeit"_s, u"displayname"_s, "Arbeit");

    const QStringList shown = workingTextsDuring(u"Was steht auf meiner Einkaufsliste?"_s);
    expectCalendarAnswer(shown, u"Schaue in deine Aufgaben …"_s,
                         u"Offen in „Einkauf“:\n• **Milch** – Do., 24. Dez., 18:00 ⚠︎\n• **Brot**"_s,
                         {u"Aufgaben: Einkauf (2)"_s});

    // When no list is named, tasks from the different lists are merged into one order by due date,
    // and each line ends with the name of its list. The question about a single list leaves that
    // name out of the lines and puts it in the heading.
    send(u"Welche Aufgaben habe ich noch?"_s);
    EXPECT_EQ(last().text, u"Offen in deinen Listen:\n• **Milch** – Do., 24. Dez., 18:00 ⚠︎ (Einkauf)\n"
                           u"• **Bericht** – Mo., 28. Dez., 09:00 (Arbeit)\n• **Brot** (Einkauf)"_s);
    EXPECT_EQ(last().tools, QStringList{u"Aufgaben: alle Listen (3)"_s});
}

TEST_F(CalendarStepsTest, ATaskDueTodayWithoutATimeIsNotOverdueDuringToday) {
    // A due date without a time lasts for its whole day: at 10:00 on the 25th this task is due but
    // carries no overdue sign, while the one for the 24th does. Both belong in the answer, since
    // "fällig heute" includes what is left from earlier days.
    calendar.write(u"einkauf"_s, u"heute.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:heute\r\nSUMMARY:Geschenke\r\nDUE;VALUE=DATE:20261225\r\n"
                   "END:VTODO\r\nEND:VCALENDAR\r\n");
    calendar.write(u"einkauf"_s, u"gestern.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:gestern\r\nSUMMARY:Baum\r\nDUE;VALUE=DATE:20261224\r\n"
                   "END:VTODO\r\nEND:VCALENDAR\r\n");
    // 23:00Z on 25 December is already midnight on the 26th in Berlin. The task must be missing
    // from today's list, so the comparison has to use the local date and not the date written in
    // the file.
    calendar.write(u"einkauf"_s, u"morgen.ics"_s, todo("morgen", "Später", "20261225T230000Z"));

    send(u"Was ist heute fällig?"_s);

    EXPECT_EQ(last().text, u"Heute fällig:\n• **Baum** – Do., 24. Dez. ⚠︎\n• **Geschenke** – Fr., 25. Dez."_s);
}

// "Milch" is a word of "Milch kaufen" and "Milch abholen", but not of "Milchbrötchen backen".
TEST_F(CalendarStepsTest, CheckingOffAsksBackOnATieAndCompletesTheOneMeant) {
    calendar.write(u"einkauf"_s, u"kaufen.ics"_s, todo("kaufen", "Milch kaufen"));
    calendar.write(u"einkauf"_s, u"abholen.ics"_s, todo("abholen", "Milch abholen"));
    calendar.write(u"einkauf"_s, u"backen.ics"_s, todo("backen", "Milchbrötchen backen"));
    // The question "Welche meinst du?" may not change anything, so the bytes of all three tasks
    // are kept for comparison. "Milch" alone fits two tasks equally well, and the words "Milch
    // kaufen" in the next message settle it.
    const QMap<QString, QByteArray> untouched = snapshot();

    const QStringList shown = workingTextsDuring(u"Hake Milch ab"_s);
    expectCalendarAnswer(shown, u"Hake ab …"_s, u"Welche meinst du? „Milch abholen“, „Milch kaufen“"_s, {});
    EXPECT_EQ(snapshot(), untouched);

    send(u"Hake Milch kaufen ab"_s);
    EXPECT_EQ(last().text, u"Abgehakt: **Milch kaufen** ✓"_s);
    EXPECT_EQ(last().tools, QStringList{u"Erledigt: Milch kaufen"_s});
    EXPECT_TRUE(calendar.read(u"einkauf"_s, u"kaufen.ics"_s).contains("STATUS:COMPLETED\r\n"));

    // Taken again now that one task is done. Repeating the command must neither rewrite the
    // finished task with a new completion time nor move on to "Milch abholen", which is still open
    // and shares a word with it.
    const QMap<QString, QByteArray> done = snapshot();
    send(u"Hake Milch kaufen ab"_s);
    EXPECT_EQ(last().text, u"Die Aufgabe „Milch kaufen“ ist schon erledigt; ich habe nichts abgehakt."_s);
    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_EQ(snapshot(), done);
}

// Open "Tee", "Ei", "Bank", "Rasen" and "Bäcker"; done "Teetassen spülen", "Zeitung
// abbestellen", "Bankkarte sperren", "Rasenmäher reparieren" and an earlier "Ei".
TEST_F(CalendarStepsTest, ATaskMatchesOnlyByWholeWordsAndADoneOneStaysDone) {
    for (const auto& [uid, title] : {std::pair{"tee", "Tee"}, {"ei", "Ei"}, {"bank", "Bank"}, {"rasen", "Rasen"},
                                     {"baecker", "Bäcker"}})
        calendar.write(u"einkauf"_s, QString::fromLatin1(uid) + u".ics"_s, todo(uid, title));
    for (const auto& [uid, title] : {std::pair{"tassen", "Teetassen spülen"}, {"zeitung", "Zeitung abbestellen"},
                                     {"karte", "Bankkarte sperren"}, {"maeher", "Rasenmäher reparieren"},
                                     {"ei-alt", "Ei"}})
        calendar.write(u"einkauf"_s, QString::fromLatin1(uid) + u".ics"_s, doneTodo(uid, title));
    struct Case {
        Lang ui;
        const char* text;
        QString answer;
    };
    // The texts are built so that a search for parts of words would hit an open task: "Teetassen"
    // contains "Tee", "Zeitung" and "Reis" contain "ei", "Bankett" and "Bankkarte" begin with
    // "Bank", "Rasenmaeher" with "Rasen". A finished task is recognised in spite of small letters
    // or "ae" for "ä", and the answer then quotes its stored title.
    const Case unchanged[] = {
        {Lang::de, "Hake Teetassen spülen ab",
         u"Die Aufgabe „Teetassen spülen“ ist schon erledigt; ich habe nichts abgehakt."_s},
        {Lang::de, "Hake Zeitung abbestellen ab",
         u"Die Aufgabe „Zeitung abbestellen“ ist schon erledigt; ich habe nichts abgehakt."_s},
        {Lang::de, "Hake Reis ab", u"Ich finde keine offene Aufgabe „Reis“."_s},
        {Lang::de, "Hake Bankett planen ab", u"Ich finde keine offene Aufgabe „Bankett planen“."_s},
        {Lang::en, "Check off bankkarte sperren",
         u"The task “Bankkarte sperren” is already done; I checked nothing off."_s},
        {Lang::sv, "Bocka av Rasenmaeher reparieren",
         u"Uppgiften ”Rasenmäher reparieren” är redan klar; jag har inte bockat av något."_s},
    };
    const QMap<QString, QByteArray> before = snapshot();
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.text);
        UiLanguage language{c.ui};
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
        EXPECT_FALSE(last().failed);
    }
    // One comparison after the loop covers all the turns above: had one of them checked something
    // off, the bytes would differ here. It also ensures that the next cases begin with every open
    // task still open.
    EXPECT_EQ(snapshot(), before);

    // An open task named as a whole word is checked off, also beside a done one of its name.
    const UiLanguage german{Lang::de};
    // "Ei" exists both open and done, and the open one is taken. "Rasen mähen" says more than the
    // title "Rasen" does, yet contains it as a whole word, so that task is meant; this is the
    // reverse of "Rasenmäher", where the title is only part of a word.
    const Case completing[] = {
        {Lang::de, "Hake Baecker ab", u"Abgehakt: **Bäcker** ✓"_s},
        {Lang::de, "Hake Ei ab", u"Abgehakt: **Ei** ✓"_s},
        {Lang::de, "Hake Rasen mähen ab", u"Abgehakt: **Rasen** ✓"_s},
    };
    for (const Case& c : completing) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
    }
    for (const char* file : {"baecker.ics", "ei.ics", "rasen.ics"})
        EXPECT_TRUE(calendar.read(u"einkauf"_s, QString::fromLatin1(file)).contains("STATUS:COMPLETED\r\n")) << file;
    // The tasks that no completing message named must be byte for byte as they were. The snapshot
    // was taken before the first turn, and its keys carry the folder name, hence the "einkauf/"
    // prefix.
    for (const char* file : {"tee.ics", "bank.ics"})
        EXPECT_EQ(calendar.read(u"einkauf"_s, QString::fromLatin1(file)), before.value(u"einkauf/"_s + QString::fromLatin1(file)))
            << file;
}

// Words in common make a task similar, not the one meant: after "With start date" is
// done, checking it off again must leave "With Due date" open.
TEST_F(CalendarStepsTest, CheckingOffCompletesOnlyATaskTheWordsName) {
    calendar.write(u"einkauf"_s, u"start.ics"_s, todo("start", "With start date"));
    calendar.write(u"einkauf"_s, u"due.ics"_s, todo("due", "With Due date"));
    calendar.write(u"einkauf"_s, u"liste.ics"_s, todo("liste", "Liste für Einkauf morgen"));
    // Kept as bytes because this is the task a loose match would hit: it shares "With" and "date"
    // with the finished one. It is compared twice below, after the repeated requests and again at
    // the end.
    const QByteArray due = calendar.read(u"einkauf"_s, u"due.ics"_s);

    send(u"Erledige With start date"_s);
    EXPECT_EQ(last().text, u"Abgehakt: **With start date** ✓"_s);
    EXPECT_TRUE(calendar.read(u"einkauf"_s, u"start.ics"_s).contains("STATUS:COMPLETED\r\n"));

    struct Case {
        Lang ui;
        const char* text;
        QString answer;
    };
    // "With end date" shares two of its three words with "With Due date", enough to be offered as
    // similar but not to be checked off; the list task shares none and is not offered. For a name
    // that is not found the answer repeats the user's spelling, "with end date", while a known
    // task is quoted by its stored title, "With start date".
    const Case again[] = {
        {Lang::de, "Hake With end date ab",
         u"Ich finde keine offene Aufgabe „With end date“ und habe nichts abgehakt. Ähnliche offene Aufgaben: "
         u"„With Due date“"_s},
        {Lang::en, "Check off with end date",
         u"I can't find an open task “with end date” and checked nothing off. Similar open tasks: “With Due date”"_s},
        {Lang::sv, "Bocka av with end date",
         u"Jag hittar ingen öppen uppgift ”with end date” och har inte bockat av något. Liknande öppna uppgifter: "
         u"”With Due date”"_s},
        {Lang::en, "Check off with start date",
         u"The task “With start date” is already done; I checked nothing off."_s},
    };
    for (const Case& c : again) {
        SCOPED_TRACE(c.text);
        UiLanguage language{c.ui};
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
        EXPECT_TRUE(last().tools.isEmpty());
    }
    EXPECT_EQ(calendar.read(u"einkauf"_s, u"due.ics"_s), due);

    // Every word named, in another order and among others, still names the task.
    const UiLanguage german{Lang::de};
    send(u"Hake Einkauf Liste ab"_s);
    EXPECT_EQ(last().text, u"Abgehakt: **Liste für Einkauf morgen** ✓"_s);
    EXPECT_EQ(calendar.read(u"einkauf"_s, u"due.ics"_s), due);
}

// A report of a task done checks off the open task its noun names whole, whatever the article
// and the words of when before the done word. A report naming no open task, one that is only
// soon done, a question, a condition or a denial checks nothing off and is the model's.
TEST_F(CalendarStepsTest, AReportOfATaskDoneChecksOffTheTaskItNames) {
    // Two of these tasks are traps for reports that name only part of a title: "Alles ist endlich
    // erledigt" must not finish "Alles für die Party", and "Das Thema ist für mich erledigt" must
    // not finish "Thema Weihnachten".
    for (const auto& [uid, title] : {std::pair{"steuer", "Steuererklärung"}, {"bericht", "Bericht"},
                                     {"laundry", "Laundry"}, {"tvatt", "Tvätten"}, {"party", "Alles für die Party"},
                                     {"thema", "Thema Weihnachten"}})
        calendar.write(u"einkauf"_s, QString::fromLatin1(uid) + u".ics"_s, todo(uid, title));
    const QMap<QString, QByteArray> open = snapshot();
    for (const char* text : {"Das Essen ist fertig.", "Ist der Bericht erledigt?",
                             "Wenn der Bericht erledigt ist, sag ich Bescheid.", "The laundry isn't done yet.",
                             "Die Wäsche ist noch nicht erledigt.", "Tvätten är inte klar än.",
                             "The laundry is done now, and I still feel unproductive.", "Der Bericht ist bald erledigt.",
                             "Der Bericht ist gleich fertig.", "The laundry is almost done.", "The laundry will be done soon.",
                             "Tvätten är snart klar.", "Alles ist endlich erledigt.", "Das Thema ist für mich erledigt.",
                             "Die Gartenarbeit ist endlich erledigt!"}) {
        SCOPED_TRACE(text);
        // The route and reply are set for every sentence, as each is expected to reach the model.
        // The snapshot is compared inside the loop, so a task wrongly checked off is reported
        // together with the sentence that caused it.
        routeAs(Art::antwort);
        model->queueReply(u"Antwort des Modells"_s);
        send(QString::fromUtf8(text));
        EXPECT_EQ(last().text, u"Antwort des Modells"_s);
        EXPECT_EQ(snapshot(), open);
    }
    struct Case {
        const char* text;
        const char* file;
        QString answer;
    };
    const Case cases[] = {
        {"Die Steuererklärung ist endlich erledigt!", "steuer.ics", u"Abgehakt: **Steuererklärung** ✓"_s},
        {"The laundry is done now.", "laundry.ics", u"Abgehakt: **Laundry** ✓"_s},
        {"Tvätten är klar nu.", "tvatt.ics", u"Abgehakt: **Tvätten** ✓"_s},
        {"Der Bericht ist jetzt erledigt", "bericht.ics", u"Abgehakt: **Bericht** ✓"_s},
    };
    // This one stands apart from the array because it is about the same file as the last case
    // there. Sent directly after it, the report would meet a finished task, so the file is first
    // written again as open.
    const Case ready{"Der Bericht ist fertig.", "bericht.ics", u"Abgehakt: **Bericht** ✓"_s};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
        EXPECT_TRUE(calendar.read(u"einkauf"_s, QString::fromLatin1(c.file)).contains("STATUS:COMPLETED\r\n"));
    }
    // "fertig" reports it done as "erledigt" does, once the earlier report has not checked it off.
    calendar.write(u"einkauf"_s, u"bericht.ics"_s, todo("bericht", "Bericht"));
    send(QString::fromUtf8(ready.text));
    EXPECT_EQ(last().text, ready.answer);
    EXPECT_TRUE(calendar.read(u"einkauf"_s, QString::fromLatin1(ready.file)).contains("STATUS:COMPLETED\r\n"));
    // A label before the task asks to check it off, and checks off what it names.
    calendar.write(u"einkauf"_s, u"callbob.ics"_s, todo("callbob", "Call Bob"));
    send(u"Done: call Bob"_s);
    EXPECT_EQ(last().text, u"Abgehakt: **Call Bob** ✓"_s);
    // Asked to check off, a task that is not open is said to be missing.
    send(u"Hake Gartenarbeit ab"_s);
    EXPECT_TRUE(last().text.startsWith(u"Ich finde keine offene Aufgabe „Gartenarbeit“"_s)) << last().text.toStdString();
}

TEST_F(CalendarStepsTest, AYearAnswerMovesAnEventDatedInThePast) {
    // The year is written out, so the date is taken as meant and the event is saved in 2020; the
    // warning comes on top of the confirmation. The question about the year then stays open in the
    // chat and gives a bare "2027" its meaning.
    send(u"Neuer Termin am 24.12.2020 Weihnachtsfeier"_s);
    EXPECT_EQ(last().text,
              u"Eingetragen: **Weihnachtsfeier** – Donnerstag, 24. Dezember 2020 (ganztägig) (Kalender „Privat“).\n\n"
              u"⚠️ Das Datum liegt in der Vergangenheit. Meintest du ein anderes Jahr? Schreib einfach das Jahr, z. B. „2027“."_s);

    const QStringList shown = workingTextsDuring(u"2027"_s);

    // Moving the event shows no status line first, only the finished answer, so the list has one
    // entry here. The weekday is worked out anew: 24 December is a Thursday in 2020 and a Friday
    // in 2027.
    EXPECT_EQ(shown, QStringList{u"Verschoben: **Weihnachtsfeier** – Freitag, 24. Dezember 2027 (ganztägig) (Kalender „Privat“)."_s});
    // onlyFile expects a single file, so this also shows that the event was moved and not saved a
    // second time beside the old one.
    EXPECT_TRUE(calendar.onlyFile(u"privat"_s).contains("DTSTART;VALUE=DATE:20271224\r\n"));
    EXPECT_FALSE(modelAnswered());
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST_F(CalendarStepsTest, AShortReplyNamingAYearMovesTheEventEvenAsAQuestion) {
    for (const QString& reply : {u"Eher 2027?"_s, u"Nein, 2027?"_s, u"Ich meinte 2027"_s}) {
        SCOPED_TRACE(reply.toStdString());
        startOver();
        send(u"Neuer Termin am 24.12.2020 Weihnachtsfeier"_s);

        send(reply);

        EXPECT_EQ(last().text,
                  u"Verschoben: **Weihnachtsfeier** – Freitag, 24. Dezember 2027 (ganztägig) (Kalender „Privat“)."_s);
        EXPECT_TRUE(calendar.onlyFile(u"privat"_s).contains("DTSTART;VALUE=DATE:20271224\r\n"));
        // startOver begins a new chat but leaves the calendar folder as it is. Without this
        // clean-up the next pass would add a second event, and onlyFile would no longer have a
        // single file to read.
        for (const QString& file : calendar.files(u"privat"_s))
            QFile::remove(calendar.path() + u"/privat/"_s + file);
    }
}

TEST_F(CalendarStepsTest, TheYearQuestionExpiresAfterOneReplyAndStaysInItsChat) {
    struct Case {
        const char* name;
        std::function<void()> between;
        QString reply;
    };
    // Three ways in which "2027" must not move the event: the question was passed over by another
    // message, it was asked in a different chat, or the reply is a long question in which the year
    // is only mentioned. In the last case nothing happens in between, so the reply alone makes the
    // difference.
    const Case cases[] = {
        {"another message first", [this] {
             routeAs(Art::antwort);
             model->queueReply(u"Ein Witz."_s);
             send(u"Erzähl mir einen Witz"_s);
         }, u"2027"_s},
        {"another chat", [this] { chat.newChat(); }, u"2027"_s},
        {"a longer question that mentions a year", [] {}, u"Was weißt du eigentlich alles über das Jahr 2027?"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        send(u"Neuer Termin am 24.12.2020 Weihnachtsfeier"_s);
        const QByteArray saved = calendar.onlyFile(u"privat"_s);
        // This has to come before the route and reply below are set. The first case runs a
        // complete turn of its own and uses up the reply it queued; the one queued afterwards is
        // then left for c.reply.
        c.between();
        routeAs(Art::antwort);
        model->queueReply(u"Antwort des Modells"_s);

        send(c.reply);

        EXPECT_EQ(last().text, u"Antwort des Modells"_s);
        EXPECT_EQ(calendar.onlyFile(u"privat"_s), saved);
        for (const QString& file : calendar.files(u"privat"_s))
            QFile::remove(calendar.path() + u"/privat/"_s + file);
    }
}

TEST_F(CalendarStepsTest, TheYearQuestionWaitsThroughAMessageWithAnAttachment) {
    send(u"Neuer Termin am 1.5.2024 Maifest"_s);
    routeAs(Art::antwort);
    model->queueReply(u"Die Notiz nennt Brot."_s);
    const ChatAttachment notes{.name = u"notiz.txt"_s, .kind = ChatAttachment::Kind::text, .text = u"Einkauf: Brot"_s};

    // With a file attached, "2027" is a message about that file and goes to the model. Unlike the
    // unrelated message in the previous test it does not use up the open question: the same word,
    // sent again without an attachment, moves the event.
    send(u"2027"_s, {notes});
    EXPECT_EQ(last().text, u"Die Notiz nennt Brot."_s);
    EXPECT_TRUE(calendar.onlyFile(u"privat"_s).contains("DTSTART;VALUE=DATE:20240501\r\n"));

    send(u"2027"_s);
    EXPECT_EQ(last().text, u"Verschoben: **Maifest** – Samstag, 1. Mai 2027 (ganztägig) (Kalender „Privat“)."_s);
    EXPECT_TRUE(calendar.onlyFile(u"privat"_s).contains("DTSTART;VALUE=DATE:20270501\r\n"));
}

// A refusal closes the question as well. The reply begins with "Nein", just like "Nein, 2027?" in
// the earlier test, but names no year, so the event keeps 24 December 2020 and the user gets a
// confirmation instead of a model answer.
TEST_F(CalendarStepsTest, KeepingTheDateIsAnAnswerToo) {
    send(u"Neuer Termin am 24.12.2020 Weihnachtsfeier"_s);
    send(u"Nein, passt so."_s);

    EXPECT_EQ(last().text, u"Okay, der Termin bleibt so."_s);
    EXPECT_TRUE(calendar.onlyFile(u"privat"_s).contains("DTSTART;VALUE=DATE:20201224\r\n"));
}

TEST_F(CalendarStepsTest, WithoutTheFolderEveryWorkerSaysWhereItLooksAndWritesNothing) {
    // The path lies inside the test folder but is never created. All five messages must answer
    // with this exact path, which is why the expected text is put together from the variable.
    const QString folder = calendar.path() + u"/fehlt"_s;
    UserDefaults::write(*UserDefaults::open(), CalendarStore::folderKey, folder);
    const QString missing = u"Den Kalenderordner gibt es nicht: Ich suche ihn unter "_s + folder + u"."_s;
    struct Case {
        const char* text;
        bool change;
    };
    // The flag marks the requests that would have written something. They count as failed, whereas
    // a question about the agenda or the tasks gives the same text without being marked as failed.
    const Case cases[] = {
        {"Trag morgen um 15 Uhr Zahnarzt ein", true}, {"Was steht heute an?", false},
        {"Erinnere mich morgen an die Steuer", true}, {"Welche Aufgaben habe ich?", false},
        {"Hake Milch ab", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, missing);
        EXPECT_EQ(last().failed, c.change);
        EXPECT_TRUE(last().tools.isEmpty());
    }
    // None of the attempts to save may have created the missing folder. An existing but empty
    // folder is treated differently: there a list is created, as the test about reminders without
    // a list shows.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(calendar.files(u"privat"_s).isEmpty());
}

TEST_F(CalendarStepsTest, AFileInPlaceOfTheFolderMeansNoAccess) {
    const QString file = calendar.path() + u"/datei"_s;
    QFile out(file);
    // The setting will point at an ordinary file, so it must really exist with some content;
    // ASSERT stops the test otherwise, as the answers would then be those for a missing folder.
    // The file is closed before the first message so that the bytes are on disk.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("kein Ordner") > 0);
    out.close();
    UserDefaults::write(*UserDefaults::open(), CalendarStore::folderKey, file);
    struct Case {
        const char* text;
        QString answer;
    };
    // The cause is the same and both answers name the path, but the first sentence depends on what
    // was asked for: an event lacks access to "deinen Kalender", a reminder to "deine
    // Erinnerungen".
    const Case cases[] = {
        {"Trag morgen um 15 Uhr Zahnarzt ein",
         u"Ich habe keinen Zugriff auf deinen Kalender. Ich kann den Kalenderordner nicht lesen und beschreiben ("_s +
             file + u")."_s},
        {"Erinnere mich morgen an die Steuer",
         u"Ich habe keinen Zugriff auf deine Erinnerungen. Ich kann den Kalenderordner nicht lesen und beschreiben ("_s +
             file + u")."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
        EXPECT_TRUE(last().failed);
    }
}

TEST_F(CalendarStepsTest, AToDoAboutACallIsRemindedOfAndCheckedOffNotCalled) {
    struct Case {
        const char* text;
        QString answer;
    };
    // The title is the thing to do, turned into a form that can stand alone: "Mama anzurufen"
    // becomes "Mama anrufen", and the "to" or "att" in front of the verb falls away. With no hour
    // given the task is due at 09:00, the same hour the first case asks for.
    const Case cases[] = {
        {"Remind me tomorrow at 9 to call the dentist",
         u"Aufgabe angelegt: **Call the dentist** – Samstag, 26. Dezember um 09:00, Liste „Einkauf“."_s},
        {"Erinnere mich morgen, Mama anzurufen",
         u"Aufgabe angelegt: **Mama anrufen** – Samstag, 26. Dezember um 09:00, Liste „Einkauf“."_s},
        {"Påminn mig i morgon att ringa tandläkaren",
         u"Aufgabe angelegt: **Ringa tandläkaren** – Samstag, 26. Dezember um 09:00, Liste „Einkauf“."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
        EXPECT_FALSE(last().failed);
    }
    EXPECT_EQ(calendar.files(u"einkauf"_s).size(), 3);

    calendar.write(u"einkauf"_s, u"ring.ics"_s, todo("ring", "Ring Mamma"));
    // The order matters. The first entry completes "Call the dentist", and the next two find it
    // finished, which shows that both wordings mean the same task. The remaining three each
    // complete a different one, so that afterwards no task on the list is open.
    const Case checkOffs[] = {
        {"Check off Call the dentist", u"Abgehakt: **Call the dentist** ✓"_s},
        {"Mark call the dentist as done",
         u"Die Aufgabe „Call the dentist“ ist schon erledigt; ich habe nichts abgehakt."_s},
        {"Hake Call the dentist ab", u"Die Aufgabe „Call the dentist“ ist schon erledigt; ich habe nichts abgehakt."_s},
        {"Bocka av Ring Mamma", u"Abgehakt: **Ring Mamma** ✓"_s},
        {"Hake Ringa tandläkaren ab", u"Abgehakt: **Ringa tandläkaren** ✓"_s},
        {"Mark Mama anrufen as done", u"Abgehakt: **Mama anrufen** ✓"_s},
    };
    for (const Case& c : checkOffs) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
    }
    for (const QString& file : calendar.files(u"einkauf"_s))
        EXPECT_TRUE(calendar.read(u"einkauf"_s, file).contains("STATUS:COMPLETED\r\n")) << file.toStdString();

    // A real request to call, for contrast. This fixture sets up no contact store, so the answer
    // is about missing access to the contacts. The count stays at four, the three reminders plus
    // ring.ics, so no task was made from it.
    send(u"Ruf Mama an"_s);
    EXPECT_TRUE(last().text.startsWith(u"Ich habe keinen Zugriff auf deine Kontakte."_s)) << last().text.toStdString();
    EXPECT_EQ(calendar.files(u"einkauf"_s).size(), 4);
}

TEST_F(CalendarStepsTest, AReminderThatAlsoReadsAsAMailToWriteGoesToTheReminder) {
    send(u"Erinnere mich morgen an die Miete und schreib dem Vermieter eine Mail"_s);

    // The title ends where the second request begins.
    EXPECT_EQ(last().text, u"Aufgabe angelegt: **Die Miete** – Samstag, 26. Dezember um 09:00, Liste „Einkauf“."_s);
    EXPECT_EQ(last().tools, QStringList{u"Erinnerung: Die Miete"_s});
    EXPECT_FALSE(modelAnswered());
}

TEST_F(CalendarStepsTest, TheStatusLineFollowsTheInterfaceLanguage) {
    UiLanguage english{Lang::en};
    const QStringList shown = workingTextsDuring(u"Was steht heute an?"_s);

    // The question is asked in German, but the status line and the answer are both English, since
    // the interface language decides. An empty day is still answered by the calendar step itself.
    EXPECT_EQ(shown, (QStringList{u"Checking your calendar …"_s, u"Nothing in your calendar on Friday, 25 December."_s}));
}

TEST_F(CalendarStepsTest, TheAgendaSaysThatFilesWereSkipped) {
    calendar.write(u"privat"_s, u"jour-fixe.ics"_s, weeklyEvent);
    calendar.write(u"privat"_s, u"kaputt.ics"_s, "kein Kalender\r\n");

    send(u"Was steht heute an?"_s);
    EXPECT_EQ(last().text, u"Am Freitag, 25. Dezember:\n• **Jour fixe** – 14:00–15:00, Hauptstr. 1, Berlin\n\n"
                           u"Eine Kalenderdatei ließ sich nicht lesen und fehlt hier."_s);

    // This file lies in the task list and not in the event calendar, yet it counts in the agenda's
    // notice, which goes from one file to two. It opens a calendar and never closes it, so it
    // cannot be read. The notice also appears on a day with no events.
    calendar.write(u"einkauf"_s, u"auch-kaputt.ics"_s, "BEGIN:VCALENDAR\r\n");
    send(u"und morgen?"_s);
    EXPECT_EQ(last().text, u"Am Samstag, 26. Dezember steht nichts im Kalender.\n\n"
                           u"2 Kalenderdateien ließen sich nicht lesen und fehlen hier."_s);
}

// A khal user without todoman has only calendars of events.
TEST_F(CalendarStepsTest, AReminderWithoutAListGoesToTheCalendarOrSaysWhereItLooked) {
    // A folder with one collection and no display name. The settings still say "Privat" and
    // "Einkauf", neither of which exists here, so the reminder falls back to the calendar that is
    // there and the answer names it by its folder, "termine".
    const QString khal = calendar.path() + u"/khal"_s;
    QDir(khal).mkpath(u"termine"_s);
    QFile event(khal + u"/termine/friseur.ics"_s);
    ASSERT_TRUE(event.open(QIODevice::WriteOnly) && event.write(mondayEvent) == mondayEvent.size());
    event.close();
    UserDefaults::write(*UserDefaults::open(), CalendarStore::folderKey, khal);

    send(u"Erinnere mich morgen um 10 Uhr an die Steuererklärung"_s);
    EXPECT_EQ(last().text, u"Aufgabe angelegt: **Die Steuererklärung** – Samstag, 26. Dezember um 10:00, Liste „termine“."_s);
    // Two files: the event written above and the new to-do beside it. Below, in the empty folder,
    // the new list is stored as "reminders" but shown to the user as "Erinnerungen".
    EXPECT_EQ(QDir(khal + u"/termine"_s).entryList({u"*.ics"_s}, QDir::Files).size(), 2);

    // A new user's empty folder gets a calendar and a list of its own.
    const QString empty = calendar.path() + u"/leer"_s;
    QDir().mkpath(empty);
    UserDefaults::write(*UserDefaults::open(), CalendarStore::folderKey, empty);
    send(u"Erinnere mich morgen um 10 Uhr an die Steuererklärung"_s);
    EXPECT_EQ(last().text,
              u"Aufgabe angelegt: **Die Steuererklärung** – Samstag, 26. Dezember um 10:00, Liste „Erinnerungen“."_s);
    EXPECT_EQ(QDir(empty + u"/reminders"_s).entryList({u"*.ics"_s}, QDir::Files).size(), 1);

    // Only a collection whose file cannot be read: nowhere to put it unasked.
    const QString unreadable = calendar.path() + u"/kaputt"_s;
    QDir(unreadable).mkpath(u"alt"_s);
    QFile broken(unreadable + u"/alt/x.ics"_s);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("kein Kalender\r\n") > 0);
    broken.close();
    UserDefaults::write(*UserDefaults::open(), CalendarStore::folderKey, unreadable);
    UserDefaults::write(*UserDefaults::open(), CalendarStore::eventCalendarKey, QString());
    UserDefaults::write(*UserDefaults::open(), CalendarStore::reminderListKey, QString());
    send(u"Erinnere mich morgen um 10 Uhr an die Steuererklärung"_s);
    EXPECT_EQ(last().text, u"Die Erinnerung konnte nicht gespeichert werden. Im Kalenderordner ("_s + unreadable +
                               u") gibt es keinen Kalender und keine Liste."_s);
    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_TRUE(last().failed);
}

// Almaty is UTC+5 since March 2024; zone data older than that says UTC+6.
TEST_F(CalendarStepsTest, TomorrowAndItsHoursFollowTheSystemsZoneData) {
    // Keeps "not set" apart from "set to an empty value", because the two must be restored
    // differently at the end, one with qunsetenv and the other with qputenv.
    const std::optional<QByteArray> zone = qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qputenv("TZ", "Asia/Almaty");
    // Changing the variable alone is not enough: tzset makes the C library read it again. The
    // clock set on the next line is a local time, so it means 10:00 in Almaty and not in Berlin.
    tzset();
    CalendarTool::setClock([] { return QDateTime(QDate(2026, 12, 25), QTime(10, 0)); });
    // 18:30Z is chosen to tell the two offsets apart. At UTC+5 it is 23:30 on the same day; at
    // UTC+6 it would be 00:30 on the next. With the old offset the event of the 25th would appear
    // under "morgen" and the event of the 26th would drop out.
    const auto lateEvent = [](const QByteArray& uid, const QByteArray& day) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\nDTSTART:" + day +
               "T183000Z\r\nDTEND:" + day + "T184500Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    calendar.write(u"privat"_s, u"heute.ics"_s, lateEvent("Heute spät", "20261225"));
    calendar.write(u"privat"_s, u"morgen.ics"_s, lateEvent("Morgen spät", "20261226"));

    send(u"Was habe ich morgen vor?"_s);
    const QString answer = last().text;
    // TZ belongs to the whole process, so it is put back, with a second tzset, before anything
    // else runs; later tests would otherwise read their times in Almaty. The answer was copied
    // first and is compared only after that.
    zone ? qputenv("TZ", *zone) : qunsetenv("TZ");
    tzset();

    EXPECT_EQ(answer, u"Am Samstag, 26. Dezember:\n• **Morgen spät** – 23:30–23:45"_s);
}

TEST_F(CallsBesideTasksTest, ACallOrMessageThatMentionsTasksCallsOrWritesAndChangesNoTask) {
    const QString call = u"Wen soll ich anrufen?"_s;
    struct Case {
        const char* text;
        QString answerStart;
        QString chip;
    };
    // Every sentence holds words that a calendar step would react to, such as "erledigt", "remind
    // me" or "Termin eintragen", but they are what is to be said, or a remark beside the call. The
    // verb in front decides. The chip gives the name looked up and the number of cards found, one
    // in each case.
    const Case cases[] = {
        {"Ruf Oma an, die Wäsche ist erledigt", call, u"Kontakte: Oma (1)"_s},
        {"Call Bob about the new task", call, u"Kontakte: Bob (1)"_s},
        {"Call Anna. The report is done.", call, u"Kontakte: Anna (1)"_s},
        {"Ruf Bob an und trag den Termin morgen um 10 ein", call, u"Kontakte: Bob (1)"_s},
        {"Ring Anna, tvätten är klar", call, u"Kontakte: Anna (1)"_s},
        {"Call Bob and tell him the report is done", call, u"Kontakte: Bob (1)"_s},
        {"Ruf Oma an und sag ihr die Wäsche ist erledigt", call, u"Kontakte: Oma (1)"_s},
        {"Ring Anna och säg till henne tvätten är klar", call, u"Kontakte: Anna (1)"_s},
        {"Text Bob that the laundry is done", u"Nachricht an **Bob Baker**"_s, u"Kontakte: Bob (1)"_s},
        {"Sms:a Anna att tvätten är klar", u"Nachricht an **Anna Lind**"_s, u"Kontakte: Anna (1)"_s},
        {"Text Anna: remind me to call you", u"Nachricht an **Anna Lind**"_s, u"Kontakte: Anna (1)"_s},
        {"Nachricht an Bob: Termin morgen eintragen", u"Nachricht an **Bob Baker**"_s, u"Kontakte: Bob (1)"_s},
        {"Schreib Oma eine SMS: die Wäsche ist erledigt", u"Nachricht an **Oma Berg**"_s, u"Kontakte: Oma (1)"_s},
        {"Skicka sms till Bob: lägg till mjölk på listan", u"Nachricht an **Bob Baker**"_s, u"Kontakte: Bob (1)"_s},
        {"Sag Bob, der Bericht ist fertig", u"Nachricht an **Bob Baker**"_s, u"Kontakte: Bob (1)"_s},
        {"Sag Anna, die Wäsche ist erledigt", u"Nachricht an **Anna Lind**"_s, u"Kontakte: Anna (1)"_s},
    };
    const QMap<QString, QByteArray> before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        send(QString::fromUtf8(c.text));
        EXPECT_TRUE(last().text.startsWith(c.answerStart)) << last().text.toStdString();
        EXPECT_EQ(last().tools, QStringList{c.chip});
    }
    // A single comparison for all the sentences: no task was checked off, and no reminder or event
    // was added. "Wäsche" is open on the list under exactly that name, so the sentences about it
    // could have finished it.
    EXPECT_EQ(snapshot(), before);
}

// A possessive names the person's relation: the message goes to no card of the person named.
TEST_F(CallsBesideTasksTest, AMessageToSomeonesRelationIsWrittenToNoOne) {
    for (const char* text : {"Skriv till Bobs fru att middagen är klar", "Sag Bobs Frau, das Essen ist fertig",
                             "Text Bob's wife that dinner is at 8"}) {
        SCOPED_TRACE(text);
        startOver();
        // The reply is there in case the model takes the turn. The test does not prescribe who
        // answers or with what words, only that neither the text nor the chips point to the card
        // of the person whose relation was meant.
        model->queueReply(u"Antwort des Modells"_s);
        send(QString::fromUtf8(text));
        EXPECT_FALSE(last().text.contains(u"Bob Baker"_s)) << last().text.toStdString();
        EXPECT_FALSE(last().tools.contains(u"Kontakte: Bob (1)"_s));
    }
}

TEST_F(CallsBesideTasksTest, ACalendarCommandAboutACallOrAMessageGoesToTheCalendar) {
    struct Case {
        const char* text;
        QString answer;
    };
    // The messages share one chat and one list, and their order counts: the second finds the task
    // that the first has just finished. "Text Anna erledigt" could be read as a message to a
    // contact, but a task has exactly that title and the last word reports it done.
    const Case cases[] = {
        {"Check off Call the dentist", u"Abgehakt: **Call the dentist** ✓"_s},
        {"Hake Call the dentist ab", u"Die Aufgabe „Call the dentist“ ist schon erledigt; ich habe nichts abgehakt."_s},
        {"Bocka av Ring Mamma", u"Abgehakt: **Ring Mamma** ✓"_s},
        {"Hake E-Mail an Chef ab", u"Abgehakt: **E-Mail an Chef** ✓"_s},
        {"Text Anna erledigt", u"Abgehakt: **Text Anna** ✓"_s},
        {"Remind me tomorrow at 9 to call Bob",
         u"Aufgabe angelegt: **Call Bob** – Samstag, 26. Dezember um 09:00, Liste „Einkauf“."_s},
        {"New appointment: call Anna tomorrow at 15:00",
         u"Eingetragen: **Call Anna** – Samstag, 26. Dezember 2026 um 15:00 (Kalender „Privat“)."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        send(QString::fromUtf8(c.text));
        EXPECT_EQ(last().text, c.answer);
    }
    EXPECT_TRUE(calendar.read(u"einkauf"_s, u"waesche.ics"_s).contains("STATUS:NEEDS-ACTION\r\n"));
}

// A hyphen inside a word is typed or left out: "Email" is the to-do "E-Mail an Chef".
TEST_F(CallsBesideTasksTest, ATaskIsNamedWithOrWithoutTheHyphenInsideAWord) {
    calendar.write(u"einkauf"_s, u"todo.ics"_s, todo("todo", "Todo-Liste aufräumen"));
    calendar.write(u"einkauf"_s, u"email.ics"_s, todo("email", "E-Mail-Adresse ändern"));
    const std::vector<std::pair<QString, QString>> cases{
        // A part of the word is not the word.
        {u"Hake Mail an Chef ab"_s,
         u"Ich finde keine offene Aufgabe „Mail an Chef“ und habe nichts abgehakt. Ähnliche offene Aufgaben: "
         "„E-Mail an Chef“"_s},
        {u"Hake Email an Chef ab"_s, u"Abgehakt: **E-Mail an Chef** ✓"_s},
        {u"Check off To-do-Liste aufräumen"_s, u"Abgehakt: **Todo-Liste aufräumen** ✓"_s},
        {u"Bocka av Emailadresse ändern"_s, u"Abgehakt: **E-Mail-Adresse ändern** ✓"_s},
    };
    for (const auto& [text, answer] : cases) {
        SCOPED_TRACE(text.toStdString());
        send(text);
        EXPECT_EQ(last().text, answer);
    }
}

// No step removes a task; such a request goes to the model instead of calling.
TEST_F(CallsBesideTasksTest, RemovingATaskAboutACallCallsNoOne) {
    const QMap<QString, QByteArray> before = snapshot();
    for (const char* text : {"Remove call Bob from my list", "Delete the task call the dentist", "Lösch die Aufgabe Ruf Oma an",
                             "Ta bort ring Anna från listan"}) {
        SCOPED_TRACE(text);
        startOver();
        routeAs(Art::antwort);
        model->queueReply(u"Antwort des Modells"_s);
        send(QString::fromUtf8(text));
        EXPECT_EQ(last().text, u"Antwort des Modells"_s);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CallsBesideTasksTest, WritingToSomeoneWhatIsOnTheListCreatesNoTask) {
    const QMap<QString, QByteArray> before = snapshot();
    // Set up in case the model is asked. The checks below leave open who answers and demand only
    // that "auf meiner Liste" is not taken as a command to add something, neither in the answer
    // nor in the files.
    routeAs(Art::antwort);
    model->queueReply(u"Antwort des Modells"_s);

    send(u"Schreib Anna, was auf meiner Liste steht"_s);

    EXPECT_FALSE(last().text.startsWith(u"Aufgabe angelegt"_s)) << last().text.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The steps' own commands asked politely, or framed by an "I" that asks the assistant, act as
// the commands do; questions and statements around the same words go to the model.
TEST_F(CallsBesideTasksTest, ACommandAskedPolitelyActsAsTheCommand) {
    // The two words "Milch" and "Mjölk" are separate tasks, so the German and the Swedish request
    // each have one of their own to finish and do not depend on one another.
    for (const auto& [uid, title] : {std::pair{"laundry", "Laundry"}, {"milch", "Milch"}, {"mjolk", "Mjölk"}})
        calendar.write(u"einkauf"_s, QString::fromLatin1(uid) + u".ics"_s, todo(uid, title));
    const QString created = u"Aufgabe angelegt: **"_s;
    // The reminder step took it and asks for a title, as it does for the imperative form.
    const QString titleAsked = u"Wie soll die Aufgabe heißen?"_s;
    const QString called = u"Wen soll ich anrufen?"_s;
    const QString modelAnswer = u"Antwort des Modells"_s;
    const std::pair<const char*, QString> cases[] = {
        {"Kannst du mich morgen um 7 ans Joggen erinnern?", created},
        {"Könntest du mich morgen an den Zahnarzt erinnern?", created},
        {"Kan du påminna mig i morgon om att ringa mamma?", created},
        {"Could you remind me tomorrow to buy bread?", created},
        {"I was wondering if you could remind me tomorrow at 9 to call Anna", created},
        {"Ich wollte dich bitten, mich morgen an den Zahnarzt zu erinnern", created},
        {"Jag behöver komma ihåg att ringa Anna i morgon, påminn mig kl 9", u"Aufgabe angelegt: **Ringa Anna** –"_s},
        {"Could you check off Laundry?", u"Abgehakt: **Laundry** ✓"_s},
        {"Kannst du Milch abhaken?", u"Abgehakt: **Milch** ✓"_s},
        {"Kan du bocka av Mjölk?", u"Abgehakt: **Mjölk** ✓"_s},
        {"Kannst du Oma anrufen?", called},
        {"Kunde du ringa Anna?", called},
        {"I was hoping you could call Anna for me", called},
        // Near misses: questions about the same words and the user's own doings.
        {"Kannst du schwimmen?", modelAnswer},
        {"Hast du Oma angerufen?", modelAnswer},
        {"Could you explain what a reminder is?", modelAnswer},
        {"I was going to call Anna tomorrow, but she is away", modelAnswer},
        {"Jag brukar påminna mig själv med lappar", modelAnswer},
    };
    // Only the beginning of an answer is compared, as the shared text for new tasks stops before
    // the title. The model's reply is queued for the commands too: if one of them slipped through
    // to the model, this text would come back and fail the check.
    for (const auto& [text, answerStart] : cases) {
        SCOPED_TRACE(text);
        startOver();
        routeAs(Art::antwort);
        model->queueReply(modelAnswer);
        send(QString::fromUtf8(text));
        EXPECT_TRUE(last().text.startsWith(answerStart)) << last().text.toStdString();
    }
}

namespace {

// What a turn saved as a to-do on the default list, or nothing when the model answered.
class PointedItemsTest : public CalendarStepsTest {
protected:
    // Reduces a turn to its chips, joined by " | ": two items come back as "Erinnerung: Milch |
    // Erinnerung: Brot". An answer without chips, such as a question asking for a title, counts as
    // nothing saved, just like a model answer. The chat is new each time, but the files stay, so
    // tasks from earlier cases are still on the list.
    std::optional<QString> savedAfter(const QString& text) {
        startOver();
        model->queueReply(u"MODEL"_s);
        send(text);
        if (modelAnswered() || last().tools.isEmpty())
            return std::nullopt;
        return last().tools.join(u" | "_s);
    }

    // Saved may be a plain QString or an optional one. An optional without a value never equals a
    // QString, so a table of plain strings demands that each of its cases saves something, while
    // std::nullopt can be expected only in the optional form.
    template <class Saved>
    void expectSaved(const std::vector<std::pair<QString, Saved>>& cases) {
        for (const auto& [text, saved] : cases) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(savedAfter(text), saved);
        }
    }
};

}

TEST_F(PointedItemsTest, WhatTheCommandPointsBackToGoesOnTheList) {
    // Each item becomes a task of its own with a capital first letter, and a heading such as
    // "Einkauf" or "Shopping" is not one of them. In the cases with a bare pronoun the chat is
    // empty too, so there is nothing before the message that "sie" or "it" could stand for.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Einkauf\n- Milch\n- Brot\nSetz das auf die Einkaufsliste"_s, u"Erinnerung: Milch | Erinnerung: Brot"_s},
        {u"Shopping\n- milk\n- bread\nPut that on the shopping list"_s, u"Erinnerung: Milk | Erinnerung: Bread"_s},
        {u"Handla\n- mjölk\n- bröd\nLägg det på inköpslistan"_s, u"Erinnerung: Mjölk | Erinnerung: Bröd"_s},
        {u"Wir brauchen Milch, setz sie auf die Einkaufsliste"_s, u"Erinnerung: Milch"_s},
        {u"We need milk, put it on the shopping list"_s, u"Erinnerung: Milk"_s},
        {u"Vi behöver mjölk, lägg den på inköpslistan"_s, u"Erinnerung: Mjölk"_s},
        // A list before the command, under a heading or before a dash.
        {u"Einkauf:\n- Milch\n- Brot\n- Eier\nSetz das auf die Einkaufsliste"_s, u"Erinnerung: Milch | Erinnerung: Brot | Erinnerung: Eier"_s},
        {u"milk, bread, eggs - add them to my shopping list"_s, u"Erinnerung: Milk | Erinnerung: Bread | Erinnerung: Eggs"_s},
        {u"mjölk, bröd, ägg – lägg till dem på inköpslistan"_s, u"Erinnerung: Mjölk | Erinnerung: Bröd | Erinnerung: Ägg"_s},
        {u"Milch, Brot, Eier - setz sie auf die Einkaufsliste"_s, u"Erinnerung: Milch | Erinnerung: Brot | Erinnerung: Eier"_s},
        // Nothing named before, refused, or only asked about.
        {u"Setz sie auf die Einkaufsliste"_s, std::nullopt},
        {u"Put it on the shopping list"_s, std::nullopt},
        {u"Lägg den på inköpslistan"_s, std::nullopt},
        {u"Einkauf\n- Milch\n- Brot\nSetz das nicht auf die Einkaufsliste"_s, std::nullopt},
        {u"Shopping\n- milk\n- bread\nShould I put that on the shopping list?"_s, std::nullopt},
        {u"We need milk, don't put it on the shopping list"_s, std::nullopt},
        {u"Vi behöver mjölk. Ska jag lägga den på inköpslistan?"_s, std::nullopt},
        // A list that no command follows.
        {u"milk, bread, eggs - that's all I need for the weekend"_s, std::nullopt},
        {u"Einkauf:\n- Milch\n- Brot\n- Eier"_s, std::nullopt},
        {u"Add them to my shopping list"_s, std::nullopt},
    };
    expectSaved(cases);
}

// A line without a verb that puts things on a list, and a list under a heading that a command
// or an infinitive puts there; the same words about the list, asked or told, put nothing there.
TEST_F(PointedItemsTest, ThingsNamedBeforeAListWithoutAVerbGoOnTheList) {
    // The nouns and the list are much the same throughout; what changes is whether the sentence
    // puts something there, reports about it or asks. "Milch auf die Liste" saves, "Ist Milch auf
    // der Liste?" does not. In "Milch, Brot und Eier" the last "und" separates items just as the
    // comma does.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Milch auf die Liste"_s, u"Erinnerung: Milch"_s},
        {u"milk on the list"_s, u"Erinnerung: Milk"_s},
        {u"mjölk på listan"_s, u"Erinnerung: Mjölk"_s},
        {u"Oh und Batterien auch noch auf die Einkaufsliste"_s, u"Erinnerung: Batterien"_s},
        {u"bread on my shopping list please"_s, u"Erinnerung: Bread"_s},
        {u"tandkräm på inköpslistan"_s, u"Erinnerung: Tandkräm"_s},
        {u"skriv upp tandkräm"_s, u"Erinnerung: Tandkräm"_s},
        {u"Milch, Brot und Eier: bitte auf die Einkaufsliste setzen"_s, u"Erinnerung: Milch | Erinnerung: Brot | Erinnerung: Eier"_s},
        {u"Shopping:\n- milk\n- bread\n- butter\nAdd these to my list"_s, u"Erinnerung: Milk | Erinnerung: Bread | Erinnerung: Butter"_s},
        {u"Att köpa:\n- mjölk\n- bröd\nLägg in dem på listan"_s, u"Erinnerung: Mjölk | Erinnerung: Bröd"_s},
        // The list named alone puts there what was listed before it; after a colon, what follows.
        {u"Einkaufen:\n- Milch\n- Brot\nBitte auf die Liste"_s, u"Erinnerung: Milch | Erinnerung: Brot"_s},
        {u"Bitte auf die Liste: Milch, Brot, Butter"_s, u"Erinnerung: Milch | Erinnerung: Brot | Erinnerung: Butter"_s},
        {u"Bitte auf die Liste"_s, std::nullopt},
        {u"Einkaufen:\n- Milch\n- Brot\nSteht das auf der Liste?"_s, std::nullopt},
        {u"Auf die Liste: das ist mein Plan"_s, std::nullopt},
        // A verb of its own names the thing before the list.
        {u"Kaffee alle, setz ihn bitte auf die Liste"_s, u"Erinnerung: Kaffee alle"_s},
        // Told, asked or remarked about the list.
        {u"Ist Milch auf der Liste?"_s, std::nullopt},
        {u"Milch steht schon auf der Liste."_s, std::nullopt},
        {u"Is milk on the list?"_s, std::nullopt},
        {u"Milk was on the list but the shop had none."_s, std::nullopt},
        {u"Nothing on the list."_s, std::nullopt},
        {u"Står mjölk på listan?"_s, std::nullopt},
        {u"Jag skrev upp tandkräm igår men glömde köpa den."_s, std::nullopt},
        {u"skriv upp dig på listan"_s, std::nullopt},
        {u"Wer hat Batterien auf die Einkaufsliste geschrieben?"_s, std::nullopt},
        {u"Shopping:\n- milk\n- bread\nShould I add these to my list?"_s, std::nullopt},
    };
    expectSaved(cases);
}

// "Shopping" names none of the user's lists: it is no item either.
TEST_F(PointedItemsTest, TheNameOfAListThatIsNoneOfTheUsersIsNoItem) {
    const std::vector<std::pair<QString, QString>> cases{
        {u"Add to my shopping list:\n- milk\n- bread\n- eggs"_s, u"Erinnerung: Milk | Erinnerung: Bread | Erinnerung: Eggs"_s},
        {u"Add milk to my grocery list"_s, u"Erinnerung: Milk"_s},
        {u"Put eggs on the shopping list"_s, u"Erinnerung: Eggs"_s},
        {u"Sätt mjölk på inköpslistan"_s, u"Erinnerung: Mjölk"_s},
        {u"Setz auf die Einkaufsliste:\n- Milch\n- Eier"_s, u"Erinnerung: Milch | Erinnerung: Eier"_s},
    };
    expectSaved(cases);
}

// "sätta upp" and "skriva upp" put on a list: their "upp" is no part of the item.
TEST_F(PointedItemsTest, TheParticleOfASwedishListVerbIsNoItem) {
    // Two things joined by "och" alone stay one item, "Ägg och smör", whereas the comma in "Milch,
    // Brot und Eier" in the test on lines without a verb leads to three. In "packa upp väskan" the
    // particle belongs to the task's own verb and is kept.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Sätt upp mjölk på inköpslistan"_s, u"Erinnerung: Mjölk"_s},
        {u"Skriv upp mjölk på listan"_s, u"Erinnerung: Mjölk"_s},
        {u"Kan du sätta upp ägg och smör på inköpslistan?"_s, u"Erinnerung: Ägg och smör"_s},
        {u"Vi behöver mjölk, sätt upp den på inköpslistan"_s, u"Erinnerung: Mjölk"_s},
        // An item that holds the particle keeps it.
        {u"Lägg till packa upp väskan på listan"_s, u"Erinnerung: Packa upp väskan"_s},
        // Nothing named before it: no item.
        {u"Sätt upp det på listan."_s, std::nullopt},
    };
    expectSaved(cases);
}

TEST_F(PointedItemsTest, APronounChecksOffTheTaskNamedBefore) {
    calendar.write(u"einkauf"_s, u"milch.ics"_s, todo("milch", "Milch"));
    calendar.write(u"einkauf"_s, u"milk.ics"_s, todo("milk", "Milk"));
    calendar.write(u"einkauf"_s, u"mjolk.ics"_s, todo("mjolk", "Mjölk"));
    // The refusal and the bare pronoun come first, while "Milch" is still open; after the third
    // case they would have nothing left to check off and would prove less. The chips now begin
    // with "Erledigt" instead of "Erinnerung", so a task created by mistake would not pass.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ich habe Milch gekauft, hake sie nicht ab"_s, std::nullopt},
        {u"Hake sie ab"_s, std::nullopt},
        {u"Ich habe Milch gekauft, hake sie ab"_s, u"Erledigt: Milch"_s},
        {u"I bought milk. Mark it as done"_s, u"Erledigt: Milk"_s},
        {u"Jag har köpt mjölk, bocka av den"_s, u"Erledigt: Mjölk"_s},
    };
    expectSaved(cases);
}

namespace {

// The summary and start of the one event a turn saved, or nothing when it saved none.
class EventEntriesTest : public CalendarStepsTest {
protected:
    // Empties the event calendar before each turn, since startOver does not, so that a file found
    // afterwards can only come from this message. No file and several files both give nothing; a
    // turn that saved two events thus fails where one was expected. Tasks go to the other
    // collection and are not seen here.
    std::optional<std::pair<QString, QString>> savedAfter(const QString& text) {
        for (const QString& file : calendar.files(u"privat"_s))
            QFile::remove(calendar.path() + u"/privat/"_s + file);
        startOver();
        model->queueReply(u"MODEL"_s);
        send(text);
        const QStringList files = calendar.files(u"privat"_s);
        if (files.size() != 1)
            return std::nullopt;
        const QString ics = QString::fromUtf8(calendar.read(u"privat"_s, files.first()));
        // Returns the first line that begins with the given name, without its line ends. The
        // search includes the CRLF in front, so the name cannot match in the middle of a line; at
        // + 2 skips those two characters, and the length runs to the next CRLF. "DTSTART" is
        // passed without a colon so that a line with parameters is found as well. A missing
        // property gives an empty string.
        const auto field = [&](const QString& name) {
            const qsizetype at = ics.indexOf(u"\r\n"_s + name);
            return at < 0 ? QString() : ics.mid(at + 2, ics.indexOf(u"\r\n"_s, at + 2) - at - 2);
        };
        return std::pair{field(u"SUMMARY:"_s), field(u"DTSTART"_s)};
    }

    template <class Saved>
    void expectSaved(const std::vector<std::pair<QString, Saved>>& cases) {
        for (const auto& [text, saved] : cases) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(savedAfter(text), saved);
        }
    }
};

}

TEST_F(EventEntriesTest, ACorrectionTakesItsDayAndTheRefusedClausesTitle) {
    using Saved = std::optional<std::pair<QString, QString>>;
    // Monday is 28 December and Tuesday the 29th, so "Montag um 10" is 09:00Z and "Dienstag um 9"
    // is 08:00Z. In a correction the title comes from the refused part and the date from the
    // second one; a start on Thursday would mean the refused day was taken. Articles do not become
    // part of an event's title.
    const std::vector<std::pair<QString, Saved>> cases{
        {u"Trag den Zahnarzt nicht am Donnerstag ein, trag ihn am Montag um 10 ein."_s,
         std::pair{u"SUMMARY:Zahnarzt"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Put the dentist on Monday at 10."_s, std::pair{u"SUMMARY:Dentist"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Don't put the dentist on Thursday, put it on Monday at 10."_s,
         std::pair{u"SUMMARY:Dentist"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Leg den Zahnarzt auf Dienstag um 9"_s, std::pair{u"SUMMARY:Zahnarzt"_s, u"DTSTART:20261229T080000Z"_s}},
        {u"Lägg tandläkaren på tisdag kl 9"_s, std::pair{u"SUMMARY:Tandläkaren"_s, u"DTSTART:20261229T080000Z"_s}},
        {u"Lägg inte tandläkaren på torsdag, lägg den på måndag kl 10."_s,
         std::pair{u"SUMMARY:Tandläkaren"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Lägg inte in tandläkaren på torsdag, lägg in det på måndag kl 10."_s,
         std::pair{u"SUMMARY:Tandläkaren"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Lägg inte tandläkaren på torsdag."_s, std::nullopt},
        {u"Trag den Zahnarzt nicht am Donnerstag ein, sondern trag ihn am Montag um 10 ein."_s,
         std::pair{u"SUMMARY:Zahnarzt"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Lägg inte tandläkaren på torsdag, utan lägg in den på måndag kl 10."_s,
         std::pair{u"SUMMARY:Tandläkaren"_s, u"DTSTART:20261228T090000Z"_s}},
        // Refused alone, a list, or only a day's name: no event.
        {u"Don't put the dentist on Thursday."_s, std::nullopt},
        {u"Add milk to the list for tomorrow"_s, std::nullopt},
        {u"Add a note on Monday's meeting"_s, std::nullopt},
        {u"Lägg mjölk på listan på fredag"_s, std::nullopt},
    };
    expectSaved(cases);
}

// An appointment told, then "put it in" or "trag's ein": the event is the one told.
TEST_F(EventEntriesTest, AnAppointmentToldAndThenPutInIsSaved) {
    using Saved = std::optional<std::pair<QString, QString>>;
    // Shared by the two spellings of "trag's", with a straight and with a curly apostrophe. Among
    // the cases that save nothing, one differs from a saved one only in the missing hour and
    // another in the added "in the fridge", which makes "put it in" mean something else.
    const Saved mondayAtTen = std::pair{u"SUMMARY:Zahnarzt"_s, u"DTSTART:20261228T090000Z"_s};
    const std::vector<std::pair<QString, Saved>> cases{
        {u"Zahnarzt Montag 10 Uhr, trag's ein"_s, mondayAtTen},
        {u"Zahnarzt Montag 10 Uhr, trag’s bitte ein"_s, mondayAtTen},
        {u"I have a dentist appointment on Monday at 10. Can you put it in?"_s,
         std::pair{u"SUMMARY:Dentist appointment"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Dentist on Monday at 10, put it in please"_s,
         std::pair{u"SUMMARY:Dentist"_s, u"DTSTART:20261228T090000Z"_s}},
        // "put it in" of anything but an appointment with its day and hour
        {u"I baked a cake. Can you put it in?"_s, std::nullopt},
        {u"The oven is hot at 6. Put it in."_s, std::nullopt},
        {u"I have a dentist appointment on Monday at 10. Put it in the fridge."_s, std::nullopt},
        {u"I have a dentist appointment on Monday. Can you put it in?"_s, std::nullopt},
    };
    expectSaved(cases);
}

// A note over a blank line gives the event its day, time and first clause as the title.
TEST_F(EventEntriesTest, ACommandAfterANoteTakesItsDayTimeAndTitle) {
    using Saved = std::optional<std::pair<QString, QString>>;
    // Saturday is tomorrow, the 26th, and 14:00 is 13:00Z. The title is the first clause up to the
    // comma, less the day and the hour: "Treffen Samstag 14 Uhr am Bahnhof" leaves "Treffen
    // Bahnhof". "Am" and "at the" drop out, while "beim" and "vid" remain. What is to be brought
    // along never reaches the title.
    const std::vector<std::pair<QString, Saved>> cases{
        {u"Treffen Samstag 14 Uhr am Bahnhof, Decken mitbringen.\n\nTrag das in meinen Kalender ein"_s,
         std::pair{u"SUMMARY:Treffen Bahnhof"_s, u"DTSTART:20261226T130000Z"_s}},
        {u"Picnic Saturday 2 pm at the lake, bring the grill.\n\nAdd this to my calendar"_s,
         std::pair{u"SUMMARY:Picnic lake"_s, u"DTSTART:20261226T130000Z"_s}},
        {u"Träff lördag kl 14 vid sjön, ta med grillen.\n\nLägg in det här i kalendern"_s,
         std::pair{u"SUMMARY:Träff vid sjön"_s, u"DTSTART:20261226T130000Z"_s}},
        // A note's "Meeting", "Termin" or "Möte" is its name.
        {u"Meeting Saturday 2 pm at the station, bring blankets, Anna makes salad.\n\nAdd this to my calendar"_s,
         std::pair{u"SUMMARY:Meeting station"_s, u"DTSTART:20261226T130000Z"_s}},
        {u"Termin Samstag 14 Uhr beim Notar, Ausweis mitnehmen.\n\nTrag das ein"_s,
         std::pair{u"SUMMARY:Termin beim Notar"_s, u"DTSTART:20261226T130000Z"_s}},
        {u"Möte lördag kl 14 vid stationen, ta med filtar.\n\nLägg in det i kalendern"_s,
         std::pair{u"SUMMARY:Möte vid stationen"_s, u"DTSTART:20261226T130000Z"_s}},
        // Nothing before it: the step asks when, and saves nothing.
        {u"Trag das in meinen Kalender ein"_s, std::nullopt},
        {u"\n\nLägg in det här i kalendern"_s, std::nullopt},
    };
    expectSaved(cases);
}

// "Bob said the meeting is on Friday at 10. Schedule it.": the event the sentence before tells of.
TEST_F(EventEntriesTest, ACommandAfterWhatSomeoneSaidTakesItsEventAndDate) {
    using Saved = std::optional<std::pair<QString, QString>>;
    const std::vector<std::pair<QString, Saved>> cases{
        {u"Anna said the picnic is on Monday at 2 pm. Schedule it."_s,
         std::pair{u"SUMMARY:Picnic"_s, u"DTSTART:20261228T130000Z"_s}},
        {u"Anna hat gesagt, das Picknick ist am Montag um 14 Uhr. Trag es ein."_s,
         std::pair{u"SUMMARY:Picknick"_s, u"DTSTART:20261228T130000Z"_s}},
        {u"Anna sa att picknicken är på måndag kl 14. Lägg in det i kalendern."_s,
         std::pair{u"SUMMARY:Picknicken"_s, u"DTSTART:20261228T130000Z"_s}},
        {u"Anna said the picnic is on Monday at 2 pm. Should I schedule it?"_s, std::nullopt},
        {u"Bob said the meeting is on Monday at 10. Schedule it."_s,
         std::pair{u"SUMMARY:Meeting"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Bob hat gesagt, das Meeting ist am Montag um 10. Trag es ein."_s,
         std::pair{u"SUMMARY:Meeting"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Bob sa att mötet är på måndag kl 10. Lägg in det."_s,
         std::pair{u"SUMMARY:Mötet"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Bob said the team meeting is on Monday at 10. Schedule it."_s,
         std::pair{u"SUMMARY:Team meeting"_s, u"DTSTART:20261228T090000Z"_s}},
    };
    expectSaved(cases);
}

// "Annas fest är på lördag kl 20. Lägg in det i kalendern.": the event the sentence before tells
// of, with its day and hour, named without the words that tie it to them.
TEST_F(EventEntriesTest, ACommandAfterAToldEventTakesItsTitleDayAndHour) {
    using Saved = std::optional<std::pair<QString, QString>>;
    // Evening hours make the conversion visible: 20:00 on Saturday the 26th is 19:00Z. The owner
    // belongs to the title, "Annas fest", while the verb and the preposition before the day do
    // not. The last two cases leave out the request, so even a complete date saves nothing.
    const std::vector<std::pair<QString, Saved>> cases{
        {u"Annas fest är på lördag kl 20. Lägg in det i kalendern."_s,
         std::pair{u"SUMMARY:Annas fest"_s, u"DTSTART:20261226T190000Z"_s}},
        {u"Der Zahnarzttermin ist am Montag um 10. Trag ihn ein."_s,
         std::pair{u"SUMMARY:Zahnarzttermin"_s, u"DTSTART:20261228T090000Z"_s}},
        {u"Anna's party is on Saturday at 8 pm. Put it in my calendar."_s,
         std::pair{u"SUMMARY:Anna's party"_s, u"DTSTART:20261226T190000Z"_s}},
        // Told without a request, or in the past: nothing is saved.
        {u"Annas fest är på lördag kl 20."_s, std::nullopt},
        {u"Der Zahnarzttermin war am Montag."_s, std::nullopt},
    };
    expectSaved(cases);
}

namespace {

// The summary, due moment and alarm of the one to-do a turn saved, or nothing when it saved none.
class ToDoEntriesTest : public CalendarStepsTest {
protected:
    // Holds the three lines as they stand in the file, with property name and parameters, so a
    // date without a time would differ from a moment in UTC. An absent property is an empty
    // string.
    struct Saved {
        QString summary;
        QString due;
        QString alarm;
        bool operator==(const Saved&) const = default;
        // googletest finds this function through the type of its argument and uses it to print a
        // mismatch. Without it a failed comparison would show the raw bytes of the struct instead
        // of the three lines.
        friend void PrintTo(const Saved& saved, std::ostream* out) {
            *out << saved.summary.toStdString() << " | " << saved.due.toStdString() << " | " << saved.alarm.toStdString();
        }
    };

    // Works on the task list as the helper for events does on the calendar: empty it, start a new
    // chat, send, then read the one file. Two tasks from one message count as nothing saved. The
    // queued reply serves the cases that a step does not take.
    std::optional<Saved> savedAfter(const QString& text) {
        for (const QString& file : calendar.files(u"einkauf"_s))
            QFile::remove(calendar.path() + u"/einkauf/"_s + file);
        startOver();
        model->queueReply(u"MODEL"_s);
        send(text);
        const QStringList files = calendar.files(u"einkauf"_s);
        if (files.size() != 1)
            return std::nullopt;
        const QString ics = QString::fromUtf8(calendar.read(u"einkauf"_s, files.first()));
        const auto field = [&](const QString& name) {
            const qsizetype at = ics.indexOf(u"\r\n"_s + name);
            return at < 0 ? QString() : ics.mid(at + 2, ics.indexOf(u"\r\n"_s, at + 2) - at - 2);
        };
        // "SUMMARY:" is asked for with its colon, "DUE" and "TRIGGER" without, because the alarm
        // is written as "TRIGGER;VALUE=DATE-TIME:…". The alarm is an absolute moment, which lets
        // the tests compare it directly with the due time.
        return Saved{field(u"SUMMARY:"_s), field(u"DUE"_s), field(u"TRIGGER"_s)};
    }

    void expectSaved(const std::vector<std::pair<QString, std::optional<Saved>>>& cases) {
        for (const auto& [text, saved] : cases) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(savedAfter(text), saved);
        }
    }
};

}

// "Der Zahnarzttermin ist am Montag um 10. Erinnere mich daran.": reminded of the event the
// sentence before tells of, at its day and hour.
TEST_F(ToDoEntriesTest, AReminderOfAToldEventTakesItsTitleDayAndHour) {
    // When the reminder names no hour of its own, the task is due at the event and the alarm goes
    // off at the same moment, 10:00 or 09:00Z. If the event has a day but no hour, the hour of the
    // reminder serves for both: Monday at 7 is 06:00Z.
    const Saved mondayAtTen{u"SUMMARY:Zahnarzttermin"_s, u"DUE:20261228T090000Z"_s,
                            u"TRIGGER;VALUE=DATE-TIME:20261228T090000Z"_s};
    const QString atSeven = u"DUE:20261228T060000Z"_s;
    const QString alarmAtSeven = u"TRIGGER;VALUE=DATE-TIME:20261228T060000Z"_s;
    const std::vector<std::pair<QString, std::optional<Saved>>> cases{
        {u"Der Zahnarzttermin ist am Montag um 10. Erinnere mich daran."_s, mondayAtTen},
        {u"The dentist is on Monday at 10. Remind me of it."_s,
         Saved{u"SUMMARY:Dentist"_s, mondayAtTen.due, mondayAtTen.alarm}},
        {u"Tandläkaren är på måndag kl 10. Påminn mig om det."_s,
         Saved{u"SUMMARY:Tandläkaren"_s, mondayAtTen.due, mondayAtTen.alarm}},
        // What the day holds, the day said first ("I morgon är det …" puts the verb second).
        {u"Am Montag ist Müllabfuhr, erinnere mich um 7"_s, Saved{u"SUMMARY:Müllabfuhr"_s, atSeven, alarmAtSeven}},
        {u"Monday is bin day, remind me at 7"_s, Saved{u"SUMMARY:Bin day"_s, atSeven, alarmAtSeven}},
        {u"På måndag är det sophämtning, påminn mig kl 7"_s, Saved{u"SUMMARY:Sophämtning"_s, atSeven, alarmAtSeven}},
        // The day said first, then the user's verb: what follows is the title.
        {u"Am Montag früh muss ich zum Arzt, erinnere mich um 7 daran"_s,
         Saved{u"SUMMARY:Zum Arzt"_s, atSeven, alarmAtSeven}},
        {u"På måndag måste jag till tandläkaren, påminn mig kl 7 om det"_s,
         Saved{u"SUMMARY:Till tandläkaren"_s, atSeven, alarmAtSeven}},
        // Told without a request, or a request with nothing told before it.
        {u"På måndag är det sophämtning."_s, std::nullopt},
        {u"Der Zahnarzttermin war am Montag."_s, std::nullopt},
        {u"The dentist is on Monday at 10."_s, std::nullopt},
        {u"Erinnere mich daran"_s, std::nullopt},
    };
    expectSaved(cases);
}

// "Zahnarzt morgen um 10, erinnere mich um 9 daran": due when the event is, reminded at the hour asked.
TEST_F(ToDoEntriesTest, AReminderAskedForBeforeAToldEventIsDueAtItAndGoesOffAtTheHourAsked) {
    // Two hours that must not be mixed up: the event at 10:00 (09:00Z) gives the due time, and the
    // requested reminder at 09:00 (08:00Z) gives the alarm. A task due at 08:00Z would mean that
    // the reminder's hour had replaced the event's.
    const QString atTen = u"DUE:20261228T090000Z"_s;
    const QString alarmAtNine = u"TRIGGER;VALUE=DATE-TIME:20261228T080000Z"_s;
    // The alarm is worked out from the event: "einen Tag vorher um 9" is 08:00Z on the 27th, "30
    // minutes before" 10:00 is 08:30Z. Before yoga at 18:00 "at 5" means 17:00, or 16:00Z, but
    // "morgens um 7" stays in the morning. An hour after the event cannot announce it, so at 11:00
    // both the due time and the alarm move to 10:00Z.
    const std::vector<std::pair<QString, std::optional<Saved>>> cases{
        {u"Zahnarzt am Montag um 10, erinnere mich um 9 daran"_s, Saved{u"SUMMARY:Zahnarzt"_s, atTen, alarmAtNine}},
        {u"Der Zahnarzttermin ist am Montag um 10. Erinnere mich um 9 daran."_s,
         Saved{u"SUMMARY:Zahnarzttermin"_s, atTen, alarmAtNine}},
        {u"The dentist is on Monday at 10. Remind me at 9 about it."_s, Saved{u"SUMMARY:Dentist"_s, atTen, alarmAtNine}},
        {u"Tandläkaren är på måndag kl 10. Påminn mig kl 9 om det."_s,
         Saved{u"SUMMARY:Tandläkaren"_s, atTen, alarmAtNine}},
        {u"Zahnarzt am Montag um 10, erinnere mich einen Tag vorher um 9 daran"_s,
         Saved{u"SUMMARY:Zahnarzt"_s, atTen, u"TRIGGER;VALUE=DATE-TIME:20261227T080000Z"_s}},
        // Told by its name, day and hour, then a reminder that points nowhere: it is about what was told.
        {u"Zahnarzt am Montag um 10, erinnere mich um 9"_s, Saved{u"SUMMARY:Zahnarzt"_s, atTen, alarmAtNine}},
        {u"Zahnarzt am Mittwoch um 10, erinnere mich um 9"_s,
         Saved{u"SUMMARY:Zahnarzt"_s, u"DUE:20261230T090000Z"_s, u"TRIGGER;VALUE=DATE-TIME:20261230T080000Z"_s}},
        {u"Zahnarzt am 28.12. um 10, erinnere mich um 9"_s, Saved{u"SUMMARY:Zahnarzt"_s, atTen, alarmAtNine}},
        {u"Zahnarzt Montag 10 Uhr, erinnere mich um 9"_s, Saved{u"SUMMARY:Zahnarzt"_s, atTen, alarmAtNine}},
        // A bare hour before an evening event is in its afternoon, unless the morning is said.
        {u"Yoga is on Monday at 6pm, remind me at 5"_s,
         Saved{u"SUMMARY:Yoga"_s, u"DUE:20261228T170000Z"_s, u"TRIGGER;VALUE=DATE-TIME:20261228T160000Z"_s}},
        {u"Party am Montag um 20 Uhr, erinnere mich morgens um 7"_s,
         Saved{u"SUMMARY:Party"_s, u"DUE:20261228T190000Z"_s, u"TRIGGER;VALUE=DATE-TIME:20261228T060000Z"_s}},
        {u"Dentist on Monday at 10, remind me at 9"_s, Saved{u"SUMMARY:Dentist"_s, atTen, alarmAtNine}},
        {u"Tandläkaren på måndag kl 10, påminn mig kl 9"_s, Saved{u"SUMMARY:Tandläkaren"_s, atTen, alarmAtNine}},
        // An alarm a span before the event.
        {u"Zahnarzt am Montag um 10, erinnere mich eine Stunde vorher"_s, Saved{u"SUMMARY:Zahnarzt"_s, atTen, alarmAtNine}},
        {u"Dentist on Monday at 10, remind me 30 minutes before"_s,
         Saved{u"SUMMARY:Dentist"_s, atTen, u"TRIGGER;VALUE=DATE-TIME:20261228T083000Z"_s}},
        {u"Tandläkaren på måndag kl 10, påminn mig en timme innan"_s,
         Saved{u"SUMMARY:Tandläkaren"_s, atTen, alarmAtNine}},
        // An hour after the event is the hour the reminder is asked for.
        {u"Zahnarzt am Montag um 10, erinnere mich um 11 daran"_s,
         Saved{u"SUMMARY:Zahnarzt"_s, u"DUE:20261228T100000Z"_s, u"TRIGGER;VALUE=DATE-TIME:20261228T100000Z"_s}},
        // A remark of a day gone by names nothing to be reminded of.
        {u"Der Zahnarzt war am Montag um 10, erinnere mich um 9"_s, std::nullopt},
        // No hour of its own, or a reminder that names what it is about: reminded when it is due.
        {u"Zahnarzt am Montag um 10, erinnere mich daran"_s,
         Saved{u"SUMMARY:Zahnarzt"_s, atTen, u"TRIGGER;VALUE=DATE-TIME:20261228T090000Z"_s}},
        {u"Erinnere mich am Montag um 9 an den Zahnarzt"_s,
         Saved{u"SUMMARY:Den Zahnarzt"_s, u"DUE:20261228T080000Z"_s, alarmAtNine}},
    };
    expectSaved(cases);
}

TEST_F(CalendarStepsTest, AReminderThatGoesOffBeforeItIsDueSaysWhen) {
    struct Case {
        Lang ui;
        const char* message;
        QString answer;
    };
    // The answer mentions the alarm because it differs from the due time. On the same day the hour
    // is enough, "Erinnerung um 09:00"; on another day the weekday and date are added, and the
    // German wording changes to "Erinnerung: Sonntag, 27. Dezember um 09:00".
    const Case cases[] = {
        {Lang::de, "Zahnarzt am Montag um 10, erinnere mich um 9 daran",
         u"Aufgabe angelegt: **Zahnarzt** – Montag, 28. Dezember um 10:00, Erinnerung um 09:00, Liste „Einkauf“."_s},
        {Lang::en, "Dentist on Monday at 10, remind me at 9 about it",
         u"Task added: **Dentist** – Monday, 28 December at 10:00, reminder at 09:00, list “Einkauf”."_s},
        {Lang::sv, "Tandläkaren på måndag kl 10, påminn mig kl 9 om det",
         u"Uppgift skapad: **Tandläkaren** – måndag 28 december kl. 10:00, påminnelse kl. 09:00, lista ”Einkauf”."_s},
        {Lang::de, "Zahnarzt am Montag um 10, erinnere mich einen Tag vorher um 9 daran",
         u"Aufgabe angelegt: **Zahnarzt** – Montag, 28. Dezember um 10:00, Erinnerung: Sonntag, 27. Dezember um "
         u"09:00, Liste „Einkauf“."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const UiLanguage language{c.ui};
        startOver();
        send(QString::fromUtf8(c.message));
        EXPECT_EQ(last().text.toStdString(), c.answer.toStdString());
    }
}

// A wish for a reminder, its title after the colon.
TEST_F(PointedItemsTest, AReminderAskedForWithAColonIsTitledByWhatFollowsIt) {
    // The day and the hour may stand before the colon or after it. In "eine Erinnerung: morgen um
    // 9 Zahnarzt" they are taken out of what follows, so the title is the same as when they come
    // first. The chips compared here show only the title.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ich hätte gern eine Erinnerung morgen um 9: Zahnarzt"_s, u"Erinnerung: Zahnarzt"_s},
        {u"Ich brauche eine Erinnerung: morgen um 9 Zahnarzt"_s, u"Erinnerung: Zahnarzt"_s},
        {u"Remind me tomorrow at 9: dentist"_s, u"Erinnerung: Dentist"_s},
        {u"Påminn mig i morgon kl 9: tandläkaren"_s, u"Erinnerung: Tandläkaren"_s},
    };
    expectSaved(cases);
}

// "…, also vor der Arbeit" says when, in other words; it names nothing to remember.
TEST_F(PointedItemsTest, ARemarkClosingTheRequestStaysOutOfTheTitle) {
    // The comma decides. "Also vor der Arbeit" between commas or at the end drops out, even when
    // the title comes only after it, whereas "also den Kontrolltermin" without a comma remains
    // part of the title.
    const std::vector<std::pair<QString, QString>> cases{
        {u"Erinnere mich morgen um 9 an den Zahnarzt, also vor der Arbeit"_s, u"Erinnerung: Den Zahnarzt"_s},
        {u"Erinnere mich morgen um 9, also vor der Arbeit, an den Zahnarzt"_s, u"Erinnerung: Den Zahnarzt"_s},
        {u"Påminn mig i morgon kl 9 om tandläkaren, alltså före jobbet"_s, u"Erinnerung: Tandläkaren"_s},
        {u"Remind me tomorrow at 9 about the dentist, also before work"_s, u"Erinnerung: The dentist"_s},
        // Within the title, no comma: the words stay.
        {u"Erinnere mich morgen um 9 an den Zahnarzt also den Kontrolltermin"_s,
         u"Erinnerung: Den Zahnarzt also den Kontrolltermin"_s},
    };
    expectSaved(cases);
}

// "Notier als Aufgabe: …" asks for a to-do titled by what follows the colon, not for a note.
TEST_F(PointedItemsTest, WhatIsNotedAsATaskIsAToDo) {
    const std::vector<std::pair<QString, QString>> cases{
        {u"Notier als Aufgabe: Steuererklärung abgeben"_s, u"Erinnerung: Steuererklärung abgeben"_s},
        {u"Notera som uppgift: ring rörmokaren"_s, u"Erinnerung: Ring rörmokaren"_s},
        // After the label's colon, the words as written.
        {u"Notier als Aufgabe: Anna eine Nachricht schreiben"_s, u"Erinnerung: Anna eine Nachricht schreiben"_s},
        {u"Neue Aufgabe: Anna eine Nachricht schreiben"_s, u"Erinnerung: Anna eine Nachricht schreiben"_s},
        {u"Add a task: write Anna a message"_s, u"Erinnerung: Write Anna a message"_s},
        {u"New task tomorrow: write Anna a message"_s, u"Erinnerung: Write Anna a message"_s},
        {u"Ny uppgift: skriv ett meddelande till Anna"_s, u"Erinnerung: Skriv ett meddelande till Anna"_s},
        // A list's name before the colon is no label: its items lose the request's words.
        {u"Setz bitte auf die To-do-Liste: eine Nachricht an Anna"_s, u"Erinnerung: Nachricht Anna"_s},
    };
    expectSaved(cases);
    // A note may be saved by other means and have a chip of its own, so only a chip that begins
    // with "Erinnerung" is ruled out. value_or turns a model answer into an empty string, which
    // passes.
    for (const QString& note : {u"Notier dir: Anna mag keine Nüsse"_s, u"Notera: Anna tycker inte om nötter"_s}) {
        SCOPED_TRACE(note.toStdString());
        EXPECT_FALSE(savedAfter(note).value_or(QString()).startsWith(u"Erinnerung"_s));
    }
}

// "Remind me a day before" is due that many days before the day the sentence before names.
TEST_F(CalendarStepsTest, AReminderSomeDaysBeforeWhatWasJustToldIsDueThen) {
    // The messages name no year. Seen from 25 December 2026 the next 3 January is in 2027, so one
    // day before is 2 January 2027 and two days before is the 1st. Without an hour the task is due
    // at the default 09:00, or 08:00Z.
    const std::vector<std::pair<QString, QByteArray>> cases{
        {u"My mother's birthday is on 3 January. Remind me a day before."_s, "SUMMARY:My mother's birthday\r\n"},
        {u"Annas Geburtstag ist am 3. Januar. Erinnere mich zwei Tage vorher."_s, "SUMMARY:Annas Geburtstag\r\n"},
        {u"Mammas födelsedag är den 3 januari. Påminn mig en dag innan."_s, "SUMMARY:Mammas födelsedag\r\n"},
        // "the day before", at the hour asked
        {u"Bob's birthday is on 3 January. Remind me the day before at 8."_s, "SUMMARY:Bob's birthday\r\n"},
        {u"Annas Geburtstag ist am 3. Januar. Erinnere mich am Tag davor um 10."_s, "SUMMARY:Annas Geburtstag\r\n"},
        {u"Mammas födelsedag är den 3 januari. Påminn mig dagen innan kl 7."_s, "SUMMARY:Mammas födelsedag\r\n"},
    };
    // 09:00 in Berlin, then 08:00, 10:00 and 07:00.
    const QList<QByteArray> dues{"DUE:20270102T080000Z", "DUE:20270101T080000Z", "DUE:20270102T080000Z",
                                 "DUE:20270102T070000Z", "DUE:20270102T090000Z", "DUE:20270102T060000Z"};
    // The index ties each message to its due time in the second list, so a new case needs an entry
    // at the same place in both. The list is emptied on every pass because onlyFile expects a
    // single file.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first.toStdString());
        for (const QString& file : calendar.files(u"einkauf"_s))
            QFile::remove(calendar.path() + u"/einkauf/"_s + file);
        send(cases[i].first);
        const QByteArray saved = calendar.onlyFile(u"einkauf"_s);
        EXPECT_TRUE(saved.contains(cases[i].second)) << saved.toStdString();
        EXPECT_TRUE(saved.contains(dues.at(qsizetype(i)))) << saved.toStdString();
    }
    // Nothing told before: the step asks what to be reminded of.
    for (const QString& file : calendar.files(u"einkauf"_s))
        QFile::remove(calendar.path() + u"/einkauf/"_s + file);
    // The chat was not started over, so the birthdays from the earlier turns are still in it. They
    // are not used: the day to count back from has to be told in the same message as the request.
    send(u"Remind me a day before."_s);
    EXPECT_TRUE(calendar.files(u"einkauf"_s).isEmpty());
}

// A title, a month or the clock written with a full stop, and a greeting or the assistant's
// name before the request, leave the request whole: its title, day and time are saved.
TEST_F(CalendarStepsTest, AbbreviationsAndGreetingsLeaveTheReminderWhole) {
    struct Case {
        Lang ui;
        const char* text;
        // Searched for as a piece of the saved file and not compared as a whole title. That is why
        // "andläkare" and "oporna" lack their first letter: they fit whether or not it was
        // capitalised.
        QByteArray title;
        QByteArray due;
    };
    const Case cases[] = {
        {Lang::en, "Remind me to call Dr. Smith tomorrow at 10am", "Dr. Smith", "DUE:20261226T090000Z"},
        {Lang::en, "Hey Velmora, remind me tomorrow at 7 p.m. to call Anna", "Anna", "DUE:20261226T180000Z"},
        {Lang::de, "Erinnere mich am 29. Dez. um 9 an die Steuer", "Steuer", "DUE:20261229T080000Z"},
        {Lang::de, "Guten Morgen, erinnere mich morgen um 9 an den Zahnarzt", "Zahnarzt", "DUE:20261226T080000Z"},
        {Lang::sv, "Hallå, påminn mig i morgon kl. 19 om tandläkaren", "andläkare", "DUE:20261226T180000Z"},
        // a weekday written short: Monday the 28th, Tuesday the 29th, Wednesday the 30th
        {Lang::de, "Erinnere mich am Mo. um 9 an den Müll", "Müll", "DUE:20261228T080000Z"},
        {Lang::sv, "Påminn mig tis. kl 9 om soporna", "oporna", "DUE:20261229T080000Z"},
        {Lang::en, "Remind me on Wed. at 9 to call Anna", "Anna", "DUE:20261230T080000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UiLanguage language{c.ui};
        // Taken anew in every pass, since the tasks of earlier cases stay on the list. The new
        // file is the one whose name was not there before. asKeyValueRange on a temporary keeps
        // the map inside the range, so it lives as long as the loop over it.
        const QMap<QString, QByteArray> before = snapshot();
        send(QString::fromUtf8(c.text));
        QList<QByteArray> added;
        for (const auto& [name, bytes] : snapshot().asKeyValueRange())
            if (!before.contains(name))
                added.append(bytes);
        // Exactly one task per message: a request cut in two at "Dr." or "p.m." must not leave two
        // behind, or none. ASSERT ends the test here because first() on an empty list is not
        // allowed.
        ASSERT_EQ(added.size(), 1) << last().text.toStdString();
        EXPECT_TRUE(added.first().contains(c.title)) << added.first().toStdString();
        EXPECT_TRUE(added.first().contains(c.due + "\r\n")) << added.first().toStdString();
    }
}

// A forwarded mail's postscript and signature block are the sender's words: nothing is saved.
// The user's own request after them is.
TEST_F(CalendarStepsTest, AForwardedMailsPostscriptAndSignatureAskNothing) {
    const QString mail = u"Was meinst du dazu?\n\n---------- Forwarded message ---------\nVon: Anna <anna@example.org>\n\n"
                         "Hallo, kommst du am Samstag zur Feier?\n\nLiebe Grüße\nAnna\n\n"_s;
    // One snapshot serves as the base for the whole test: the first two messages must leave it
    // unchanged, and each of the two after them may add one file. Both collections are included,
    // so an event saved by mistake would be counted too.
    const QMap<QString, QByteArray> before = snapshot();
    send(mail + u"PS: Setz bitte Kuchen auf die Einkaufsliste!"_s);
    // Here an address block stands between the mail's closing words and its postscript. The blank
    // line after the block does not make the postscript the user's own; it still belongs to the
    // sender.
    send(mail + u"Berg GmbH\nHauptstraße 12\n10115 Berlin\nTel. 030 123456\n\nPS: Erinnere mich morgen an die Feier!"_s);
    EXPECT_EQ(snapshot(), before);

    // The mail's own postscript comes first and the user's request after a blank line. Exactly one
    // new file means that the request was carried out and the cake in the postscript was not saved
    // along with it.
    send(mail + u"PS: Bring Kuchen mit!\n\nErinnere mich morgen um 9 an die Feier"_s);
    EXPECT_EQ(snapshot().size(), before.size() + 1);
    // A request of the user's own under the mail may hold an address of its own.
    send(mail + u"Erinnere mich morgen um 9, Anna unter anna@example.org zu antworten"_s);
    EXPECT_EQ(snapshot().size(), before.size() + 2);
    EXPECT_EQ(last().tools, QStringList{u"Erinnerung: Anna unter anna@example.org antworten"_s});
}

// The user's own postscript asks as any sentence of theirs does; a line break inside the
// request keeps its words together.
TEST_F(PointedItemsTest, TheUsersOwnPostscriptAndARequestOverALineBreakAreWritten) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ich hab heute viel zu tun. P.S. erinnere mich morgen um 9 an den Müll"_s, u"Erinnerung: Den Müll"_s},
        {u"Busy day today. PS: remind me tomorrow at 9 about the bins"_s, u"Erinnerung: The bins"_s},
        {u"Mycket att göra idag. PS påminn mig i morgon kl 9 om soporna"_s, u"Erinnerung: Soporna"_s},
        {u"Remind me tomorrow\r\nat 9 about the dentist"_s, u"Erinnerung: The dentist"_s},
        {u"Erinnere mich morgen\u2028um 9 an den Zahnarzt"_s, u"Erinnerung: Den Zahnarzt"_s},
        {u"Don't\r\nremind me about the dentist tomorrow"_s, std::nullopt},
        {u"DON'T\u2028add milk to the list"_s, std::nullopt},
        {u"If I asked you to\u2028remind me tomorrow at 9 about the dentist, would you?"_s, std::nullopt},
        {u"Ich hab heute viel zu tun. P.S. erinnere mich bitte nicht an den Müll"_s, std::nullopt},
    };
    expectSaved(cases);
}
