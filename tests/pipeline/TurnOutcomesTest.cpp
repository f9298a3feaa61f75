/*
 * Follows turns along their different roads and checks that each leaves a consistent end: answer,
 * chips, archive, memory update, and one switch to busy and back. The first table covers finished
 * turns and errors, with workers and replies arranged for each case after startOver(). The later
 * tests break into a running turn, by starting a new chat or by destroying the chat, and check
 * that a late result is dropped.
 */
#include "TurnFixture.h"

#include "engine/ModelErrors.h"
#include "support/LoopbackWebServices.h"
#include "support/TestTasks.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <qcoro/qcorotimer.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One road a turn can take: how it is set up, what is sent, and how the turn must end.
struct Road {
    const char* name;
    std::function<void()> arrange;
    QString message;
    std::optional<QString> answer;  // none: the turn leaves no answer message
    QStringList chips;
    bool archived;
    bool memoryUpdated;
};

class TurnOutcomesTest : public TurnFixture {};

const QString capital = u"Berlin ist die Hauptstadt von Deutschland."_s;
const QString noHealthData = u"Auf Gesundheitsdaten habe ich auf diesem Computer keinen Zugriff."_s;

}

TEST_F(TurnOutcomesTest, EveryRoadEndsWithItsAnswerChipsArchiveAndUpdateAndOneEndOfBusy) {
    // Added once for the whole table, because startOver() leaves the server and its routes in
    // place.
    serveEmptySearch();
    // Linked pages are read over https; nothing answers there, so reading fails at once.
    const QString page = closedOrigin().replace(u"http:"_s, u"https:"_s) + u"/preise"_s;
    // The blank before the question mark keeps the mark out of the address, which the chip must
    // repeat exactly.
    const QString pageMessage = u"Was kostet ein E-Bike laut "_s + page + u" ?"_s;
    const QString pageChip = u"Fehler: "_s + page + u" nicht erreichbar"_s;

    // The queued replies show which model requests a road takes. The direct answer and the
    // question for a mail queue none, the page read queues one and skips the router, and the rest
    // start with the router's judgement. The direct answer is archived but not learned from; the
    // question back is neither.
    const Road roads[] = {
        {"plain answer",
         [this] {
             routeAs(Art::antwort);
             model->queueReply(capital);
         },
         u"Was ist die Hauptstadt von Deutschland?"_s, capital, {}, true, true},
        {"direct answer", [] {}, u"Wie viele Schritte bin ich heute gegangen?"_s, noHealthData, {},
         true, false},
        {"content question for a create request",
         [this] { workers.isMailRequest = [](const QString& text) { return text.contains(u"Mail"_s); }; },
         u"Schreib eine Mail"_s,
         u"Was soll in der Mail stehen, und an wen geht sie? Erzähl mir kurz, worum es geht."_s, {}, false, false},
        {"page read", [this] { model->queueReply(u"Die Seite ließ sich nicht laden."_s); }, pageMessage,
         u"Die Seite ließ sich nicht laden."_s, {pageChip}, true, true},
        {"router branch",
         [this] {
             // The query given by the router is the one searched for, and it returns in the chip
             // "Websuche: Wahl Lübeck".
             routeAs(Art::aktuell, u"Wahl Lübeck"_s);
             model->queueReply(u"Dazu habe ich keine Treffer gefunden."_s);
         },
         u"Was gibt es Neues zur Wahl in Lübeck?"_s, u"Dazu habe ich keine Treffer gefunden."_s,
         {u"Websuche: Wahl Lübeck"_s}, true, true},
        {"guardrail retry",
         [this] {
             routeAs(Art::antwort);
             // The first attempt takes the error and the retry takes the reply, so the turn ends
             // like a plain answer with one more chip.
             model->queueError(GenerationError::Kind::guardrailViolation);
             model->queueReply(capital);
         },
         u"Was ist die Hauptstadt von Deutschland?"_s, capital, {u"Filter-Fehlalarm, weiter mit lockererem Filter"_s},
         true, true},
        {"overflow retry",
         [this] {
             routeAs(Art::antwort);
             // Three requests follow the router here: the attempt that overflows, the summary of
             // the conversation, and the second attempt.
             model->queueError(GenerationError::Kind::exceededContextWindowSize);
             model->queueReply(u"Bisher nur eine Frage."_s);  // the summary of the conversation
             model->queueReply(capital);
         },
         u"Was ist die Hauptstadt von Deutschland?"_s, capital, {u"Verlauf verdichtet, um Platz zu schaffen"_s}, true,
         true},
        {"other error",
         [this] {
             routeAs(Art::antwort);
             // This error is not retried, so no reply is queued after it and the turn leaves
             // nothing to archive or learn from.
             model->queueError(GenerationError::Kind::decodingFailure);
         },
         u"Was ist die Hauptstadt von Deutschland?"_s, std::nullopt, {}, false, false},
    };

    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        startOver();
        // Has to follow startOver(), which replaces both the model that takes the replies and the
        // workers.
        road.arrange();

        send(road.message);

        // After a failed turn the user's question is still the last message, which counts as no
        // answer and no chips.
        const std::optional<QString> answer =
            last().isUser() ? std::nullopt : std::optional<QString>(last().text);
        EXPECT_EQ(answer, road.answer);
        EXPECT_EQ(last().isUser() ? QStringList() : last().tools, road.chips);
        EXPECT_EQ(!archived().isEmpty(), road.archived);
        EXPECT_EQ(!memoryUpdates.isEmpty(), road.memoryUpdated);
        // Exactly one change each way: a retry must not switch busy off and on again in between.
        EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
        EXPECT_FALSE(last().working);
        // A reply left over would mean that the turn made fewer requests than its road needs.
        EXPECT_EQ(model->pendingCount(), 0);
    }
}

TEST_F(TurnOutcomesTest, AFailedTurnShowsItsErrorAndKeepsTheQuestion) {
    routeAs(Art::antwort);
    model->queueError(GenerationError::Kind::decodingFailure);

    send(u"Was ist die Hauptstadt von Deutschland?"_s);

    ASSERT_EQ(chat.messages().size(), 1);
    EXPECT_TRUE(last().isUser());
    EXPECT_EQ(chat.error(), ModelErrors::description(GenerationError(GenerationError::Kind::decodingFailure, u"scripted"_s)));
}

TEST_F(TurnOutcomesTest, ANewChatDuringTheTurnStopsItWithoutWritingIntoTheNewOne) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const auto newChatWhileWorking = [this](TurnStep step) {
        workers.detectors[step] = [this](const ChainInput&) -> std::optional<TurnWorkers::StepJob> {
            return [this](TurnWorkers::ShowStatus) -> QCoro::Task<StepOutcome> {
                // The job empties the chat and still returns an answer with a topic, so the turn
                // has to notice the change after the job and discard both.
                chat.newChat();
                co_return StepAnswer{.text = u"Zu spät."_s, .topic = ChatModel::AgendaTopic{}};
            };
        };
    };
    const Case cases[] = {
        {"in a direct step", [&] { newChatWhileWorking(TurnStep::agenda); }},
        {"in the router's branch",
         [&] {
             // Replaces the standard agenda worker with one that takes nothing, so the message
             // gets past the direct step to the router.
             decline(TurnStep::agenda);
             newChatWhileWorking(TurnStep::searchFilter);
             routeAs(Art::suchfilter);
         }},
        {"while the answer streams",
         [this] {
             decline(TurnStep::agenda);
             routeAs(Art::antwort);
             model->queueReply(u"Eine lange Antwort, die niemand mehr liest."_s);
             QObject::connect(&chat, &ChatModel::messagesChanged, &chat, [this] {
                 // Fires once the answer is no longer marked as working, which is when its
                 // streamed text shows. The check for an empty list comes first because newChat()
                 // leaves no message for last() to return.
                 if (!chat.messages().isEmpty() && !last().isUser() && !last().working)
                     chat.newChat();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        c.arrange();

        send(u"Was steht morgen an?"_s);

        EXPECT_TRUE(chat.messages().isEmpty());
        EXPECT_EQ(chat.lastTopic(), std::nullopt);
        // The router has already judged the message in the second and third case, yet its
        // judgement must not show in the new chat.
        EXPECT_EQ(chat.lastRoutedArt(), std::nullopt);
        EXPECT_TRUE(archived().isEmpty());
        EXPECT_TRUE(memoryUpdates.isEmpty());
        EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
        // The third case's handler has the fixture's chat at both ends and would stay connected
        // after the case, starting a new chat in later turns.
        QObject::disconnect(&chat, &ChatModel::messagesChanged, &chat, nullptr);
    }
}

// Closing the chat window destroys its chat while a turn may still wait on a worker or the
// model; when the turn resumes it must neither touch the freed chat nor keep anything.
TEST_F(TurnOutcomesTest, AChatDestroyedDuringTheTurnEndsItWithoutTouchingTheChat) {
    std::unique_ptr<ChatModel> closing;
    // Destroys the chat on the next pass of the event loop, before the turn resumes.
    const auto closeSoon = [&closing] { QTimer::singleShot(0, [&closing] { closing.reset(); }); };
    // The zero timer is started before the wait of one millisecond, so the chat is gone by the
    // time the waiting worker goes on.
    const auto closeWhileWaiting = [&closeSoon]() -> QCoro::Task<> {
        closeSoon();
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool archived;  // the answer was kept before the chat went
    };
    const Case cases[] = {
        {"in a direct step",
         [&] {
             workers.detectors[TurnStep::agenda] = [&](const ChainInput&) -> std::optional<TurnWorkers::StepJob> {
                 return [&](TurnWorkers::ShowStatus) -> QCoro::Task<StepOutcome> {
                     // After this wait the job uses none of its captures and returns only values
                     // built on the spot.
                     co_await closeWhileWaiting();
                     co_return StepAnswer{.text = u"Zu spät."_s, .topic = ChatModel::AgendaTopic{}};
                 };
             };
         },
         false},
        {"while the answer streams",
         [&] {
             decline(TurnStep::agenda);
             routeAs(Art::antwort);
             model->queueReply(u"Eine lange Antwort, die niemand mehr liest, weil das Fenster zu ist."_s);
             // With the chat itself as context the connection ends when it is destroyed, so the
             // lambda is not called with closing empty. Several changes may each start a timer;
             // resetting an empty pointer does nothing.
             QObject::connect(closing.get(), &ChatModel::messagesChanged, closing.get(), [&] {
                 const QList<ChatMessage> messages = closing->messages();
                 if (!messages.isEmpty() && !messages.last().isUser() && !messages.last().working)
                     closeSoon();
             });
         },
         false},
        {"during the memory update",
         [&] {
             decline(TurnStep::agenda);
             routeAs(Art::antwort);
             model->queueReply(capital);
             workers.updateMemory = [&](MemoryUpdateRequest request) -> QCoro::Task<MemoryUpdateResult> {
                 // The request is recorded before the wait, so the count below shows that the
                 // update had begun when the chat was destroyed.
                 memoryUpdates.append(request);
                 co_await closeWhileWaiting();
                 co_return MemoryUpdateResult{.status = u"Kontext aktualisiert"_s};
             };
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // Created before arrange(), because the streaming case connects to it. The fixture's
        // send() drives its own chat, so workers and input are set on this one by hand.
        closing = std::make_unique<ChatModel>([] { return monday(); }, &ChatFixture::standInTool);
        c.arrange();
        closing->setWorkers(workers);
        closing->setInput(u"Was steht morgen an?"_s);

        TestTasks::wait(closing->send());

        // Makes sure the chat really went during the turn; otherwise the case would prove nothing.
        EXPECT_EQ(closing, nullptr);
        // The two results share one flag because only the last case gets as far as the answer
        // being kept and the update being asked for.
        EXPECT_EQ(archived().size(), c.archived ? 1 : 0);
        EXPECT_EQ(memoryUpdates.size(), c.archived ? 1 : 0);
    }
}
