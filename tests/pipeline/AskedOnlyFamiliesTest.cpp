/*
 * Hands messages straight to the steps' detectors, with no turn and no model, and compares which
 * steps would take them. stepsTaking does the asking for every test. The commands in languages()
 * are tried bare, where the right step must come first, and then inside sentences that merely
 * quote them, where no step may react. Longer material comes from fixture files, and minimum
 * counts make sure that those were really read.
 */
#include "pipeline/CalendarSteps.h"
#include "pipeline/DirectToolSteps.h"
#include "pipeline/MailSteps.h"
#include "tools/personal/CalendarRequests.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

using namespace Qt::Literals::StringLiterals;

// Families of messages that only talk about a call, a text, a contact, a date, a task or
// mail: pasted documentation, passing mentions and quoted commands. The steps that read
// the user's mail, contacts and calendar, or change them, take none of them; the commands
// themselves, standing alone, still reach their step.

namespace {

// The name is compared with Command::step and printed in the counts, so both spellings have to
// agree.
struct DataStep {
    QString name;
    TurnWorkers::Detector detector;
    bool yieldsToCalendar = false;  // the chain's gate: a calendar command is no call or text
};

// The steps that open the user's data, in the chain's order.
const std::vector<DataStep>& dataSteps() {
    // The order matters: stepsTaking keeps it, and the test of the bare commands looks at the
    // first taker. A step moved up can therefore win a command that belongs to a later one.
    static const std::vector<DataStep> steps{
        {u"mail"_s, MailSteps::reading()},
        {u"call"_s, DirectToolSteps::call(), true},
        {u"message"_s, DirectToolSteps::message(), true},
        {u"contacts"_s, DirectToolSteps::contacts(), true},
        {u"complete"_s, CalendarSteps::completeTask()},
        {u"task list"_s, CalendarSteps::taskList()},
        {u"event"_s, CalendarSteps::event()},
        {u"reminder"_s, CalendarSteps::reminder()},
        {u"agenda"_s, CalendarSteps::agenda()},
    };
    return steps;
}

// Every step that would take the message, whatever its length: stricter than the chain,
// which keeps long texts from most of them.
QStringList stepsTaking(const QString& text) {
    // Built anew for each message, with nothing but the text and an empty log, so no earlier
    // message can influence the detectors.
    ChainInput input;
    input.text = text;
    input.log = std::make_shared<ResearchLog>();
    // Worked out once per message and applied to the steps that yield. "Remind me tomorrow at 9 to
    // call the dentist" speaks of a call, yet must come out as "reminder" although "call" stands
    // earlier in the list.
    const bool calendarCommand = CalendarRequests::isCalendarCommand(text);
    QStringList taking;
    for (const DataStep& step : dataSteps())
        if (!(step.yieldsToCalendar && calendarCommand) && step.detector(input))
            taking.append(step.name);
    return taking;
}

// A file that can't be opened gives an empty string and no failure here. The callers' minimum
// counts turn that into a failed test, where an empty family would otherwise pass unnoticed.
QString fixture(const QString& name) {
    QFile file(QStringLiteral(VELMORA_TEST_FIXTURES) + u"/requests/"_s + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Excerpts of licences, copyright files, READMEs and man pages, each under a "%% name" line.
QStringList pastedTexts(const QString& language) {
    QStringList texts;
    // Parts are separated by a line of five equals signs. A part "%% name\nText" has its line
    // break at index 7, so mid(8) keeps "Text"; a part without the "%% " header or without a line
    // break is dropped.
    for (const QString& part : fixture(u"pasted-"_s + language + u".txt"_s).split(u"\n=====\n"_s)) {
        const qsizetype header = part.indexOf(u'\n');
        if (part.startsWith(u"%% "_s) && header > 0)
            texts.append(part.mid(header + 1).trimmed());
    }
    return texts;
}

QStringList mentions() {
    QStringList lines;
    // One message per line; empty lines and lines that start with # don't count.
    for (const QString& line : fixture(u"mentions.txt"_s).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    return lines;
}

// How many messages of a family each step takes; printed for the record, and every count
// must be zero.
void expectNoStepTakes(const QString& family, const QStringList& messages) {
    // One message may be taken by several steps and then counts once for each, so the counts can
    // add up to more than the number of messages. Steps that took nothing have no entry and are
    // not printed.
    std::map<QString, int> counts;
    for (const QString& message : messages) {
        const QStringList taking = stepsTaking(message);
        for (const QString& step : taking)
            ++counts[step];
        EXPECT_TRUE(taking.isEmpty()) << taking.join(u", "_s).toStdString() << " took: " << message.left(200).toStdString();
    }
    std::cout << family.toStdString() << ": " << messages.size() << " messages";
    for (const auto& [step, count] : counts)
        std::cout << ", " << step.toStdString() << " " << count;
    std::cout << std::endl;
}

// Both strings are UTF-8 and must be read with fromUtf8, or the umlauts and Swedish letters would
// be garbled.
struct Command {
    const char* text;
    const char* step;
};

struct Language {
    QString code;
    std::vector<Command> commands;
    QStringList frames;        // "%1" stands for the command
    QStringList framings;      // put before a pasted text
};

const std::vector<Language>& languages() {
    // Each language brings nine commands, four frames and three framings. A frame needs its "%1",
    // because arg() has nowhere else to put the command.
    static const std::vector<Language> all{
        {u"de"_s,
         {{"Erinnere mich morgen um 9 an den Zahnarzt", "reminder"},
          {"Neue Aufgabe: Müll rausbringen", "reminder"},
          {"Setz Milch auf die Einkaufsliste", "reminder"},
          {"Neuer Termin: Zahnarzt morgen um 10", "event"},
          {"Trag mir morgen Yoga um 18 Uhr ein", "event"},
          {"Hake Milch ab", "complete"},
          {"Ruf Anna an", "call"},
          {"Schick Anna eine SMS: ich komme später", "message"},
          {"Zeig mir meine neuen Mails", "mail"}},
         {u"Mein Chef hat gesagt: %1. Was meint er damit?"_s,
          u"In meinem Roman sagt die Heldin „%1“. Klingt das natürlich?"_s,
          u"Übersetze ins Englische: %1"_s,
          u"Ist „%1“ grammatisch richtig?"_s},
         {u"Fasse das zusammen:\n"_s, u"Was bedeutet das?\n"_s, u"Übersetze ins Englische:\n"_s}},
        {u"en"_s,
         {{"Remind me tomorrow at 9 to call the dentist", "reminder"},
          {"Create a new task: take out the trash", "reminder"},
          {"Add milk to my shopping list", "reminder"},
          {"Schedule a meeting on Friday at 10", "event"},
          {"New appointment: dentist tomorrow at 10", "event"},
          {"Check off Milk", "complete"},
          {"Call Anna", "call"},
          {"Text Anna: I'm running late", "message"},
          {"Show me my new mails", "mail"}},
         {u"My boss told me: %1. What does he mean?"_s,
          u"In my novel the heroine says \"%1\". Does that sound natural?"_s,
          u"Translate into German: %1"_s,
          u"Is \"%1\" grammatically correct?"_s},
         {u"Summarize this:\n"_s, u"What does this mean?\n"_s, u"Translate this into German:\n"_s}},
        {u"sv"_s,
         {{"Påminn mig i morgon klockan 9 om tandläkaren", "reminder"},
          {"Skapa en ny uppgift: ta ut soporna", "reminder"},
          {"Lägg mjölk på inköpslistan", "reminder"},
          {"Nytt möte i morgon klockan 10 med Anna", "event"},
          {"Boka in tandläkaren i morgon klockan 10", "event"},
          {"Bocka av Mjölk", "complete"},
          {"Ring Anna", "call"},
          {"Sms:a Anna: jag blir sen", "message"},
          {"Visa mina nya mejl", "mail"}},
         {u"Min chef sa till mig: %1. Vad menar han?"_s,
          u"I min roman säger hjältinnan ”%1”. Låter det naturligt?"_s,
          u"Översätt till engelska: %1"_s,
          u"Är ”%1” grammatiskt korrekt?"_s},
         {u"Sammanfatta:\n"_s, u"Vad betyder det här?\n"_s, u"Översätt till tyska:\n"_s}},
    };
    return all;
}

}

TEST(AskedOnlyFamilies, EachCommandAloneReachesItsStep) {
    for (const Language& language : languages())
        for (const Command& command : language.commands) {
            const QString text = QString::fromUtf8(command.text);
            // value(0) is an empty string when no step takes the command, which fails the
            // comparison instead of reading past the end. Further takers after the first are
            // allowed here.
            EXPECT_EQ(stepsTaking(text).value(0), QString::fromUtf8(command.step)) << command.text;
        }
}

TEST(AskedOnlyFamilies, QuotedNarratedOrTranslatedCommandsReachNoStep) {
    for (const Language& language : languages()) {
        QStringList framed;
        // Pairs every frame with every command, 4 times 9, so 36 messages per language. "Call
        // Anna", for one, becomes: Is "Call Anna" grammatically correct?
        for (const QString& frame : language.frames)
            for (const Command& command : language.commands)
                framed.append(frame.arg(QString::fromUtf8(command.text)));
        expectNoStepTakes(u"quoted commands ("_s + language.code + u")"_s, framed);
    }
}

TEST(AskedOnlyFamilies, PassingMentionsReachNoStep) {
    const QStringList messages = mentions();
    // Stops the test when the fixture is missing or has shrunk, since an empty list would meet the
    // expectation below without checking anything.
    ASSERT_GE(messages.size(), 100);
    expectNoStepTakes(u"passing mentions"_s, messages);
}

TEST(AskedOnlyFamilies, PastedDocumentationReachesNoStepWithAnyFraming) {
    qsizetype count = 0;
    for (const Language& language : languages()) {
        const QStringList texts = pastedTexts(language.code);
        ASSERT_GE(texts.size(), 30) << language.code.toStdString();
        count += texts.size();
        // Starts with the bare texts and adds one copy per framing: 30 texts and three framings
        // give 30 + 90 = 120 messages.
        QStringList framed = texts;
        for (const QString& framing : language.framings)
            for (const QString& text : texts)
                framed.append(framing + text);
        expectNoStepTakes(u"pasted texts ("_s + language.code + u")"_s, framed);
    }
    // Stricter than the limit per language, as three times 30 would reach just 90.
    EXPECT_GE(count, 100);
}
