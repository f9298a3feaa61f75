/*
 * Runs whole turns, and single detectors, to check that the workers are joined up as the chat
 * needs them: follow-ups are rewritten, facts are stored, and instalment and health questions are
 * answered without the model. Model replies are queued before a message is sent and are used up in
 * the order the turn asks for them. The detector tests skip the turn and look at whether a
 * detector returns a value for a given text.
 */
#include "TurnFixture.h"

#include "support/LoopbackWebServices.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class WiredWorkersTest : public TurnFixture {};

// Three payments of 200 € make 600 €, which leaves 600 € of 1.200 €. At 200 € a month that is
// three more, in April, May and June 2025.
const QString instalments = u"Ratenplan Fernseher, Gesamtpreis 1.200 €\n"
                            u"200 € am 15.01.2025\n"
                            u"200 € am 15.02.2025\n"
                            u"200 € am 15.03.2025\n"
                            u"Wie lange muss ich noch zahlen?"_s;
const QString instalmentAnswer =
    u"Gezahlt: **600 €** in 3 Raten. Offen: **600 €** von 1.200 €.\n\n"
    u"Bei 200 € im Monat sind es noch **3 Raten**. Zahlst du ab April 2025 jeden Monat, ist die letzte "
    u"Rate im **Juni 2025** fällig."_s;

}

TEST_F(WiredWorkersTest, AFollowUpIsAnsweredAsTheResolverRewroteIt) {
    chat.setMessages({question(u"Wer hat den Faust geschrieben?"_s), answer(u"Goethe hat den Faust geschrieben."_s)});
    // Answers the resolver, which comes before routing and the reply. The new question takes
    // "Goethe" from the chat and the rest from the follow-up.
    model->queueStructured({{"frage", u"Wann wurde Goethe geboren?"_s}});
    routeAs(Art::antwort);
    model->queueReply(u"Goethe wurde 1749 geboren."_s);

    send(u"Und wann wurde er geboren?"_s);

    // The chat keeps the words as typed. Chip, model prompt, archive and memory update all work
    // with the rewritten question, so the stored text makes sense without the messages before it.
    EXPECT_EQ(chat.messages().at(2).text, u"Und wann wurde er geboren?"_s);
    EXPECT_EQ(last().text, u"Goethe wurde 1749 geboren."_s);
    EXPECT_EQ(last().tools, QStringList{u"Verstanden als: Wann wurde Goethe geboren?"_s});
    EXPECT_EQ(prompts().last(), u"Wann wurde Goethe geboren?"_s);
    EXPECT_EQ(archived(), QStringList{u"Nutzer: Wann wurde Goethe geboren?\nKI: Goethe wurde 1749 geboren."_s});
    EXPECT_EQ(memoryUpdates.value(0).prompt, u"Wann wurde Goethe geboren?"_s);
    EXPECT_EQ(model->pendingCount(), 0);
}

TEST_F(WiredWorkersTest, ARewriteThatFailsItsChecksLeavesTheQuestionAsTyped) {
    chat.setMessages({question(u"Wer hat den Faust geschrieben?"_s), answer(u"Goethe hat den Faust geschrieben."_s)});
    // Neither Schiller nor Marbach occurs in the chat or the follow-up. Such a rewrite is dropped
    // without a chip, and the model gets the typed words.
    model->queueStructured({{"frage", u"Wann wurde Schiller in Marbach geboren?"_s}});  // new content
    routeAs(Art::antwort);
    model->queueReply(u"Wen meinst du?"_s);

    send(u"Und wann wurde er geboren?"_s);

    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_EQ(prompts().last(), u"Und wann wurde er geboren?"_s);
}

TEST_F(WiredWorkersTest, TheMemoryUpdateStoresWhatItLearnedInANewWindowOfTheChat) {
    // Puts the standard memory worker in place of the fixture's, so that this turn writes to the
    // store. It asks the model twice more after the answer, which is why three replies are queued.
    workers.updateMemory = TurnWorkers::standard(loopbackWebServices(server)).updateMemory;
    routeAs(Art::antwort);
    model->queueReply(u"Schön, Lund ist eine hübsche Stadt."_s);
    model->queueReply(u"Der Nutzer wohnt in Lund."_s);  // the facts
    model->queueReply(u"Wohnort"_s);                   // the new window's name

    send(u"Ich wohne seit Mai in Lund."_s);

    // An assertion, because the id is dereferenced in the lines below.
    ASSERT_TRUE(chat.writeTargetID());
    // The new window is both the place later facts are written to and the one context of the chat.
    EXPECT_EQ(chat.contextIDs(), QSet<QUuid>{*chat.writeTargetID()});
    const QList<ContextWindow> windows = store.regularWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].id, *chat.writeTargetID());
    EXPECT_EQ(windows[0].name, u"Wohnort"_s);
    EXPECT_EQ(store.notes(windows[0]).value(0).text, u"Der Nutzer wohnt in Lund."_s);
    EXPECT_EQ(last().note, u"Neuer Kontext »Wohnort« angelegt: Der Nutzer wohnt in Lund."_s);
    EXPECT_EQ(last().text, u"Schön, Lund ist eine hübsche Stadt."_s);
    EXPECT_EQ(model->pendingCount(), 0);
}

TEST_F(WiredWorkersTest, AnInstalmentQuestionIsSummedUpEvenWithToolsOff) {
    chat.setUseTools(false);

    send(instalments);

    EXPECT_EQ(last().text, instalmentAnswer);
    EXPECT_EQ(last().tools, QStringList{u"Rechner: Raten zusammengezählt"_s});
    EXPECT_EQ(archived(), QStringList{u"Nutzer: "_s + instalments + u"\nKI: "_s + instalmentAnswer});
    EXPECT_TRUE(memoryUpdates.isEmpty());
    // No model call at all, not even for routing: the sum is worked out in code, and switching the
    // tools off does not stop it.
    EXPECT_TRUE(model->calls().isEmpty());
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
}

TEST_F(WiredWorkersTest, HealthDataAnswersOnlyWhatTheUserAsksOfTheirOwnMeasurements) {
    const QString noHealthData = u"Auf Gesundheitsdaten habe ich auf diesem Computer keinen Zugriff."_s;
    const QString modelAnswer = u"Das beantworte ich selbst."_s;
    // What decides is whether the user asks for a measured value. "Mein Puls liegt bei 95" already
    // gives the value and asks for a judgement, so it goes to the model, while "mein Puls im
    // Schnitt" asks for data.
    const std::pair<const char*, bool> cases[] = {
        {"Wie viel Zucker habe ich heute gegessen?", true},
        {"Wie war meine Körpertemperatur heute Nacht?", true},
        {"Wie hoch war 2023 mein Puls im Schnitt?", true}, // a year is no value of one's own
        // Advice someone gave is reported; a value the user gives asks whether it is normal.
        {"Der Zahnarzt hat gesagt, ich soll weniger Zucker essen – welche Snacks sind gut für die Zähne?", false},
        {"Tandläkaren sa att jag ska äta mindre socker – vilka mellanmål är bra för tänderna?", false},
        {"Meine Körpertemperatur ist 37,8 – ist das schon Fieber?", false},
        {"Mein Puls liegt bei 95, ist das normal?", false},
        {"My weight is 80 kg, is that too much?", false},
    };
    for (const auto& [text, health] : cases) {
        SCOPED_TRACE(text);
        startOver();
        // A reply is queued only where the model should answer. The health cases must manage
        // without one.
        if (!health) {
            routeAs(Art::antwort);
            model->queueReply(modelAnswer);
        }

        send(QString::fromUtf8(text));

        EXPECT_EQ(last().text, health ? noHealthData : modelAnswer);
    }
}

// A web address inside a to-do or an event is what it says to do, not a page to read now.
TEST_F(WiredWorkersTest, APageIsReadOnlyWhenTheAddressIsNoPartOfAReminderOrEvent) {
    // The detector is called on its own, so no page is fetched; a returned value means that the
    // step would take the turn.
    const TurnWorkers::Detector page = TurnWorkers::standard(loopbackWebServices(server)).detectors.at(TurnStep::webPage);
    const std::pair<const char*, bool> cases[] = {
        {"Remind me tomorrow at 9 to check www.example.com for the tickets", false},
        {"Erinnere mich morgen um 9, auf www.bahn.de die Tickets zu buchen", false},
        {"Trag morgen um 9 den Workshop auf https://example.org/kurs ein", false},
        {"Was steht auf https://example.org?", true},
        {"Summarize https://example.org/tickets", true},
        {"Welche Tickets gibt es auf www.bahn.de?", true},
    };
    for (const auto& [text, reads] : cases) {
        ChainInput input;
        // Both fields get the same text, as in a turn whose question was not rewritten.
        input.text = QString::fromUtf8(text);
        input.message = input.text;
        EXPECT_EQ(page(input).has_value(), reads) << text;
    }
}

// A word that stresses a command ("Wichtig, …") makes it no note; a fact after it is one.
TEST_F(WiredWorkersTest, AStressedCommandIsNoNoteToRemember) {
    const TurnWorkers::Detector note = TurnWorkers::standard(loopbackWebServices(server)).detectors.at(TurnStep::remember);
    // The first three begin with a stressing word and go on with a command to remind, so they are
    // left to another step. "Wichtig: Ich bin allergisch gegen Nüsse" begins the same way but
    // states a fact, and is noted.
    const std::pair<const char*, bool> cases[] = {
        {"Wichtig, erinnere mich morgen um 8 an den Pass", false},
        {"Important: remind me tomorrow at 9 to call the bank", false},
        {"Viktigt, påminn mig i morgon om passet", false},
        {"Wichtig: Ich bin allergisch gegen Nüsse", true},
        {"Merk dir, dass Anna Vegetarierin ist", true},
        {"Remember that my PIN for the gym is 4711", true},
    };
    for (const auto& [text, notes] : cases) {
        ChainInput input;
        input.text = QString::fromUtf8(text);
        input.message = input.text;
        EXPECT_EQ(note(input).has_value(), notes) << text;
    }
}
