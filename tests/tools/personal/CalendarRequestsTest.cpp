#include "tools/personal/CalendarRequests.h"

#include "support/JudgedCases.h"
#include "support/MappedCases.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The calendar step that takes the message: the first test that says yes, in the chain's order.
std::optional<QString> takenBy(const QString& text) {
    if (CalendarRequests::isCompleteRequest(text))
        return u"complete"_s;
    if (CalendarRequests::isTaskListQuestion(text))
        return u"task list"_s;
    if (CalendarRequests::isEventRequest(text))
        return u"event"_s;
    if (CalendarRequests::isReminderRequest(text))
        return u"reminder"_s;
    if (CalendarRequests::isAgendaQuestion(text))
        return u"agenda"_s;
    return std::nullopt;
}

}

TEST(CalendarRequests, EachMessageGoesToOneStepInTheChainsOrder) {
    expectMapped<QString>(takenBy, {
        {"Was steht heute an?", u"agenda"_s},
        {"Was steht morgen an?", u"agenda"_s},
        {"Was habe ich am Freitag vor?", u"agenda"_s},
        {"Was habe ich nächste Woche vor?", u"agenda"_s},
        {"Ist der Kalender heute voll?", u"agenda"_s},
        {"What do I have tomorrow?", u"agenda"_s},
        {"Vad har jag i kalendern idag?", u"agenda"_s},
        {"Vad har jag i kalendern i morgon?", u"agenda"_s},
        {"Ich möchte wissen, was morgen ansteht", u"agenda"_s},
        {"Sag mir, was ich heute vorhabe", u"agenda"_s},
        {"I'd like to know what I have on tomorrow", u"agenda"_s},
        {"Jag vill veta vad jag har för mig i morgon", u"agenda"_s},
        // being reminded of one's plans asks for them; of anything else on a day, for a reminder
        {"Kannst du mich daran erinnern, was ich morgen vorhabe?", u"agenda"_s},
        {"Erinnere mich bitte daran, welche Termine ich am Freitag habe", u"agenda"_s},
        {"Can you remind me what I have planned tomorrow?", u"agenda"_s},
        {"Remind me what's on my schedule for Friday", u"agenda"_s},
        {"Kan du påminna mig om vad jag har för mig i morgon?", u"agenda"_s},
        {"Påminn mig om vilka möten jag har på fredag", u"agenda"_s},
        {"Erinnere mich morgen daran, was ich Anna sagen wollte", u"reminder"_s},
        {"Remind me tomorrow at 9 what to buy for Anna", u"reminder"_s},
        {"Påminn mig i morgon om vad jag lovade Anna", u"reminder"_s},
        {"Ich möchte wissen, was in der Politik ansteht", std::nullopt},
        {"Ich möchte wissen, was morgen im Fernsehen kommt", std::nullopt},
        {"Was steht auf meiner Liste an?", u"task list"_s},
        {"Was steht auf meiner Einkaufsliste?", u"task list"_s},
        // a Swedish list named with its owner, and the schedule beside it
        {"Vad står på min att göra-lista?", u"task list"_s},
        {"Vad står på min inköpslista?", u"task list"_s},
        {"Vad står på schemat i dag?", u"agenda"_s},
        {"und meine Aufgaben?", u"task list"_s},
        {"What about my tasks", u"task list"_s},
        {"hur är det med uppgifterna", u"task list"_s},
        {"Welche Aufgaben habe ich noch?", u"task list"_s},
        {"Zeig mir meine Erinnerungen", u"task list"_s},
        {"Was ist heute fällig?", u"task list"_s},
        {"What's on my shopping list?", u"task list"_s},
        {"Neuer Termin: Zahnarzt morgen um 10", u"event"_s},
        {"Trag mir morgen Yoga ein", u"event"_s},
        {"Trag morgen um 15 Uhr Zahnarzt ein", u"event"_s},
        {"Kalender: neuer Termin morgen", u"event"_s},
        {"Lägg in tandläkare i kalendern i morgon", u"event"_s},
        {"put dentist in calendar friday 10am", u"event"_s},
        {"Put the dentist on Friday at 10", u"event"_s},
        {"Add a note on Monday's meeting", std::nullopt},
        {"Put the kettle on", std::nullopt},
        {"Was steht heute an? Trag mir auch Yoga um 18 Uhr ein", u"event"_s},
        {"What do I have today? Add yoga at 6 pm to my calendar", u"event"_s},
        {"Vad har jag i kalendern idag? Boka in yoga kl 18", u"event"_s},
        {"Erinnere mich morgen an den Termin beim Zahnarzt", u"reminder"_s},
        {"Erinnere mich Freitag an die Steuer", u"reminder"_s},
        {"Neue Aufgabe: Müll rausbringen", u"reminder"_s},
        {"Setz Milch auf die Einkaufsliste", u"reminder"_s},
        {"add milk to my shopping list", u"reminder"_s},
        {"Aufgabe Steuer ist erledigt", u"complete"_s},
        {"Die neue Aufgabe Steuer ist erledigt", u"complete"_s},
        {"Hake Milch ab", u"complete"_s},
        {"Ist Milch kaufen erledigt?", std::nullopt},
        {"Wie wird das Wetter?", std::nullopt},
        // Slashes: dates in calendar messages, fractions elsewhere.
        {"Vad händer 19/9?", u"agenda"_s},
        {"Lägg in tandläkare 19/9 kl 10", u"event"_s},
        {"Nimm 3/4 Liter Milch und 200 g Mehl", std::nullopt},
        {"2/3 der Leute kommen morgen nicht", std::nullopt},
    });
}

TEST(CalendarRequests, TaskRequestsNeedATaskWordAndAVerbOrAList) {
    const JudgedCase cases[] = {
        {"Neue Aufgabe: Müll rausbringen", true},
        {"Setz Milch auf die Einkaufsliste", true},
        {"Schreib Milch auf meine Liste", true},
        {"Schreib Anna, was auf meiner Liste steht", false},
        {"lägg mjölk på inköpslistan", true},
        {"Skriv upp mjölk på listan", true},
        {"Skriv ett mejl till Anna om inköpslistan", false},
        {"Die neue Aufgabe Steuer ist erledigt", false},
        {"Welche Aufgaben habe ich?", false},
        {"Erinnere mich an die Steuer", false},
    };
    expectJudged(CalendarRequests::isTaskRequest, cases);
}

// Requests to call or write to someone that mention a task, and calendar commands whose
// task is a call or a message, in the three languages.
TEST(CalendarRequests, ACalendarCommandLeadsOrNamesTheCallAsItsTask) {
    const JudgedCase cases[] = {
        // The command form comes first.
        {"Check off Call the dentist", true},
        {"Hake Call the dentist ab", true},
        {"Bocka av Ring Mamma", true},
        {"Mark call the dentist as done", true},
        {"Hake E-Mail an Chef ab", true},
        {"Remind me tomorrow at 9 to call the dentist", true},
        {"Morgen früh erinnere mich: Ruf Oma an", true},
        {"Påminn mig i morgon: ring Anna", true},
        {"Neue Aufgabe: Ruf Oma an", true},
        {"Add call Bob to my list", true},
        {"New appointment: call Anna tomorrow at 3", true},
        {"Trag ein: Bob anrufen morgen um 10", true},
        {"Show my reminders to call Anna", true},
        {"Visa mina påminnelser om att ringa Bob", true},
        {"Remove call Bob from my list", true},
        {"Delete the task call the dentist", true},
        {"Ta bort ring Bob från listan", true},
        // The call or message is the task named.
        {"Call the dentist is done", true},
        {"Ring Mamma är klar", true},
        {"Text Anna erledigt", true},
        // A call or message that mentions a task, a list, a reminder or an event.
        {"Ruf Oma an, die Wäsche ist erledigt", false},
        {"Call Anna. The report is done.", false},
        {"Ring Anna, tvätten är klar", false},
        {"Text Bob that the laundry is done", false},
        {"Sms:a Anna att tvätten är klar", false},
        {"Schreib Oma eine SMS: die Wäsche ist erledigt", false},
        {"Call Bob about the new task", false},
        {"Text Anna: remind me to call you", false},
        {"Skicka sms till Bob: påminn mig om mjölken", false},
        {"Nachricht an Bob: Termin morgen eintragen", false},
        {"Ruf Bob an und trag den Termin morgen um 10 ein", false},
        {"Message Anna: show my tasks", false},
        {"Ruf Oma an und lösch die Aufgabe", false},
        {"Ruf Oma an", false},
        {"Wie wird das Wetter?", false},
    };
    expectJudged(CalendarRequests::isCalendarCommand, cases);
}

TEST(CalendarRequests, WhatToBeRemindedOfIsNoCallOfItsOwn) {
    const JudgedCase cases[] = {
        {"Jag behöver komma ihåg att ringa Anna i morgon, påminn mig kl 9", true},
        {"I need to remember to call Anna tomorrow, remind me at 9", true},
        {"Ich muss dran denken, Anna zu schreiben, erinnere mich um 9", true},
        // Near misses: the call is asked first.
        {"Ring Anna i morgon och påminn mig kl 9", false},
        {"Call Anna and remind me at 9 to water the plants", false},
        {"Ruf Anna an und erinnere mich um 9 an den Müll", false},
    };
    expectJudged(CalendarRequests::isCalendarCommand, cases);
}

TEST(CalendarRequests, WritingInAConditionIsNoMessage) {
    const JudgedCase cases[] = {
        {"Wenn Anna mir schreibt, erinnere mich morgen um 10, ihr zu antworten", true},
        {"If Bob calls, remind me to ask him about the report", true},
        {"När mamma ringer, påminn mig att fråga om julen", true},
        {"Falls ich dir morgen nicht schreibe, erinnere mich um 18 Uhr ans Training", true},
        {"If I don't text you tomorrow, remind me at 6pm about the dentist", true},
        {"If I write the report tonight, remind me tomorrow at 9 to send it", true},
        {"Om jag skriver rapporten i kväll, påminn mig i morgon kl 9 att skicka den", true},
        // Near misses: the call is asked, before or after someone else's condition.
        {"Wenn Oma anruft, schreib ihr und erinnere mich um 9 an den Kuchen", false},
        {"If it rains, call Anna and remind me at 9 to take the umbrella", false},
        {"Ruf Anna an, wenn ich dich um 9 erinnere", false},
    };
    expectJudged(CalendarRequests::isCalendarCommand, cases);
}

TEST(CalendarRequests, AReminderAskedOfTheAssistantInAClauseIsAReminder) {
    const JudgedCase cases[] = {
        {"Ich wollte dich bitten, mich morgen an den Zahnarzt zu erinnern", true},
        {"Ich wollte fragen, ob du mich morgen an den Zahnarzt erinnern kannst", true},
        {"Jag undrade om du kan påminna mig i morgon om tandläkaren", true},
        // Near misses: "sich erinnern" is to remember, and no one is asked.
        {"Es fällt mir schwer, mich an Namen zu erinnern", false},
        {"Ich kann mich nicht an den Film erinnern", false},
        {"Kan du påminna dig om vad vi sa?", false},
    };
    expectJudged(CalendarRequests::isReminderRequest, cases);
}

TEST(CalendarRequests, AReminderTypedInAHurryIsAReminder) {
    const JudgedCase cases[] = {
        {"Erinere mich morgen um 9 an den Zahnarzt", true},
        {"erinner mich morgn um 9 an den zahnarzt", true},
        {"påminn mej imorgon kl 9 om tandläkarn", true},
        // Near misses: someone else is reminded, or "mej" is no one to remind.
        {"Påminn dej själv om tandläkaren", false},
        {"Erinere dich an den Zahnarzt", false},
    };
    expectJudged(CalendarRequests::isReminderRequest, cases);
}

TEST(CalendarRequests, AMessageWhoseQuestionAsksForAdviceCreatesNothing) {
    expectMapped<QString>(takenBy, {
        {"Setz dich mal in meine Lage: Bob will, dass ich seine Aufgaben übernehme. Wie lehne ich ab?", std::nullopt},
        {"Neue Aufgabe im Job, neues Team, neuer Chef – wie überstehe ich die ersten 100 Tage?", std::nullopt},
        {"New task at work, new team, new boss – how do I survive the first 100 days?", std::nullopt},
        {"Ny uppgift på jobbet, nytt team, ny chef – hur överlever jag de första 100 dagarna?", std::nullopt},
        {"Termin: morgen 10 Uhr beim Zahnarzt, und ich habe Angst. Wie beruhige ich mich?", std::nullopt},
        {"New appointment tomorrow at 10 with my boss. What should I wear?", std::nullopt},
        // Near misses: commands, a check-off and questions that ask no advice.
        {"Die Wäsche ist erledigt", u"complete"_s},
        {"Neue Aufgabe: Müll rausbringen", u"reminder"_s},
        {"New task: call the bank. When does it open?", u"reminder"_s},
        {"Termin: morgen 10 Uhr beim Zahnarzt", u"event"_s},
        {"Lägg till en ny uppgift: köp mjölk", u"reminder"_s},
        {"Erinnere mich morgen an den Zahnarzt. Wie spät ist es jetzt?", u"reminder"_s},
        // A question of how to do something is not the agenda either.
        {"Wie trage ich einen Termin in den Kalender ein?", std::nullopt},
        {"How do I share my calendar?", std::nullopt},
    });
}

// A request to create is never answered with the agenda; asking what is planned still is.
TEST(CalendarRequests, ARequestToScheduleOrToPutSomethingInTheCalendarCreatesAnEvent) {
    expectMapped<QString>(takenBy, {
        {"Schedule lunch with Bob next Tuesday at 12:30", u"event"_s},
        {"schedule dentist friday 10am", u"event"_s},
        {"Please schedule a call with Bob on Monday at 3 pm", u"event"_s},
        {"Put the dentist in my calendar for Friday at 10", u"event"_s},
        {"Block Saturday 6 pm for yoga in my calendar", u"event"_s},
        {"Schreib mir den Termin mit Bob am Freitag um 11 rein", u"event"_s},
        // Near misses: questions about the schedule and the calendar.
        {"What's on my schedule tomorrow?", u"agenda"_s},
        {"Schedule for tomorrow?", u"agenda"_s},
        {"What do I have in my calendar on Friday?", u"agenda"_s},
        {"Is my calendar full on Saturday?", u"agenda"_s},
    });
}

// An appointment the user tells, then a command to put it in, typed on without a comma.
TEST(CalendarRequests, AToldAppointmentAndACommandTypedOnAreAnEvent) {
    expectMapped<QString>(takenBy, {
        {"ich muss morgen um 10 zum friseur trag das bitte ein", u"event"_s},
        {"ich muss übermorgen um 9 zum zahnarzt trag das ein", u"event"_s},
        {"Zahnarzt Montag 10 Uhr, trag's ein", u"event"_s},
        // near misses: telling alone, and a verb the user goes on with after "und"
        {"ich muss morgen um 10 zum Friseur", std::nullopt},
        {"Ich habe morgen um 10 den Friseur und trag dann die Haare kurz", std::nullopt},
    });
}

TEST(CalendarRequests, ACreateVerbWhoseObjectIsADocumentCreatesNoTask) {
    const JudgedCase cases[] = {
        {"Erstelle eine Tabelle meiner offenen Aufgaben", false},
        {"Create a table of my open tasks", false},
        {"Skapa en tabell över mina uppgifter", false},
        {"Mach mir ein PDF mit meinen Aufgaben", false},
        {"Schreib einen Brief über meine neue Aufgabe", false},
        // Near misses: the task comes first, or the verb's object is the task.
        {"Neue Aufgabe: Tabelle für die Steuer erstellen", true},
        {"Add a task: write a letter to Anna", true},
        {"Erstelle eine Aufgabe: Brief an Oma", true},
        {"Skapa en uppgift: skriv ett brev till mormor", true},
    };
    expectJudged(CalendarRequests::isReminderRequest, cases);
}

// A pasted line of 30,000 characters made of request words was tried in every combination of
// them and took minutes. Such a line is a text, not a request: it asks nothing, and quickly.
TEST(CalendarRequests, LongPastedLinesOfRequestWordsAreTextsReadQuickly) {
    struct Case {
        QString repeated;
        QString ending;
    };
    const Case cases[] = {
        {u"my open show "_s, u"tasks"_s},       {u"my open show "_s, u""_s},
        {u"welche meine offene "_s, u"aufgaben"_s}, {u"add milk to on "_s, u"list"_s},
        {u"setz schreib auf in "_s, u"einkaufsliste"_s}, {u"trag "_s, u"ein"_s},
        {u"remove delete "_s, u"task"_s},
    };
    for (const Case& c : cases) {
        const QString text = c.repeated.repeated(30'000 / c.repeated.size()) + c.ending;
        SCOPED_TRACE((c.repeated + u"… "_s + c.ending).toStdString());
        EXPECT_EQ(takenBy(text), std::nullopt);
        EXPECT_FALSE(CalendarRequests::isCalendarCommand(text));
    }
}

// A question after a long pasted text may ask for the calendar: where its command begins is
// found in the message, past the text, so the entry's title and time come from the question.
TEST(CalendarRequests, ACommandAfterAPasteStartsWhereTheMessageHasIt) {
    const QString paste = u"Am Montag fuhr Anna mit dem Zug nach Lübeck und rief ihre Mutter an. "_s.repeated(400);
    for (const QString& question : {u"Kannst du mich morgen um 9 daran erinnern?"_s,
                                    u"Can you remind me tomorrow at 9 to read this?"_s}) {
        const QString message = u"Fasse das zusammen:\n"_s + paste + u"\n\n"_s + question;
        SCOPED_TRACE(question.toStdString());
        const std::optional<qsizetype> start = CalendarRequests::commandStart(message);
        ASSERT_TRUE(start.has_value());
        EXPECT_GE(*start, message.size() - question.size());
        EXPECT_EQ(CalendarRequests::commandStart(question).value_or(-1), *start - (message.size() - question.size()));
    }
}

// A German question for what there is on days, without "an" or "vor", goes to the agenda as its
// English and Swedish forms do; one that asks more about those days goes to the model.
TEST(CalendarRequests, AGermanQuestionForWhatIsOnADayIsAnAgendaQuestion) {
    expectMapped<QString>(takenBy, {
        {"Was hatte ich gestern?", u"agenda"_s},
        {"Was hatte ich vorige Woche?", u"agenda"_s},
        {"Was habe ich am Dienstag?", u"agenda"_s},
        {"Was habe ich am 22.12.?", u"agenda"_s},
        {"Was habe ich von Montag bis Mittwoch?", u"agenda"_s},
        {"Was hab ich morgen so?", u"agenda"_s},
        {"Was habe ich im Januar?", u"agenda"_s},
        {"Was habe ich Mo–Mi?", u"agenda"_s},
        {"Was habe ich in den nächsten drei Tagen?", u"agenda"_s},
        {"Was habe ich zwischen Weihnachten und Neujahr?", u"agenda"_s},
        {"What did I have yesterday?", u"agenda"_s},
        {"Vad hade jag i går?", u"agenda"_s},
        {"Was hatte ich vorletzte Woche?", u"agenda"_s},
        {"Was habe ich in der übernächsten Woche?", u"agenda"_s},
        {"Was habe ich am 15.?", u"agenda"_s},
        {"What is on tomorrow?", u"agenda"_s},
        {"What is on in the next two weeks?", u"agenda"_s},
        {"What is on my calendar next week?", u"agenda"_s},
        // near misses
        {"Was habe ich dir gestern erzählt?", std::nullopt},
        {"Was habe ich am Dienstag gesagt?", std::nullopt},
        {"Was habe ich gestern gegessen?", std::nullopt},
        {"Was habe ich falsch gemacht?", std::nullopt},
        {"Was hatte ich dich im Januar gefragt?", std::nullopt},
        {"Was habe ich davon?", std::nullopt},
        {"Was hatte ich vorletzte Woche gesagt?", std::nullopt},
        {"Was habe ich am 15. gesagt?", std::nullopt},
        {"What is on the menu today?", std::nullopt},
        {"What is on TV tonight?", std::nullopt},
        {"What is on your mind?", std::nullopt},
    });
}
