/*
 * Sends scripted messages through a chat turn and checks which keyword steps are asked, in what
 * order, and who ends up answering. A step is given a detector by claim, decline or a direct entry
 * in workers.detectors, and the fixture logs each one asked in `asked`. A step's outcome decides
 * how the turn goes on: an answer or ending closes it, a prompt goes to the model, and a pass
 * leaves the message to the model. Detectors, routes and model replies must be set up before send,
 * since the assertions right after it read the finished turn.
 */
#include "TurnFixture.h"

#include "engine/ClauseReader.h"
#include "engine/Grounding.h"
#include "engine/LanguageRecognitions.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Steps = QList<TurnStep>;

// The expected order of the whole chain, and the base of the gate cases, which subtract closed
// steps from it. Moving an entry changes the order that those cases demand. The chain asks from
// the front, so music comes before call whichever the message names first.
const Steps chainOrder{
    TurnStep::image,        TurnStep::mailReading, TurnStep::mailWriting, TurnStep::document,
    TurnStep::remember,     TurnStep::receipt,     TurnStep::webPage,     TurnStep::shortcut,
    TurnStep::health,       TurnStep::music,       TurnStep::call,        TurnStep::message,
    TurnStep::photos,       TurnStep::contacts,    TurnStep::paymentPlan, TurnStep::yearQuestion,
    TurnStep::completeTask, TurnStep::taskList,    TurnStep::event,       TurnStep::reminder,
    TurnStep::agenda,       TurnStep::places,      TurnStep::route,
};

// A command that fills exactly `size` characters.
QString paddedTo(const QString& command, qsizetype size) {
    // One space and a run of letters fill the rest, so `size` must exceed the command's length by
    // at least one. The 28 characters of "Sag mir die Uhrzeit in Tokio" padded to 300 get the
    // space and 271 letters.
    return command + u' ' + QString(size - command.size() - 1, u'a');
}

// Takes `steps` by value, so the shared constants stay whole, and keeps the order of what remains.
Steps without(Steps steps, const Steps& left) {
    // Steps that are absent or listed twice in `left` do no harm, which lets callers add up
    // overlapping lists such as directSteps + actingSteps.
    for (TurnStep step : left)
        steps.removeAll(step);
    return steps;
}

// The steps that close together for a text task or a message of more than 300 characters. Six of
// them are in actingSteps too, so taking both lists out of the 21 steps in `open` leaves four:
// mailReading, webPage, paymentPlan and yearQuestion.
const Steps directSteps{TurnStep::shortcut, TurnStep::health,       TurnStep::music,    TurnStep::call,
                        TurnStep::message,  TurnStep::photos,       TurnStep::contacts, TurnStep::completeTask,
                        TurnStep::taskList, TurnStep::event,        TurnStep::reminder, TurnStep::agenda,
                        TurnStep::places,   TurnStep::route};

// The steps that do something, which only a clause asking for it opens.
const Steps actingSteps{TurnStep::image,   TurnStep::document,     TurnStep::remember, TurnStep::shortcut,
                        TurnStep::call,    TurnStep::message,      TurnStep::completeTask,
                        TurnStep::event,   TurnStep::reminder};

// With this attached, the cases expect receipt to be asked, a step that `open` leaves out.
const ChatAttachment notes{.name = u"notiz.txt"_s, .kind = ChatAttachment::Kind::text, .text = u"Einkauf: Brot"_s};

// Matches case-sensitively, so "Mail" and "E-Mail" count but "mail" does not.
bool mentionsMail(const QString& text) {
    return text.contains(u"Mail"_s);
}

class KeywordChainTest : public TurnFixture {
protected:
    // With every step declining, nothing stops the chain early, so `asked` ends up holding each
    // step whose gate was open.
    void declineEveryStep() {
        for (TurnStep step : chainOrder)
            decline(step);
    }
    // Turns a list into step names, so a failed comparison prints words that can be read side by
    // side.
    QString steps(const Steps& list) const {
        QStringList names;
        for (TurnStep step : list)
            names.append(TurnSteps::toString(step));
        return names.join(u", "_s);
    }
};

}

// Each case sends one message and compares the steps asked with those its gates should leave open.
// Since all of them decline unless a case says otherwise, a missing step means a closed gate, not
// an earlier answer.
TEST_F(KeywordChainTest, AsksTheStepsInOrderBehindTheirGates) {
    // The steps for a plain command: mailWriting needs a mail request and receipt an attachment,
    // so both are out until a case supplies one.
    const Steps open = without(chainOrder, {TurnStep::mailWriting, TurnStep::receipt});
    // `arrange` runs after the common setup and may override it. `routed` says whether a route
    // must be scripted before the model's reply; it is false with tools off and when a page
    // already supplied the prompt.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        QList<ChatAttachment> attachments;
        Steps expected;
        bool routed;
    };
    const QString command = u"Sag mir die Uhrzeit in Tokio"_s;
    // Expectations are mostly subtractions from `open`. A text task, for example, loses the 14
    // direct steps and keeps image, mailReading, document, remember, webPage, paymentPlan and
    // yearQuestion. In the cases that nest one request in another, the outer one decides: a
    // reminder to call Mama keeps reminder open but closes call, message and contacts.
    const Case cases[] = {
        {"every gate open", [] {}, command, {}, open, true},
        {"tools off", [this] { chat.setUseTools(false); }, command, {},
         {TurnStep::document, TurnStep::remember, TurnStep::webPage, TurnStep::paymentPlan, TurnStep::yearQuestion},
         false},
        {"an attachment", [] {}, u"Fasse den Anhang zusammen"_s, {notes},
         {TurnStep::document, TurnStep::remember, TurnStep::receipt}, true},
        {"a question with an attachment", [] {}, u"Was steht da drin?"_s, {notes}, {TurnStep::receipt}, true},
        {"more than 300 characters", [] {}, paddedTo(command, 301), {},
         without(open, directSteps + actingSteps + Steps{TurnStep::webPage}), true},
        {"exactly 300 characters", [] {}, paddedTo(command, 300), {}, open, true},
        {"a text task", [] {}, u"Übersetze ins Englische: Guten Morgen"_s, {}, without(open, directSteps), true},
        {"web search off", [this] { chat.setUseWeb(false); }, command, {}, without(open, {TurnStep::webPage}), true},
        {"a question", [] {}, u"Wie spät ist es in Tokio?"_s, {}, without(open, actingSteps), true},
        {"a refused step", [] {}, u"Setz Brot nicht auf die Liste"_s, {}, without(open, actingSteps + directSteps), true},
        {"a question about the past", [] {}, u"Did you text Anna yesterday?"_s, {}, without(open, actingSteps), true},
        {"a supposed step", [] {}, u"If I were to schedule lunch with Bob on Friday, which restaurant would you pick?"_s,
         {}, without(open, actingSteps + directSteps), true},
        {"a supposed step and the user's own time", [] {},
         u"If I were to schedule lunch with Bob on Friday, would I have time?"_s, {}, without(open, actingSteps), true},
        {"a command to someone else", [] {}, u"Schatz, trag bitte den Elternabend am Donnerstag ein."_s, {},
         without(open, actingSteps + directSteps), true},
        {"how people did it", [] {}, u"How did people schedule meetings before calendars existed?"_s, {},
         without(open, actingSteps + directSteps), true},
        {"a reminder not to eat sugar", [] {}, u"Remind me tomorrow at 9 not to eat sugar"_s, {},
         without(open, {TurnStep::document, TurnStep::health, TurnStep::call, TurnStep::message, TurnStep::contacts}),
         true},
        {"a mail request with its content", [this] { workers.isMailRequest = mentionsMail; },
         u"Schreib eine Mail an Anna, dass ich später komme"_s, {}, without(chainOrder, {TurnStep::receipt}), true},
        {"a reminder to call someone", [] {}, u"Erinnere mich morgen, Mama anzurufen"_s, {},
         without(open, {TurnStep::document, TurnStep::health, TurnStep::call, TurnStep::message, TurnStep::contacts}),
         true},
        {"checking off a to-do about a call", [] {}, u"Check off Call the dentist"_s, {},
         without(open, {TurnStep::health, TurnStep::call, TurnStep::message, TurnStep::contacts}), true},
        {"checking off a to-do about a mail", [] {}, u"Hake E-Mail an Chef ab"_s, {},
         without(open, {TurnStep::health, TurnStep::call, TurnStep::message, TurnStep::contacts}), true},
        {"the list of to-dos about calls", [] {}, u"Show my reminders to call Anna"_s, {},
         without(open, {TurnStep::document, TurnStep::health, TurnStep::call, TurnStep::message, TurnStep::contacts}),
         true},
        {"an event to call someone", [] {}, u"New appointment: call Anna tomorrow at 3"_s, {},
         without(open, {TurnStep::document, TurnStep::health, TurnStep::call, TurnStep::message, TurnStep::contacts}),
         true},
        {"a call", [] {}, u"Ruf Mama an"_s, {}, open, true},
        {"a call that mentions a done task", [] {}, u"Ruf Oma an, die Wäsche ist erledigt"_s, {}, open, true},
        {"a call about a new task", [] {}, u"Call Bob about the new task"_s, {}, without(open, {TurnStep::document}),
         true},
        {"a message about an event", [] {}, u"Nachricht an Bob: Termin morgen eintragen"_s, {},
         without(open, {TurnStep::document}), true},
        {"a create request waiting for its content", [this] { chat.setPendingCreate(u"Schreib ein Dokument"_s); },
         command, {}, without(open, {TurnStep::mailReading}), true},
        {"a page read",
         [this] {
             // Replaces the decline set for this step. A prompt does not end the chain:
             // paymentPlan and yearQuestion come after webPage and are still expected, but no
             // route is needed any more.
             claim(TurnStep::webPage, StepPrompt{u"mit Seite"_s});
             // Queued here, so the loop finds a pending reply and does not add a second one, which
             // would be left over at the end.
             model->queueReply(u"Laut Seite …"_s);
         },
         u"Was steht auf https://example.org?"_s, {},
         without(open, directSteps + actingSteps), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // Cases switch these settings off or leave a request pending, so they are set back each
        // time and no case depends on the one before it.
        chat.setUseTools(true);
        chat.setUseWeb(true);
        chat.setPendingCreate(std::nullopt);
        // Must come before arrange, which may claim a step; the other way round the claim would be
        // overwritten by a decline.
        declineEveryStep();
        c.arrange();
        if (c.routed) {
            routeAs(Art::antwort);
            model->queueReply(u"Antwort"_s);
        } else if (model->pendingCount() == 0) {
            model->queueReply(u"Antwort"_s);
        }

        send(c.text, c.attachments);

        EXPECT_EQ(steps(asked), steps(c.expected));
        // A reply left in the queue would mean that the turn asked the model less often than the
        // case scripted.
        EXPECT_EQ(model->pendingCount(), 0);
    }
}

// Both steps would take the message. Music wins because it stands earlier in the chain, although
// the text names the call first, and call is not even asked.
TEST_F(KeywordChainTest, TheFirstStepThatTakesTheMessageAnswersIt) {
    claim(TurnStep::music, StepAnswer{.text = u"Ich spiele Musik."_s});
    claim(TurnStep::call, StepAnswer{.text = u"Ich rufe an."_s});

    send(u"Ruf Anna an und spiel Musik"_s);

    EXPECT_EQ(asked, Steps{TurnStep::music});
    EXPECT_EQ(last().text, u"Ich spiele Musik."_s);
    // A StepAnswer is the finished text, so the model has no part in this turn.
    EXPECT_TRUE(model->calls().isEmpty());
}

// The health question is settled by a step ahead of music, so the claim is not reached: its status
// line shows first and the answer then replaces it. The claimed music step reports no status, so
// its answer is the only text seen.
TEST_F(KeywordChainTest, AStepShowsItsStatusLineUntilItsAnswerReplacesIt) {
    claim(TurnStep::music, StepAnswer{.text = u"Pause."_s});

    EXPECT_EQ(workingTextsDuring(u"Wie viele Schritte bin ich heute gegangen?"_s),
              (QStringList{u"Schaue nach Gesundheitsdaten …"_s,
                           u"Auf Gesundheitsdaten habe ich auf diesem Computer keinen Zugriff."_s}));
    EXPECT_EQ(workingTextsDuring(u"Musik pausieren"_s), QStringList{u"Pause."_s});
}

TEST_F(KeywordChainTest, ADirectAnswerSetsTheTopicAndPhotosForTheNextTurn) {
    std::optional<ChainInput> seen;
    // Set directly instead of through claim, because the test needs the input that the step
    // receives; each turn overwrites `seen`.
    workers.detectors[TurnStep::photos] = [&](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        seen = input;
        // The job captures nothing, so its coroutine does not depend on a closure that could be
        // gone when it resumes.
        return [](TurnWorkers::ShowStatus) -> QCoro::Task<StepOutcome> {
            co_return StepAnswer{.text = u"Zwei Fotos."_s, .topic = ChatModel::PhotosTopic{}, .photoIDs = {u"a"_s, u"b"_s}};
        };
    };

    send(u"Zeig mir Fotos vom Strand"_s);
    EXPECT_EQ(last().photoIDs, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(chat.lastTopic(), ChatModel::Topic(ChatModel::PhotosTopic{}));

    send(u"Und gestern?"_s);
    ASSERT_TRUE(seen);
    // The topic left by the first answer turns "Und gestern?" into a full request before the steps
    // see it.
    EXPECT_EQ(seen->text, u"Zeig mir die Fotos gestern"_s);
    EXPECT_EQ(seen->previousTopic, ChatModel::Topic(ChatModel::PhotosTopic{}));
    // Index 2 is the second user message, after the first question and its answer. The chat keeps
    // the words typed, not the rewrite.
    EXPECT_EQ(chat.messages().at(2).text, u"Und gestern?"_s);
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST_F(KeywordChainTest, ACreateRequestWithoutContentAsksForItAndTheReplyCompletesIt) {
    workers.isMailRequest = mentionsMail;
    workers.recipientName = [](const QString& text) -> std::optional<QString> {
        return text.contains(u"Anna"_s) ? std::optional<QString>(u"Anna"_s) : std::nullopt;
    };
    // Stays empty unless the writing step is asked, and then holds the text it was given.
    std::optional<QString> written;
    workers.detectors[TurnStep::mailWriting] = [&](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        written = input.text;
        return [](TurnWorkers::ShowStatus) -> QCoro::Task<StepOutcome> {
            co_return StepEnding{.text = u"Betreff: Später"_s, .chips = QStringList{u"Erstellt: Mail-Entwurf"_s}};
        };
    };

    send(u"Schreib eine Mail an Anna"_s);

    EXPECT_EQ(last().text, u"Was soll in der Mail an Anna stehen? Erzähl mir kurz, worum es geht, ich formuliere daraus "
                           u"die Mail."_s);
    // The request is kept for the next message, while the turn itself ends: nothing is archived
    // and the chat is free for the reply.
    EXPECT_EQ(chat.pendingCreate(), u"Schreib eine Mail an Anna"_s);
    EXPECT_TRUE(archived().isEmpty());
    EXPECT_FALSE(chat.isBusy());

    send(u"Ich komme eine Stunde später"_s);

    // The waiting request and the reply are joined with a colon, and the step sees them as one
    // message.
    EXPECT_EQ(written, u"Schreib eine Mail an Anna: Ich komme eine Stunde später"_s);
    EXPECT_EQ(chat.pendingCreate(), std::nullopt);
    EXPECT_EQ(last().text, u"Betreff: Später"_s);
    EXPECT_EQ(last().tools, QStringList{u"Erstellt: Mail-Entwurf"_s});
    // One entry for the two turns, under the joined request; the question in between is not
    // archived.
    EXPECT_EQ(archived(), QStringList{u"Nutzer: Schreib eine Mail an Anna: Ich komme eine Stunde später\nKI: "
                                      u"Betreff: Später"_s});
    EXPECT_TRUE(memoryUpdates.isEmpty());
    // Each of the two turns goes busy and back, so waiting for content does not hold the chat.
    EXPECT_EQ(busyChanges, (QList<bool>{true, false, true, false}));
}

// Every gate and step takes the turn's one reading of its message; before, one message was read
// 36 times a turn and its language recognised 37 times.
TEST_F(KeywordChainTest, AWholeTurnReadsItsMessageOnce) {
    struct Case {
        const char* name;
        QString text;
        bool routed;
    };
    const Case cases[] = {
        {"a question for the model", u"Welcher Fluss fließt eigentlich durch Passau?"_s, true},
        {"a reminder", u"Erinnere mich übermorgen um 8 an den Ölwechsel"_s, false},
        {"a refused step", u"Setz den Kaffee bitte nicht auf die Einkaufsliste"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        if (c.routed) {
            routeAs(Art::antwort);
            model->queueReply(u"Antwort"_s);
        }
        // The counters run on across cases, so only the difference around send tells what this
        // turn did.
        const int readings = ClauseReader::readingsMade();
        const int recognitions = LanguageRecognitions::made();

        send(c.text);

        EXPECT_EQ(ClauseReader::readingsMade() - readings, 1);
        EXPECT_EQ(LanguageRecognitions::made() - recognitions, 1);
    }
}

// Taking a message is not final: when the job passes, the model answers as if no step had matched.
// Unlike the direct answers above, this turn does update the memory.
TEST_F(KeywordChainTest, AStepThatGivesUpLeavesTheMessageToTheModel) {
    claim(TurnStep::route, StepPassed{});
    routeAs(Art::antwort);
    model->queueReply(u"Nimm den Zug."_s);

    send(u"Wie komme ich nach Hamburg?"_s);

    EXPECT_EQ(asked, Steps{TurnStep::route});
    EXPECT_EQ(last().text, u"Nimm den Zug."_s);
    EXPECT_EQ(memoryUpdates.size(), 1);
}

TEST_F(KeywordChainTest, GroundsTheTurnInWhatTheUserSuppliedAndTheRewriteInTheLog) {
    coreWithNotes({u"Der Nutzer wohnt in Malmö"_s});
    workers.needsContext = [](const QString&) { return true; };
    workers.resolve = [](QString, QString, QString, Lang) -> QCoro::Task<std::optional<QString>> {
        co_return u"Wie hoch ist der Eiffelturm?"_s;
    };
    claim(TurnStep::music, StepPassed{});
    chat.setMessages({question(u"Wo steht der Eiffelturm?"_s), answer(u"In Paris."_s)});
    routeAs(Art::antwort);
    model->queueReply(u"330 Meter."_s);

    send(u"Wie hoch ist er?"_s);

    // The grounding holds the rewritten question, the memory notes, the user's earlier question
    // and the words just typed. The assistant's own "In Paris." is left out, so an earlier answer
    // does not count as something the user supplied.
    EXPECT_EQ(Grounding::shared().text(),
              u"Wie hoch ist der Eiffelturm?\n\nGrundwissen über den Nutzer (gilt immer): Der Nutzer wohnt in Malmö. \n\n"
              u"Wo steht der Eiffelturm?\nWie hoch ist er?"_s);
    EXPECT_EQ(last().tools, QStringList{u"Verstanden als: Wie hoch ist der Eiffelturm?"_s});
    // The model gets the rewrite, while the chat below keeps "Wie hoch ist er?".
    EXPECT_EQ(model->calls().last().prompt, u"Wie hoch ist der Eiffelturm?"_s);
    EXPECT_EQ(chat.messages().at(2).text, u"Wie hoch ist er?"_s);
}
