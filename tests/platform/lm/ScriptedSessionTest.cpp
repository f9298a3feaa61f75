/*
 * Drives language model sessions against a scripted model that answers from a queue, so that
 * streaming, tool calls, structured records and errors can be tested without a real model. A test
 * queues items, sends requests through a session, and then looks at the answer, the session's
 * transcript and the calls the model recorded. One request may use up several items, since a tool
 * call and the reply after it belong together. The later tests cover script files, the names of
 * error kinds, and the moment at which a finished session is closed.
 */
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/ScriptedModel.h"
#include "support/RecordingTool.h"
#include "support/TestTasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

namespace {
using Kind = GenerationError::Kind;
using EntryKind = TranscriptEntry::Kind;

// Reduces a transcript to the kinds of its entries, so a whole conversation's shape can be
// compared in one assertion.
QList<EntryKind> kinds(const Transcript& transcript) {
    QList<EntryKind> result;
    for (const auto& entry : transcript.entries) {
        result.append(entry.kind);
    }
    return result;
}

// Runs a request that should fail and returns the kind of its error. It takes the task by value
// because waiting consumes it. Exceptions of other types pass through and fail the test on their
// own.
Kind failureKind(QCoro::Task<QString> task) {
    try {
        TestTasks::wait(std::move(task));
    } catch (const GenerationError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    // Only fills the return value: the failure is already recorded, so a caller that expects a
    // refusal cannot pass by accident.
    return Kind::refusal;
}

// Gives the structured requests something to break in three ways: a word outside the enum, a
// number outside 1 to 5, or a missing field.
const QJsonObject moodSchema{
    {"type", "object"},
    {"properties", QJsonObject{{"mood", QJsonObject{{"type", "string"}, {"enum", QJsonArray{"gut", "schlecht"}}}},
                               {"score", QJsonObject{{"type", "integer"}, {"minimum", 1}, {"maximum", 5}}}}},
    {"required", QJsonArray{"mood", "score"}},
};

class ScriptedSession : public ::testing::Test {
protected:
    // The fixture has to hold this handle, because the scripted model is uninstalled once the last
    // one is gone. A new fixture per test also means an empty queue and an empty list of calls.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};
}

TEST_F(ScriptedSession, StreamsGrowingSnapshotsEndingWithTheWholeReply) {
    model->queueReply("Morgen wird es in Malmö sonnig und warm.");
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "Sei kurz.");

    QStringList snapshots;
    // The callback stores into a local by reference, which works because the wait ends only after
    // the request has finished.
    const QString answer = TestTasks::wait(session.streamResponse(
        "Wetter?", {}, [&](const QString& snapshot) { snapshots.append(snapshot); }));

    EXPECT_EQ(answer, "Morgen wird es in Malmö sonnig und warm.");
    // At least three snapshots, so a reply delivered in one piece does not count as streamed.
    ASSERT_GE(snapshots.size(), 3);
    for (qsizetype i = 1; i < snapshots.size(); ++i) {
        // A snapshot holds the whole text so far, not just the new part, so each one begins with
        // its predecessor and is longer.
        EXPECT_TRUE(snapshots[i].startsWith(snapshots[i - 1])) << snapshots[i].toStdString();
        EXPECT_GT(snapshots[i].size(), snapshots[i - 1].size());
    }
    EXPECT_EQ(snapshots.last(), answer);
    EXPECT_EQ(kinds(session.transcript()),
              (QList<EntryKind>{EntryKind::instructions, EntryKind::prompt, EntryKind::response}));
    EXPECT_EQ(session.transcript().entries.last().text, answer);
}

TEST_F(ScriptedSession, ToolCallRunsTheRealToolAndTheNextReplyAnswers) {
    auto weather = std::make_shared<RecordingTool>("wetter", "Malmö: 21 Grad, sonnig");
    auto date = std::make_shared<RecordingTool>("aktuellesDatum", "Montag");
    // Both items are used by one request: the session runs the tool, hands its output back, and
    // the model goes on to the reply.
    model->queueToolCall("wetter", {{"ort", "Malmö"}});
    model->queueReply("In Malmö sind es 21 Grad.");
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {date, weather}, "Hilf.");

    QStringList snapshots;
    const QString answer = TestTasks::wait(session.streamResponse(
        "Wie warm ist es in Malmö?", {}, [&](const QString& snapshot) { snapshots.append(snapshot); }));

    EXPECT_EQ(answer, "In Malmö sind es 21 Grad.");
    ASSERT_EQ(weather->calls().size(), 1);
    EXPECT_EQ(weather->calls().first().value("ort").toString(), "Malmö");
    // The other tool was offered but not asked for, so it must not run.
    EXPECT_TRUE(date->calls().isEmpty());
    for (const QString& snapshot : snapshots) {
        // Text shown while the tool is being called must not differ from the final answer, or the
        // user would see it appear and vanish.
        EXPECT_TRUE(answer.startsWith(snapshot)) << "tool text leaked: " << snapshot.toStdString();
    }

    const Transcript transcript = session.transcript();
    EXPECT_EQ(kinds(transcript), (QList<EntryKind>{EntryKind::instructions, EntryKind::prompt, EntryKind::toolCalls,
                                                   EntryKind::toolOutput, EntryKind::response}));
    EXPECT_EQ(transcript.entries[2].toolCalls.first().toolName, "wetter");
    EXPECT_EQ(transcript.entries[3].text, "Malmö: 21 Grad, sonnig");
    // The output refers to its call by id, which ties the two together in the transcript.
    EXPECT_EQ(transcript.entries[3].toolCallId, transcript.entries[2].toolCalls.first().id);

    ASSERT_EQ(model->calls().size(), 1) << "a tool round is part of the same request";
    // The names keep the order in which the session was given its tools, not the order of use.
    EXPECT_EQ(model->calls().first().toolNames, (QStringList{"aktuellesDatum", "wetter"}));

    // A second call gets the same output: the recording tool hands out copies.
    model->queueToolCall("wetter", {{"ort", "Lund"}});
    model->queueReply("Auch dort.");
    TestTasks::wait(session.respond("Und in Lund?"));
    const QList<TranscriptEntry> entries = session.transcript().entries;
    // Counted from the end, since the first question's entries come before: the last entry is the
    // response, the one before it the tool's output.
    EXPECT_EQ(entries.at(entries.size() - 2).text, "Malmö: 21 Grad, sonnig");
}

TEST_F(ScriptedSession, ToolCallOfAToolTheSessionLacksFails) {
    model->queueToolCall("websuche", {});
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
    // A call to an unknown tool ends the request as unusable model output; it is not skipped.
    EXPECT_EQ(failureKind(session.respond("Suche")), Kind::decodingFailure);
}

TEST_F(ScriptedSession, StructuredRecordIsCheckedAgainstItsSchema) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "Bewerte.");

    model->queueStructured({{"mood", "gut"}, {"score", 4}});
    const QJsonObject record = TestTasks::wait(session.respond("Wie war es?", moodSchema));
    EXPECT_EQ(record, (QJsonObject{{"mood", "gut"}, {"score", 4}}));

    // Each record breaks one rule and keeps the others, so a case that is accepted points to the
    // check that failed.
    const struct {
        const char* name;
        QJsonObject record;
    } invalid[] = {
        {"word outside the enum", {{"mood", "super"}, {"score", 4}}},
        {"number above the range", {{"mood", "gut"}, {"score", 6}}},
        {"missing field", {{"mood", "gut"}}},
    };
    for (const auto& testCase : invalid) {
        model->queueStructured(testCase.record);
        // Written out here because failureKind() takes a task that gives text, while a request
        // with a schema gives a JSON object. The same session serves all cases, so a failed
        // request must leave it usable.
        try {
            TestTasks::wait(session.respond("Wie war es?", moodSchema));
            ADD_FAILURE() << testCase.name << " was accepted";
        } catch (const GenerationError& error) {
            EXPECT_EQ(error.kind(), Kind::decodingFailure) << testCase.name;
        }
    }

    // Plain text in answer to a request with a schema has to fail too, instead of giving an empty
    // object.
    model->queueReply("kein JSON");
    EXPECT_THROW(TestTasks::wait(session.respond("Wie war es?", moodSchema)), GenerationError);
}

TEST_F(ScriptedSession, RecordsWhatEachSessionWasAsked) {
    auto table = std::make_shared<RecordingTool>("tabelle", "");
    const SystemLanguageModel permissive(SystemLanguageModel::UseCase::general,
                                         SystemLanguageModel::Guardrails::permissiveContentTransformations);
    // The queue belongs to the model and not to a session: the first request takes the text, the
    // second the record, whichever session sends it.
    model->queueReply("eins");
    model->queueStructured({{"mood", "gut"}, {"score", 1}});
    LanguageModelSession chat(SystemLanguageModel::defaultModel(), {table}, "Chat-Regeln");
    LanguageModelSession router(permissive, {}, "Router-Regeln");

    TestTasks::wait(chat.streamResponse("Hallo", {}, [](const QString&) {}));
    GenerationOptions limited = GenerationOptions::greedySampling();
    limited.maximumResponseTokens = 64;
    // The last argument keeps the schema out of the prompt; the recorded call still carries it,
    // next to a flag that says so.
    TestTasks::wait(router.respond("Einordnen", moodSchema, limited, false));

    const QList<ScriptedCall> calls = model->calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].instructions, "Chat-Regeln");
    EXPECT_EQ(calls[0].prompt, "Hallo");
    EXPECT_EQ(calls[0].toolNames, QStringList{"tabelle"});
    EXPECT_EQ(calls[0].model, SystemLanguageModel::defaultModel());
    // An empty options argument means the defaults: sampling that is not greedy, and the default
    // token limit.
    EXPECT_FALSE(calls[0].options.greedy);
    EXPECT_EQ(calls[0].options.maximumResponseTokens, GenerationOptions::defaultMaximumResponseTokens);
    EXPECT_TRUE(calls[0].streamed);
    EXPECT_FALSE(calls[0].schema);

    // Two sessions on one backend need ids of their own, or their conversations could not be told
    // apart.
    EXPECT_NE(calls[1].session, calls[0].session);
    EXPECT_EQ(calls[1].instructions, "Router-Regeln");
    EXPECT_EQ(calls[1].model, permissive);
    EXPECT_EQ(calls[1].options, limited);
    EXPECT_EQ(calls[1].schema, moodSchema);
    EXPECT_FALSE(calls[1].includeSchemaInPrompt);
    EXPECT_FALSE(calls[1].streamed);
}

TEST_F(ScriptedSession, ErrorsOfEveryKindReachTheCallerAfterTheirPartialText) {
    for (const Kind kind : {Kind::exceededContextWindowSize, Kind::guardrailViolation, Kind::refusal,
                            Kind::decodingFailure, Kind::assetsUnavailable, Kind::unsupportedLanguageOrLocale,
                            Kind::rateLimited, Kind::concurrentRequests}) {
        // The text is delivered as a snapshot before the error is raised, as when an answer breaks
        // off halfway.
        model->queueError(kind, "Das Wetter in");
        // A new session for each kind, so the prompt left by one failure does not carry over into
        // the next.
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
        QString shown;
        EXPECT_EQ(failureKind(session.streamResponse("Wetter?", {}, [&](const QString& s) { shown = s; })), kind);
        EXPECT_EQ(shown, "Das Wetter in") << GenerationError::toString(kind).toStdString();
        EXPECT_TRUE(session.transcript().endsWithPrompt()) << "the failed prompt stays for a retry to drop";
    }
}

TEST_F(ScriptedSession, RetryOnAnotherModelContinuesTheTranscriptWithoutTheRefusedPrompt) {
    // The first session uses the reply and the error, and the retry takes what remains.
    model->queueReply("Erste Antwort");
    model->queueError(Kind::guardrailViolation);
    model->queueReply("Zweite Antwort");
    LanguageModelSession first(SystemLanguageModel::defaultModel(), {}, "Regeln");
    TestTasks::wait(first.respond("Erste Frage"));
    EXPECT_EQ(failureKind(first.respond("Zweite Frage")), Kind::guardrailViolation);

    Transcript kept = first.transcript();
    ASSERT_TRUE(kept.endsWithPrompt());
    // Without this the refused question would stand in the transcript twice, once from the failed
    // attempt and once from the retry.
    kept.entries.removeLast();
    const SystemLanguageModel permissive(SystemLanguageModel::UseCase::general,
                                         SystemLanguageModel::Guardrails::permissiveContentTransformations);
    LanguageModelSession retry(permissive, {}, kept);
    EXPECT_EQ(TestTasks::wait(retry.respond("Zweite Frage")), "Zweite Antwort");

    // The recorded transcript already includes the new prompt. With the refused one dropped it has
    // four entries; had it been kept, there would be five.
    const ScriptedCall call = model->calls().last();
    EXPECT_EQ(call.model, permissive);
    EXPECT_EQ(call.instructions, "Regeln");
    EXPECT_EQ(kinds(call.transcript), (QList<EntryKind>{EntryKind::instructions, EntryKind::prompt,
                                                        EntryKind::response, EntryKind::prompt}));
    EXPECT_EQ(call.transcript.entries[1].text, "Erste Frage");
}

TEST_F(ScriptedSession, SecondRequestWhileAnsweringIsRejected) {
    model->queueReply("eins");
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
    // The task is held without being waited for, so the request is under way while the second one
    // is made.
    auto running = session.respond("erste");
    EXPECT_TRUE(session.isResponding());
    // The second request is turned away without disturbing the first, which still gets the only
    // reply in the queue.
    EXPECT_EQ(failureKind(session.respond("zweite")), Kind::concurrentRequests);
    EXPECT_EQ(TestTasks::wait(std::move(running)), "eins");
    EXPECT_FALSE(session.isResponding());
}

TEST_F(ScriptedSession, EmptyQueueAndUnavailableModelFail) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
    // A request with nothing queued fails at once, so a test that forgets a reply does not hang.
    EXPECT_EQ(failureKind(session.respond("Hallo")), Kind::decodingFailure);

    // Availability is looked up per request: the session opened before this change is affected as
    // well.
    model->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    model->queueReply("nie");
    const SystemLanguageModel system = SystemLanguageModel::defaultModel();
    EXPECT_EQ(system.availability().reason(), "no model file");
    EXPECT_EQ(failureKind(session.respond("Hallo")), Kind::assetsUnavailable);
    EXPECT_THROW(TestTasks::wait(system.tokenCount("Hallo")), GenerationError);
    // The reply is still queued, which shows that an unavailable model refuses before it takes an
    // item.
    EXPECT_EQ(model->pendingCount(), 1);
}

TEST_F(ScriptedSession, TokenCountAndAvailabilityGoThroughTheInstalledModel) {
    const SystemLanguageModel system = SystemLanguageModel::defaultModel();
    EXPECT_TRUE(system.availability().isAvailable());
    EXPECT_TRUE(TestTasks::wait(system.prepare()).isAvailable());
    // The text has 13 characters, which the scripted model counts as 4 tokens.
    EXPECT_EQ(TestTasks::wait(system.tokenCount("zwölf Zeichen")), 4);
}

TEST_F(ScriptedSession, WaitingForTheModelKeepsItsReasonForEveryCaller) {
    const ModelAvailability missing =
        ModelAvailability::unavailable(ModelAvailability::Reason::failedToLoad, "/models/broken.gguf");
    model->setAvailability(missing);
    const SystemLanguageModel system = SystemLanguageModel::defaultModel();
    // Waiting on a model that failed to load returns the failure with its detail instead of
    // throwing, and a second wait gets the same answer.
    EXPECT_EQ(TestTasks::wait(system.prepare()), missing);
    EXPECT_EQ(TestTasks::wait(system.prepare()), missing);
    EXPECT_EQ(system.availability(), missing);
}

TEST(ScriptedModelInstall, DroppingTheHandleUninstallsIt) {
    // A weak pointer watches the model without keeping it alive.
    std::weak_ptr<ScriptedModel> weak;
    {
        auto model = ScriptedModel::install();
        weak = model;
        EXPECT_EQ(LanguageModelBackend::shared(), model);
    }
    // Installing holds no owning reference; otherwise the model would live on into later tests.
    EXPECT_TRUE(weak.expired());
    // With the scripted model gone there is still a backend to ask, so callers need not handle
    // null.
    EXPECT_NE(LanguageModelBackend::shared(), nullptr);
}

TEST(ScriptedModelScript, ReadsItemsAndLogsCalls) {
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath("script.json");
    QFile script(scriptPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"({"items": [
        {"toolCall": {"name": "rechner", "arguments": {"ausdruck": "2+2"}}},
        {"reply": "Das ergibt 4."},
        {"structured": {"mood": "gut", "score": 2}},
        {"error": "exceededContextWindowSize"}
    ]})");
    // Closing writes out the buffered text, which has to be on disk before the script is read.
    script.close();

    auto model = ScriptedModel::fromScriptFile(scriptPath);
    model->setCallLog(dir.filePath("calls.jsonl"));
    // A model read from a script is not installed by itself, unlike one from
    // ScriptedModel::install().
    LanguageModelBackend::install(model);
    auto calculator = std::make_shared<RecordingTool>("rechner", "4");
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {calculator}, "Rechne.");

    // Uses the first two items, the tool call and the reply.
    EXPECT_EQ(TestTasks::wait(session.respond("2+2?")), "Das ergibt 4.");
    EXPECT_EQ(calculator->calls().first().value("ausdruck").toString(), "2+2");
    EXPECT_EQ(TestTasks::wait(session.respond("Laune?", moodSchema)).value("score").toInt(), 2);
    EXPECT_EQ(failureKind(session.respond("Mehr")), Kind::exceededContextWindowSize);

    QFile log(dir.filePath("calls.jsonl"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Trimming removes the final line break, which would otherwise add an empty entry to the
    // split.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    // Four items give three lines, because the tool round shares the line of its request. The
    // request that failed is logged too.
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(first.value("prompt").toString(), "2+2?");
    EXPECT_EQ(first.value("instructions").toString(), "Rechne.");
    EXPECT_EQ(first.value("tools").toArray(), QJsonArray{"rechner"});
}

TEST(ScriptedModelScript, RejectsBrokenScripts) {
    QTemporaryDir dir;
    // The cases run from text that is no JSON at all to valid JSON with one unknown word, which
    // must be rejected and not ignored.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"not JSON", "items: []"},
        {"unknown item", R"({"items": [{"song": "la"}]})"},
        {"unknown error kind", R"({"items": [{"error": "oops"}]})"},
        {"unknown availability", R"({"availability": "sleepy", "items": []})"},
    };
    for (const auto& testCase : cases) {
        QFile file(dir.filePath("broken.json"));
        // The cases share one file name, so each must start from an empty file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testCase.content);
        file.close();
        EXPECT_THROW(ScriptedModel::fromScriptFile(file.fileName()), std::runtime_error) << testCase.name;
    }
    // A missing file raises the same exception type as broken content, so a caller handles both
    // alike.
    EXPECT_THROW(ScriptedModel::fromScriptFile(dir.filePath("missing.json")), std::runtime_error);
}

TEST(GenerationErrorNames, RoundTripThroughTheirRawNames) {
    for (const char* name : {"exceededContextWindowSize", "guardrailViolation", "refusal", "decodingFailure",
                             "assetsUnavailable", "unsupportedLanguageOrLocale", "rateLimited",
                             "concurrentRequests"}) {
        const auto kind = GenerationError::fromString(name);
        // Fatal, because the value is read in the next line.
        ASSERT_TRUE(kind) << name;
        EXPECT_EQ(GenerationError::toString(*kind), name);
    }
    // Only whole names count; the beginning of a valid one gives no kind.
    EXPECT_FALSE(GenerationError::fromString("guardrail"));
    EXPECT_EQ(GenerationError(Kind::refusal, "nein").description(), "refusal: nein");
}

namespace {
// Logs when sessions ask for answers and when they are closed; an answer comes from the
// event loop, as a real model's does.
class SessionLog final : public LanguageModelBackend {
public:
    ModelAvailability availability() override { return ModelAvailability::available(); }
    QCoro::Task<ModelAvailability> prepare() override { co_return ModelAvailability::available(); }
    QCoro::Task<int> tokenCount(QString text) override { co_return int(text.size() / 4); }
    // Ids start at 1 and follow the order of opening, which is what makes the expected log
    // predictable.
    int openSession() override { return ++m_sessions; }
    void closeSession(int session) override { events.append(QStringLiteral("close %1").arg(session)); }
    QCoro::Task<ModelReply> generate(int session, ModelRequest, SnapshotHandler) override {
        // Logged before the first suspension, so the entry marks the start of a request and not
        // its answer.
        events.append(QStringLiteral("answer %1").arg(session));
        // Even a wait of zero milliseconds suspends the task, so the caller resumes from the event
        // loop and not inside its own call.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return ModelReply{QStringLiteral("Gut."), {}};
    }

    // Requests and closings go into one list, because the test is about their order relative to
    // each other.
    QStringList events;

private:
    int m_sessions = 0;
};

// The inner block ends the side job's session before the chat's is created. Both run in one
// coroutine, so no turn of the event loop is sure to come in between.
QCoro::Task<> sideJobThenChat() {
    {
        LanguageModelSession sideJob(SystemLanguageModel::defaultModel(), {}, "Ordne ein.");
        co_await sideJob.respond("Was ist das?");
    }
    LanguageModelSession chat(SystemLanguageModel::defaultModel(), {}, "Antworte kurz.");
    co_await chat.respond("Wie geht es?");
}
}

// The next request starts in the very continuation of the side job's answer: the side job's
// slot must be free by then, or the chat makes a window of its own beside it.
TEST(SessionClosing, ASessionDoneAnsweringIsClosedBeforeTheNextRequestStarts) {
    const auto backend = std::make_shared<SessionLog>();
    LanguageModelBackend::install(backend);

    TestTasks::wait(sideJobThenChat());

    // If closing were put off to a later turn of the event loop, "answer 2" would come before
    // "close 1". The chat's own session closes when the coroutine ends, which is before the wait
    // returns.
    EXPECT_EQ(backend->events.join(", ").toStdString(), "answer 1, close 1, answer 2, close 2");
}
