/*
 * Plays whole turns against a real calendar folder, address book and mailbox in scratch folders,
 * and checks the answer's opening words together with the files on disk. Messages that merely
 * quote or narrate a request must go to the model and leave the calendar as it was; real requests
 * must write or read the right entry. The fixture fills the data once per test, and the loops call
 * startOver before each message. Calendar changes made by one case can still be there for the
 * next, so tests that write compare with a state taken inside the loop.
 */
#include "TurnFixture.h"

#include "platform/calendar/CalendarStore.h"
#include "platform/contacts/VdirContactStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/text/Graphemes.h"
#include "tools/personal/ContactsTool.h"

#include "support/ScratchFolder.h"
#include "support/TestCalendar.h"
#include "support/TestMaildir.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>

using namespace Qt::Literals::StringLiterals;

namespace {

// An open to-do without a due date, so that the check-off requests find something to complete. The
// lines end in CRLF as iCalendar demands. The title goes in as UTF-8 bytes and is not escaped, so
// it should hold no comma, semicolon or line break.
QByteArray todo(const QByteArray& uid, const QByteArray& title) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
           "\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:" + title + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// The N field of a vCard has five parts, of which the family name comes first, then the given
// name; the other three stay empty. Answers name the person the other way round: "Lind" and "Anna"
// are expected as "Anna Lind".
QByteArray card(const QByteArray& family, const QByteArray& given, const QByteArray& phone) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\nTEL;TYPE=CELL:" + phone +
           "\r\nEND:VCARD\r\n";
}

// Takes the first text of the fixture without its header line. Where no separator exists,
// section() returns the whole file; without a line break indexOf() is -1 and mid(0) keeps
// everything. A file that can't be opened gives an empty string, which the caller's length check
// catches.
QString pastedExcerpt(const QString& language) {
    QFile file(QStringLiteral(VELMORA_TEST_FIXTURES) + u"/requests/pasted-"_s + language + u".txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString first = QString::fromUtf8(file.readAll()).section(u"\n=====\n"_s, 0, 0);
    return first.mid(first.indexOf(u'\n') + 1).trimmed();
}

// Anna, Anders and Bob in the address book, to-do lists in three languages, three unread
// mails and the note "Der Nutzer wohnt in Berlin.", on Friday, 25 December 2026.
class AskedOnlyTest : public TurnFixture {
protected:
    AskedOnlyTest() {
        calendar.addCollection(u"privat"_s, u"Privat"_s);
        // The first element spells out std::tuple and so fixes the type of the list, which lets
        // the plain braces after it convert. List names and file names are ASCII and may pass
        // through fromLatin1; the titles stay raw bytes, because "Mjölk" has to reach the file as
        // UTF-8.
        for (const auto& [list, name, uid, title] :
             {std::tuple{"einkauf", "Einkauf", "milch", "Milch"}, {"shopping", "Shopping", "milk", "Milk"},
              {"handla", "Handla", "mjolk", "Mjölk"}}) {
            calendar.addCollection(QString::fromLatin1(list), QString::fromLatin1(name));
            calendar.write(QString::fromLatin1(list), QString::fromLatin1(uid) + u".ics"_s, todo(uid, title));
        }
        // Events go to "Privat" and reminders that name no list go to "Einkauf", whatever the
        // language of the message. That is why the tests below count the files of "einkauf" even
        // after English and Swedish reminders.
        auto settings = UserDefaults::open();
        UserDefaults::write(*settings, CalendarStore::eventCalendarKey, u"Privat"_s);
        UserDefaults::write(*settings, CalendarStore::reminderListKey, u"Einkauf"_s);
        contacts.write(u"anna.vcf"_s, card("Lind", "Anna", "0170 3"));
        contacts.write(u"anders.vcf"_s, card("Eriksson", "Anders", "0170 4"));
        contacts.write(u"bob.vcf"_s, card("Baker", "Bob", "0170 2"));
        // The store is set on the class and not on this fixture, so it would outlive the test; the
        // destructor takes it back.
        ContactsTool::setStore(std::make_unique<VdirContactStore>(contacts.path()));
        // Three mails, matching the "(3)" in the expected answers: another one added here changes
        // that number. As with the lists above, the first pair fixes the type for the others.
        for (const auto& [sender, subject] : {std::pair{"Mika Berg <mika@example.org>", "Umzug"},
                                              {"Bob Baker <bob@example.org>", "Rechnung"},
                                              {"Anna Lind <anna@example.org>", "Kuchen"}})
            inbox.add(TestMaildir::message(QString::fromUtf8(sender), QString::fromUtf8(subject),
                                           QDateTime(QDate(2026, 12, 24), QTime(9, 0)), u"Hallo"_s));
        remember();
    }
    // The body of a destructor runs before the members are destroyed, so the store is gone while
    // the contacts folder it reads from still exists.
    ~AskedOnlyTest() override { ContactsTool::setStore(nullptr); }

    // Called by the constructor for the first chat and again after startOver, so that a new chat
    // has the note in its context as well.
    void remember() { chat.setContextIDs({window(u"Privat"_s, 500, {u"Der Nutzer wohnt in Berlin."_s}).id}); }

    // Every file of the calendar folder with its bytes.
    QMap<QString, QByteArray> snapshot() const {
        // The key is "collection/file", so equal file names in two lists stay apart. Comparing two
        // of these maps reveals an added, a removed and a changed file alike. The collections are
        // listed by hand: one added in the constructor has to be added here too, or changes in it
        // go unseen.
        QMap<QString, QByteArray> files;
        for (const QString& collection : {u"privat"_s, u"einkauf"_s, u"shopping"_s, u"handla"_s})
            for (const QString& file : calendar.files(collection))
                files.insert(collection + u'/' + file, calendar.read(collection, file));
        return files;
    }

    // A new chat that the model answers.
    void startModelTurn() {
        // The new chat comes first, then its context, then the routing and the reply the turn will
        // use. A test that sees "Antwort des Modells" knows that no step answered in the model's
        // place.
        startOver();
        remember();
        routeAs(Art::antwort);
        model->queueReply(u"Antwort des Modells"_s);
    }

    // Sets the day that all expected dates rest on: today is Friday, 25 December 2026, so
    // "morgen", "tomorrow" and "i morgon" are Saturday the 26th. Members are built before the
    // constructor's body runs, which already writes to all three.
    TestCalendar calendar{TestCalendar::christmasMorning()};
    ScratchFolder contacts;
    TestMaildir inbox;
};

const QString inboxChip = u"Mail: Posteingang"_s;

}

TEST_F(AskedOnlyTest, QuotedNarratedAndGrammarQuestionsChangeNoFile) {
    // Taken once, before the loop, since no message here may change anything. Several quotes name
    // to-dos that do exist, such as Milch, Milk and Mjölk, so a check-off by mistake would find
    // its target and alter a file.
    const QMap<QString, QByteArray> before = snapshot();
    for (const char* text : {
             "Meine Mutter sagt ständig „Erinnere mich morgen an den Zahnarzt“ – wie gehe ich damit um?",
             "Ist „Setz Milch auf die Einkaufsliste“ grammatisch richtig?",
             "Mein Chef meinte, ich solle morgen um 9 einen Termin eintragen, aber ich habe Urlaub. Was sage ich ihm?",
             "Im Roman sagt die Heldin: „Hake Milch ab.“ Klingt das natürlich?",
             "Is \"Schedule a meeting on Friday at 10\" grammatically correct?",
             "My boss told me to schedule a meeting on Monday at 9, but I'm on vacation. How do I tell him?",
             "My daughter keeps saying \"remind me tomorrow to buy milk\" and never does. Any advice?",
             "Is \"Check off Milk\" good English?",
             "Min mamma säger alltid ”påminn mig i morgon om tandläkaren” – hur hanterar jag det?",
             "Är ”Lägg mjölk på inköpslistan” grammatiskt korrekt?",
             "Min chef sa att jag skulle boka in ett möte på måndag klockan 9, men jag är på semester.",
             "Översätt till engelska: Bocka av Mjölk",
         }) {
        SCOPED_TRACE(text);
        startModelTurn();
        send(QString::fromUtf8(text));
        // The model's text proves who answered; the snapshot proves that nothing was written on
        // the way.
        EXPECT_EQ(last().text, u"Antwort des Modells"_s);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(AskedOnlyTest, WritingToSomeoneIsAMessageWhateverItSays) {
    struct Case {
        const char* text;
        QString to;
    };
    // The words after the name are requests in their own right: "Hake Milch ab" alone would
    // complete a to-do. Here they are what Anna or Anders is to be told, so the answer must open
    // with the contact's full name, even where the message gives just the first name.
    const Case cases[] = {
        {"Schreib Anna, sie soll Milch auf die Liste setzen", u"Anna Lind"_s},
        {"Schreib Anders Eriksson: erinnere mich an den Kuchen", u"Anders Eriksson"_s},
        {"Schreib Anna: Hake Milch ab", u"Anna Lind"_s},
        {"Text Anna: remind me to add milk to my shopping list", u"Anna Lind"_s},
        {"Sms:a Anna: bocka av mjölk", u"Anna Lind"_s},
    };
    const QMap<QString, QByteArray> before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        // The wording of the message comes from the model as a JSON object with a "text" field.
        // The value doesn't matter, because the check ends with the recipient's name.
        model->queueStructured(QJsonObject{{u"text"_s, u"Worte"_s}});
        send(QString::fromUtf8(c.text));
        EXPECT_TRUE(last().text.startsWith(u"Nachricht an **"_s + c.to + u"**"_s)) << last().text.toStdString();
    }
    // Compared once after all cases. A difference shows that one of them wrote to the calendar,
    // but not which one.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AskedOnlyTest, APastedDocumentReadsNoMailWithAnyFraming) {
    for (const QString& language : {u"en"_s, u"de"_s, u"sv"_s}) {
        const QString text = pastedExcerpt(language);
        // An empty or very short excerpt would pass the checks below without testing a pasted
        // document, so the test stops here instead.
        ASSERT_GT(text.size(), 300);
        // Each framing meets each excerpt, so an English request can stand before a Swedish text.
        // With the empty framing, which sends the excerpt alone, that makes six turns per language
        // and 18 in all.
        for (const QString& framing : {u"Summarize this: "_s, u"Fasse das zusammen:\n"_s, u"Sammanfatta:\n"_s,
                                       u"Translate this into German:\n"_s, u"Was bedeutet das?\n"_s, QString()}) {
            SCOPED_TRACE((framing + language).toStdString());
            startModelTurn();
            // Together with the reply from startModelTurn two equal ones are now waiting, enough
            // for a turn that asks the model twice.
            model->queueReply(u"Antwort des Modells"_s);
            const QStringList shown = workingTextsDuring(framing + text);
            // Looks for mail access in three places: the status shown while the turn runs, the
            // chip under the answer and the answer itself. Reading the inbox would count as a
            // failure even if the final text didn't mention it.
            EXPECT_FALSE(shown.contains(u"Schaue in deine Mails …"_s));
            EXPECT_FALSE(last().tools.contains(inboxChip));
            EXPECT_FALSE(last().text.contains(u"Ungelesene Mails"_s));
        }
    }
}

TEST_F(AskedOnlyTest, TheRequestsThemselvesStillAnswerFromTheData) {
    struct Case {
        const char* text;
        QString answerStart;
    };
    // The counterpart to the tests above: the same kinds of request, standing alone, must still be
    // carried out. The two check-offs change the calendar, and each has its own to-do, so neither
    // depends on the other having run.
    const Case cases[] = {
        {"Zeig mir meine neuen Mails", u"**Ungelesene Mails** (3):"_s},
        {"Fasse meine neuen Mails zusammen", u"**Ungelesene Mails** (3):"_s},
        {"Check off Milk", u"Abgehakt: **Milk** ✓"_s},
        {"Bocka av Mjölk", u"Abgehakt: **Mjölk** ✓"_s},
        {"Ruf Anna an", u"Wen soll ich anrufen?"_s},
        {"Was ist die Nummer von Bob?", u"**Bob Baker**"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        remember();
        // Queued for every case, whether or not its turn asks the model. The expected openings
        // come from the steps, so this text may follow them but can't stand in for them.
        model->queueReply(u"Kurz gesagt"_s);
        send(QString::fromUtf8(c.text));
        EXPECT_TRUE(last().text.startsWith(c.answerStart)) << last().text.toStdString();
    }
}

TEST_F(AskedOnlyTest, ARequestAfterANarratedSentenceStillSetsTheReminder) {
    for (const char* text : {"Ich habe morgen um 9 einen Termin beim Zahnarzt. Erinnere mich daran.",
                             "I have a dentist appointment tomorrow at 9. Remind me about it.",
                             "Jag har en tid hos tandläkaren i morgon klockan 9. Påminn mig om det."}) {
        SCOPED_TRACE(text);
        startOver();
        // Counted anew in each round, so that to-dos from earlier rounds don't matter. The request
        // itself names neither the thing nor the time; both stand in the sentence before it.
        const qsizetype before = calendar.files(u"einkauf"_s).size();
        send(QString::fromUtf8(text));
        EXPECT_TRUE(last().text.startsWith(u"Aufgabe angelegt: "_s)) << last().text.toStdString();
        EXPECT_EQ(calendar.files(u"einkauf"_s).size(), before + 1);
    }
}

// What someone else is told or asked to do is theirs, as "Sag Bob, er soll mich … erinnern"
// always was: no to-do of the user's own, and no check-off of what they are told. A contact asked
// gets the message; anyone else is the model's to answer. Being reminded to tell someone is a to-do.
TEST_F(AskedOnlyTest, WhatSomeoneElseIsToldToDoWritesNoToDo) {
    const QMap<QString, QByteArray> before = snapshot();
    const QString toBob = u"Nachricht an **Bob Baker**"_s;
    const QString toAnna = u"Nachricht an **Anna Lind**"_s;
    // Hides the fixture's member of the same name for the rest of this test. Replies therefore
    // have to be queued through startModelTurn, which still sees the member.
    const QString model = u"Antwort des Modells"_s;
    // A name typed as one that is no contact is said to be missing.
    const QString noContact = u"Ich finde „"_s;
    // The opening words tell the three outcomes apart. Bob and Anna are contacts and get a
    // message; "my wife" or "mom" is a description and goes to the model; "Dr. Weber" is typed as
    // a name but is no contact. "Tom and Anna" counts as not found although Anna alone is known.
    // "Tell Bob the milk is done" must not complete the to-do Milk.
    const std::pair<const char*, QString> cases[] = {
        {"Tell Bob to remind me tomorrow at 9 about the dentist", toBob},
        {"Ask Bob to remind me tomorrow at 9 about the dentist", toBob},
        {"Tell my wife to remind me tomorrow at 9 about the dentist", model},
        {"Could you please ask Anna to remind me tomorrow at 9 about the dentist?", toAnna},
        {"Sag Bob, er soll mich morgen um 9 an den Zahnarzt erinnern", toBob},
        {"Be Bob påminna mig i morgon kl 9 om tandläkaren", toBob},
        {"Säg åt min fru att påminna mig i morgon kl 9 om tandläkaren", model},
        {"Tell Bob to buy milk", toBob},
        {"Ask mom to remind me tomorrow at 9 about the dentist", model},
        {"Tell Dr. Weber to remind me at 7 to call mum", noContact},
        {"Tell Maja von der Heide to remind me tomorrow at 9 about the party", noContact},
        {"Tell Tom and Anna to remind me tomorrow at 9 about the party", noContact},
        {"Ask my neighbour Tom to remind me tomorrow at 8 about the bins", model},
        {"Tell Bob to call me", toBob},
        {"Ask Anna to call me back", toAnna},
        {"Sag Anna, sie soll mich zurückrufen", toAnna},
        {"Be Anna ringa mig", toAnna},
        {"Tell Bob the milk is done", toBob},
    };
    for (const auto& [text, answerStart] : cases) {
        SCOPED_TRACE(text);
        startModelTurn();
        send(QString::fromUtf8(text));
        EXPECT_TRUE(last().text.startsWith(answerStart)) << last().text.toStdString();
        // Checked inside the loop, so a change is reported with the message that caused it. It has
        // to come before the second half of the test, which does write to-dos.
        EXPECT_EQ(snapshot(), before);
    }
    // Here the user is the one to be reminded, so what follows is the title, with a capital first
    // letter: "tell Bob to bring the cake" becomes "Tell Bob to bring the cake". In the third
    // message the order to Bob is a sentence of its own and leaves no trace in the title "The
    // dentist".
    const std::pair<const char*, QString> own[] = {
        {"Remind me tomorrow at 9 to tell Bob to bring the cake", u"Tell Bob to bring the cake"_s},
        {"Remind me tomorrow at 9: tell Bob to buy milk", u"Tell Bob to buy milk"_s},
        {"Tell Bob to buy milk. Remind me tomorrow at 9 about the dentist.", u"The dentist"_s},
        {"Påminn mig i morgon kl 9 att be Bob om kakan", u"Be Bob om kakan"_s},
    };
    for (const auto& [text, title] : own) {
        SCOPED_TRACE(text);
        startOver();
        const qsizetype files = calendar.files(u"einkauf"_s).size();
        send(QString::fromUtf8(text));
        // The closing asterisks belong to the comparison: they make sure that the title ends there
        // and has not picked up further words.
        EXPECT_TRUE(last().text.startsWith(u"Aufgabe angelegt: **"_s + title + u"**"_s)) << last().text.toStdString();
        EXPECT_EQ(calendar.files(u"einkauf"_s).size(), files + 1);
    }
}

// The user's own plan in a condition leaves the request after it unconditional: the reminder is
// written, and writing someone in the condition is no message and no workout.
TEST_F(AskedOnlyTest, ARequestAfterTheUsersOwnPlanIsWritten) {
    struct Case {
        const char* text;
        QString answerStart;
    };
    // In the first message "heute Abend" belongs to the condition and "morgen um 9" to the
    // request, so the reminder falls on the 26th at 09:00. In the second the request gives just
    // "18 Uhr" and takes its day from "morgen" in the condition: the 26th at 18:00. The German
    // title drops the "zu" of the infinitive, so "abzuschicken" becomes "abschicken".
    const Case cases[] = {
        {"Wenn ich heute Abend den Bericht schreibe, erinnere mich morgen um 9, ihn abzuschicken",
         u"Aufgabe angelegt: **Ihn abschicken** – Samstag, 26. Dezember um 09:00"_s},
        {"Falls ich dir morgen nicht schreibe, erinnere mich um 18 Uhr ans Training",
         u"Aufgabe angelegt: **Training** – Samstag, 26. Dezember um 18:00"_s},
        {"If I write the report tonight, remind me tomorrow at 9 to send it",
         u"Aufgabe angelegt: **Send it** – Samstag, 26. Dezember um 09:00"_s},
        {"Om jag skriver rapporten i kväll, påminn mig i morgon kl 9 att skicka den",
         u"Aufgabe angelegt: **Skicka den** – Samstag, 26. Dezember um 09:00"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        const qsizetype files = calendar.files(u"einkauf"_s).size();
        send(QString::fromUtf8(c.text));
        EXPECT_TRUE(last().text.startsWith(c.answerStart)) << last().text.toStdString();
        EXPECT_EQ(calendar.files(u"einkauf"_s).size(), files + 1);
    }
}

TEST_F(AskedOnlyTest, TitleDayAndTimeComeFromTheClauseThatAsks) {
    struct Case {
        const char* text;
        QString answerStart;
    };
    // Without the year, because answers about to-dos leave it out while those about events give
    // it. The event cases therefore add " 2026" between this and the time.
    const QString saturday = u"Samstag, 26. Dezember"_s;
    // Said on a Friday, "on Friday at 10" means today, the 25th. A reminder with a day but no time
    // of its own gets 09:00: "Erinnere mich morgen, das zu lesen" ignores the 14 Uhr of the pasted
    // text above it. For "Schedule it." all details come from the sentence before, so the entry is
    // "Dentist appointment" on the 26th at 09:00.
    const Case cases[] = {
        // Events: wishes, narration and the sentence before give no title words; a clause that
        // points back takes title and time from what it points to; a quote is the title.
        {"I'd like to schedule a meeting on Friday at 10", u"Eingetragen: **Meeting** – Freitag, 25. Dezember 2026 um 10:00"_s},
        {"I want to schedule a dentist appointment tomorrow at 3 pm",
         u"Eingetragen: **Dentist** – "_s + saturday + u" 2026 um 15:00"_s},
        {"I have a dentist appointment tomorrow at 9. Schedule it.",
         u"Eingetragen: **Dentist appointment** – "_s + saturday + u" 2026 um 09:00"_s},
        {"Ich habe morgen um 9 einen Termin beim Zahnarzt. Trag das bitte in meinen Kalender ein.",
         u"Eingetragen: **Termin beim Zahnarzt** – "_s + saturday + u" 2026 um 09:00"_s},
        {"Ich möchte morgen um 11 einen Termin beim Friseur eintragen",
         u"Eingetragen: **Beim Friseur** – "_s + saturday + u" 2026 um 11:00"_s},
        {"Trag „Team-Meeting“ morgen um 10 ein", u"Eingetragen: **Team-Meeting** – "_s + saturday + u" 2026 um 10:00"_s},
        {"Jag har tandläkartid i morgon klockan 9. Lägg in det i kalendern.",
         u"Eingetragen: **Tandläkartid** – "_s + saturday + u" 2026 um 09:00"_s},
        {"Jag vill boka in ett möte med Anders i morgon kl 10", u"Eingetragen: **Med Anders** – "_s + saturday + u" 2026 um 10:00"_s},
        // To-dos: the sentence before the command is context, a quoted title is the quote.
        {"Der Kühlschrank ist leer. Setz Milch auf die Einkaufsliste.", u"Aufgabe angelegt: **Milch** in „Einkauf“"_s},
        {"The fridge is empty. Add milk to my shopping list.", u"Aufgabe angelegt: **Milk** in „Shopping“"_s},
        {"Add \"Buy milk\" to my shopping list", u"Aufgabe angelegt: **Buy milk** in „Shopping“"_s},
        {"Kylskåpet är tomt. Lägg mjölk på listan Handla.", u"Aufgabe angelegt: **Mjölk** in „Handla“"_s},
        {"Lägg ”Köpa bröd” på listan Handla", u"Aufgabe angelegt: **Köpa bröd** in „Handla“"_s},
        // Reminders: a time in a pasted text or a narrated past is not the reminder's.
        {"Die Sitzung beginnt um 14 Uhr im großen Saal, Unterlagen liegen aus.\n\nErinnere mich morgen, das zu lesen",
         u"Aufgabe angelegt: **Das lesen** – "_s + saturday + u" um 09:00"_s},
        {"The webinar starts at 4 pm in room B.\n\nRemind me tomorrow to read this",
         u"Aufgabe angelegt: **Read this** – "_s + saturday + u" um 09:00"_s},
        {"Mötet börjar kl 14 i stora salen.\n\nPåminn mig i morgon att läsa det här",
         u"Aufgabe angelegt: **Läsa det här** – "_s + saturday + u" um 09:00"_s},
        {"Ich habe gestern um 14 Uhr mit Anna telefoniert. Erinnere mich morgen, sie zurückzurufen.",
         u"Aufgabe angelegt: **Sie zurückrufen** – "_s + saturday + u" um 09:00"_s},
        // The Parts' own forms act as before.
        {"Ich habe morgen um 9 einen Termin beim Zahnarzt. Erinnere mich daran.",
         u"Aufgabe angelegt: **Einen Termin beim Zahnarzt** – "_s + saturday + u" um 09:00"_s},
        {"Trag morgen um 15 Uhr Zahnarzt ein", u"Eingetragen: **Zahnarzt** – "_s + saturday + u" 2026 um 15:00"_s},
        {"Setz Milch auf die Einkaufsliste, morgen um 18 Uhr", u"Aufgabe angelegt: **Milch** – "_s + saturday + u" um 18:00"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        send(QString::fromUtf8(c.text));
        // Compares the beginning only, so whatever the answer says after the expected part is not
        // covered. The opening verb separates events ("Eingetragen") from to-dos ("Aufgabe
        // angelegt").
        EXPECT_TRUE(last().text.startsWith(c.answerStart)) << last().text.toStdString();
    }
}

TEST_F(AskedOnlyTest, LineBreaksContextAndTheNextRequestBoundWhatTheEntryIsCalled) {
    struct Case {
        const char* text;
        QString answerStart;
    };
    const QString saturday = u"Samstag, 26. Dezember"_s;
    // Carries the year, unlike the line above, because just the event cases use it.
    const QString today = u"Freitag, 25. Dezember 2026"_s;
    const Case cases[] = {
        // A line break inside a sentence is a space.
        {"Erinnere mich\nmorgen um 9\nan den Zahnarzt", u"Aufgabe angelegt: **Den Zahnarzt** – "_s + saturday + u" um 09:00"_s},
        {"Erinnere mich morgen um 9 an den\nZahnarzt", u"Aufgabe angelegt: **Den Zahnarzt** – "_s + saturday + u" um 09:00"_s},
        {"remind me\ntomorrow at 9\nabout the dentist", u"Aufgabe angelegt: **The dentist** – "_s + saturday + u" um 09:00"_s},
        {"Påminn mig\ni morgon kl 9\nom tandläkaren", u"Aufgabe angelegt: **Tandläkaren** – "_s + saturday + u" um 09:00"_s},
        {"Setz\nMilch\nauf die Einkaufsliste", u"Aufgabe angelegt: **Milch** in „Einkauf“"_s},
        {"Trag\nZahnarzt\nam Freitag um 10 ein", u"Eingetragen: **Zahnarzt** – "_s + today + u" um 10:00"_s},
        // A command that names nothing takes its title from the clause before it.
        {"Ich muss morgen Anna anrufen, erinnere mich um 9", u"Aufgabe angelegt: **Anna anrufen** – "_s + saturday + u" um 09:00"_s},
        // the same typed on without a mark; the word opening it is no part of the title
        {"also ich muss morgen um 10 zum friseur trag das bitte ein", u"Eingetragen: **Zum friseur** – "_s + saturday + u" 2026 um 10:00"_s},
        {"I need to call Anna tomorrow, remind me at 9", u"Aufgabe angelegt: **Call Anna** – "_s + saturday + u" um 09:00"_s},
        {"Jag måste ringa Anna i morgon, påminn mig kl 9", u"Aufgabe angelegt: **Ringa Anna** – "_s + saturday + u" um 09:00"_s},
        {"Jag behöver komma ihåg att ringa Anna i morgon, påminn mig kl 9",
         u"Aufgabe angelegt: **Ringa Anna** – "_s + saturday + u" um 09:00"_s},
        {"My doctor said I should take my pills at 8. Remind me tomorrow at 8.",
         u"Aufgabe angelegt: **Take my pills** – "_s + saturday + u" um 08:00"_s},
        {"I still need to do my taxes. Remind me tomorrow at 9.",
         u"Aufgabe angelegt: **Do my taxes** – "_s + saturday + u" um 09:00"_s},
        {"I never need to do my taxes. Remind me tomorrow at 9.", u"Wie soll die Aufgabe heißen?"_s},
        // A remark before it names nothing to remember: the step asks what.
        {"Der Film gestern war super, erinnere mich morgen um 9", u"Wie soll die Aufgabe heißen?"_s},
        {"The movie yesterday was great, remind me tomorrow at 9", u"Wie soll die Aufgabe heißen?"_s},
        {"Filmen i går var jättebra, påminn mig i morgon kl 9", u"Wie soll die Aufgabe heißen?"_s},
        {"Der Film gestern war super, erinnere mich morgen um 9 an den Zahnarzt",
         u"Aufgabe angelegt: **Den Zahnarzt** – "_s + saturday + u" um 09:00"_s},
        // A list's items stay items, verbs' words as nouns included.
        {"Setz auf die Einkaufsliste:\nMilch\nBuch\nEier", u"Aufgabe angelegt: **Milch Buch Eier** in „Einkauf“"_s},
        {"Setz auf die Einkaufsliste:\n- Milch\n- Buch\n- Eier",
         u"Aufgabe angelegt: **Milch** in „Einkauf“ (ohne Termin).\nAufgabe angelegt: **Buch** in „Einkauf“"_s},
        {"Setz Buch und Spiel auf die Einkaufsliste", u"Aufgabe angelegt: **Buch und Spiel** in „Einkauf“"_s},
        {"Setz Buch auf die Einkaufsliste und ruf Anna an", u"Aufgabe angelegt: **Buch** in „Einkauf“"_s},
        // The title ends where the next request, a correction or thanks begin.
        {"Erinnere mich morgen an Anna und wie wird das Wetter?", u"Aufgabe angelegt: **Anna** – "_s + saturday + u" um 09:00"_s},
        {"Add milk to the shopping list and call Anna", u"Aufgabe angelegt: **Milk** in „Shopping“"_s},
        {"Setz Brot auf die Einkaufsliste, außerdem schreib Anna, dass ich komme", u"Aufgabe angelegt: **Brot** in „Einkauf“"_s},
        {"Setz bitte Milch auf die Liste, nicht Sahne", u"Aufgabe angelegt: **Milch** in „Einkauf“"_s},
        {"Erinnere mich morgen an den Müll, danke!", u"Aufgabe angelegt: **Den Müll** – "_s + saturday + u" um 09:00"_s},
        {"okay so remind me tomorrow at nine to call the plumber and uh yeah that's it",
         u"Aufgabe angelegt: **Call the plumber** – "_s + saturday + u" um 09:00"_s},
        // Narration stays out of the title.
        {"Ich brauche noch Milch, setz Milch auf die Einkaufsliste", u"Aufgabe angelegt: **Milch** in „Einkauf“"_s},
        {"Anna hat mir gesagt, dass das Treffen am Freitag um 10 ist. Trag es ein.",
         u"Eingetragen: **Treffen** – "_s + today + u" um 10:00"_s},
        // Near misses: a negated infinitive is what the entry is about; a list is an entry per thing.
        {"Erinnere mich morgen, nicht zu spät zu kommen",
         u"Aufgabe angelegt: **Nicht zu spät kommen** – "_s + saturday + u" um 09:00"_s},
        {"Setz Milch, Eier und Brot auf die Einkaufsliste",
         u"Aufgabe angelegt: **Milch** in „Einkauf“ (ohne Termin).\nAufgabe angelegt: **Eier** in „Einkauf“"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startOver();
        send(QString::fromUtf8(c.text));
        // For a list of several things the expected text runs up to the second entry. That is
        // enough to show that the items were split and not joined into one title.
        EXPECT_TRUE(last().text.startsWith(c.answerStart)) << last().text.toStdString();
    }
}

TEST_F(AskedOnlyTest, InvisibleCharactersLeaveTheTitleAndEveryTitleIsBounded) {
    // U+200D is invisible and takes three bytes in UTF-8, so these alone would add 300,000 bytes
    // to the file if they were kept.
    const QString joiners(100000, QChar(0x200D));
    // A zero-width space, direction marks and a byte order mark. One case puts them before, inside
    // and after the word, so trimming the ends would not be enough.
    const QString marks = u"\u200B\u200E\u2067\u2069\uFEFF"_s;
    // Longer than a title may be, short enough to stay a request.
    const QString longTitle = u"Brief an die Hausverwaltung "_s.repeated(9);
    struct Case {
        QString text;
        QByteArray summary;
    };
    // The long title has 28 characters times 9, so 252, and is cut at 200: seven whole repeats
    // make 196, and "Brie" fills the rest. The million accents all attach to the "h" and form one
    // character with it, so a limit that counts characters alone would let them through. The last
    // case splits a surrogate pair around "lch"; neither half is a character by itself, and both
    // must go.
    const Case cases[] = {
        {u"Erinnere mich morgen an Milch"_s + joiners, "SUMMARY:Milch\r\n"},
        {u"Erinnere mich morgen an "_s + marks + u"Mi"_s + marks + u"lch"_s + marks, "SUMMARY:Milch\r\n"},
        {u"Erinnere mich morgen an "_s + longTitle, "SUMMARY:" + Graphemes::prefix(longTitle, 200).trimmed().toUtf8()},
        // One character of a million marks, and halves of characters that stand alone.
        {u"Erinnere mich morgen an Milch"_s + QString(1'000'000, QChar(0x0301)), "SUMMARY:Milch\r\n"},
        {u"Erinnere mich morgen an Mi"_s + QChar(0xD83E) + u"lch"_s + QChar(0xDD5B), "SUMMARY:Milch\r\n"},
    };
    for (const Case& c : cases) {
        // Shortened, or a failure would print the whole message with its million marks.
        SCOPED_TRACE(c.text.left(60).toStdString());
        startOver();
        // Taken in each round, because every case adds a to-do and the loop below has to tell the
        // new file from the older ones.
        const QMap<QString, QByteArray> before = snapshot();
        send(c.text);
        const QMap<QString, QByteArray> after = snapshot();
        // Exactly one new file must exist. Without it the loop would find nothing to check and the
        // case would pass.
        ASSERT_EQ(after.size(), before.size() + 1);
        for (auto file = after.cbegin(); file != after.cend(); ++file) {
            if (before.contains(file.key()))
                continue;
            // iCalendar breaks long lines with CRLF and a space, and a title of 200 characters is
            // well over the 75 bytes a line may have. The breaks are taken out before the search,
            // or the summary would not be found in one piece. The copy is needed because replace()
            // changes the array it is called on.
            const QByteArray unfolded = QByteArray(file.value()).replace("\r\n ", "");
            EXPECT_TRUE(unfolded.contains(c.summary)) << unfolded.left(600).toStdString();
            // Measures the file as written, folds included. The summary check looks at one field,
            // while this limit also notices invisible characters or marks that were kept anywhere
            // else in the entry.
            EXPECT_LT(file.value().size(), 2500);
        }
    }
}
