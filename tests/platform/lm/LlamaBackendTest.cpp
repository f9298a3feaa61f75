#include "documents/Belegdaten.h"
#include "engine/Routing.h"
#include "engine/SuchFilter.h"
#include "memory/ContextResolver.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/LlamaBackend.h"
#include "support/BusyProcessors.h"
#include "support/RecordingTool.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"
#include "tools/personal/ContactsTool.h"
#include "tools/web/RouteTool.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

namespace {
GenerationOptions shortGreedy(int tokens) {
    GenerationOptions options = GenerationOptions::greedySampling();
    options.maximumResponseTokens = tokens;
    return options;
}

// One loaded tiny model for all tests here; a small window keeps the overflow test cheap.
std::shared_ptr<LlamaBackend> tinyModel() {
    static const auto backend = std::make_shared<LlamaBackend>(
        QStringLiteral(VELMORA_TINY_MODEL), LlamaEngine::Settings{4, 512, 2});
    return backend;
}

class TinyModel : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageModelBackend::install(backend);
        ASSERT_TRUE(TestTasks::wait(backend->prepare()).isAvailable())
            << backend->availability().detail.toStdString();
    }

    std::shared_ptr<LlamaBackend> backend = tinyModel();
};

GenerationError::Kind failureKind(QCoro::Task<QString> task) {
    try {
        TestTasks::wait(std::move(task));
    } catch (const GenerationError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    return GenerationError::Kind::refusal;
}
}

TEST_F(TinyModel, LoadsAndCountsTokensOfTheTextItself) {
    const SystemLanguageModel model = SystemLanguageModel::defaultModel();
    EXPECT_TRUE(model.availability().isAvailable());
    EXPECT_EQ(backend->slotContext(), 512);
    EXPECT_EQ(TestTasks::wait(model.tokenCount("Hello world")), 2);
    EXPECT_EQ(TestTasks::wait(model.tokenCount("")), 0);
    // Special-token text counts as plain text, not as one control token.
    EXPECT_GT(TestTasks::wait(model.tokenCount("<|im_end|>")), 1);
}

TEST_F(TinyModel, StreamedSnapshotsGrowAndEndWithTheAnswer) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "Antworte kurz.");
    QStringList snapshots;
    const QString answer = TestTasks::wait(session.streamResponse(
        "Wie ist das Wetter?", shortGreedy(6), [&](const QString& s) { snapshots.append(s); }));

    ASSERT_FALSE(answer.isEmpty());
    ASSERT_GE(snapshots.size(), 2);
    for (qsizetype i = 1; i < snapshots.size(); ++i) {
        EXPECT_TRUE(snapshots[i].startsWith(snapshots[i - 1])) << snapshots[i].toStdString();
    }
    EXPECT_EQ(snapshots.last(), answer);
    EXPECT_EQ(session.transcript().entries.last().text, answer);
}

// Default sampling picks the best few logits itself and hands only those to llama.cpp's
// samplers; at temperature zero that must come out as greedy decoding does.
TEST_F(TinyModel, SamplingAtTemperatureZeroAnswersAsGreedyDecodingDoes) {
    GenerationOptions sampling;
    sampling.temperature = 0.0;
    sampling.maximumResponseTokens = 24;
    LanguageModelSession greedy(SystemLanguageModel::defaultModel(), {}, "Antworte kurz.");
    LanguageModelSession sampled(SystemLanguageModel::defaultModel(), {}, "Antworte kurz.");

    const QString expected = TestTasks::wait(greedy.respond("Wie ist das Wetter?", shortGreedy(24)));
    EXPECT_EQ(TestTasks::wait(sampled.respond("Wie ist das Wetter?", sampling)), expected);
    EXPECT_EQ(backend->lastStats().generatedTokens, 24);
}

TEST_F(TinyModel, StructuredRecordFollowsItsSchema) {
    const QJsonObject schema{
        {"type", "object"},
        {"properties", QJsonObject{{"stimmung", QJsonObject{{"enum", QJsonArray{"gut", "schlecht"}}}},
                                   {"punkte", QJsonObject{{"type", "integer"}, {"minimum", 1}, {"maximum", 5}}}}},
        {"required", QJsonArray{"stimmung", "punkte"}},
        {"additionalProperties", false},
    };
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "Bewerte.");
    const QJsonObject record = TestTasks::wait(session.respond("Wie war der Tag?", schema, shortGreedy(48)));

    EXPECT_TRUE(QStringList({"gut", "schlecht"}).contains(record.value("stimmung").toString()));
    const int points = record.value("punkte").toInt(-1);
    EXPECT_GE(points, 1);
    EXPECT_LE(points, 5);
    EXPECT_EQ(record.size(), 2);
    // The grammar keeps the declared order, not the alphabetical one of QJsonObject.
    const QString written = session.transcript().entries.last().text;
    EXPECT_LT(written.indexOf("stimmung"), written.indexOf("punkte")) << written.toStdString();
}

// Greedy decoding under a grammar looks for the best allowed token down the ranking itself;
// llama.cpp's sampler at temperature zero checks the whole vocabulary. Both must write the
// same record, token for token, through a grammar with free text and optional whitespace.
TEST_F(TinyModel, GreedyRecordIsTheOneSamplingAtTemperatureZeroWrites) {
    const QJsonObject schema{
        {"type", "object"},
        {"properties", QJsonObject{{"stimmung", QJsonObject{{"enum", QJsonArray{"gut", "schlecht"}}}},
                                   {"notiz", QJsonObject{{"type", "string"}, {"maxLength", 40}}},
                                   {"punkte", QJsonObject{{"type", "integer"}, {"minimum", 1}, {"maximum", 5}}}}},
        {"required", QJsonArray{"stimmung", "notiz", "punkte"}},
        {"additionalProperties", false},
    };
    const auto record = [&](GenerationOptions options) {
        options.maximumResponseTokens = 120;
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "Bewerte.");
        TestTasks::wait(session.respond("Wie war der Tag?", schema, options));
        return session.transcript().entries.last().text;
    };
    GenerationOptions sampling;
    sampling.temperature = 0.0;

    const QString greedy = record(GenerationOptions::greedySampling());
    EXPECT_TRUE(greedy.contains("\"notiz\"")) << greedy.toStdString();
    EXPECT_EQ(greedy, record(sampling));
}

TEST_F(TinyModel, RequiredToolCallRunsTheToolAndFeedsItsOutputBack) {
    const QJsonObject parameters{
        {"type", "object"},
        {"properties", QJsonObject{{"ort", QJsonObject{{"enum", QJsonArray{"Malmö", "Lund"}}}}}},
        {"required", QJsonArray{"ort"}},
    };
    auto weather = std::make_shared<RecordingTool>("wetter", "Sonnig, 21 Grad", parameters);
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {weather}, "Nutze Tools.");
    GenerationOptions options = shortGreedy(120);
    options.toolChoiceRequired = true;

    QStringList snapshots;
    TestTasks::wait(session.streamResponse("Wetter in Lund?", options,
                                           [&](const QString& s) { snapshots.append(s); }));

    ASSERT_EQ(weather->calls().size(), 1);
    EXPECT_TRUE(QStringList({"Malmö", "Lund"}).contains(weather->calls().first().value("ort").toString()));
    const Transcript transcript = session.transcript();
    ASSERT_GE(transcript.entries.size(), 5);
    EXPECT_EQ(transcript.entries[2].kind, TranscriptEntry::Kind::toolCalls);
    EXPECT_EQ(transcript.entries[3].kind, TranscriptEntry::Kind::toolOutput);
    EXPECT_EQ(transcript.entries[3].text, "Sonnig, 21 Grad");
    EXPECT_EQ(transcript.entries.last().kind, TranscriptEntry::Kind::response);
    for (const QString& snapshot : snapshots) {
        EXPECT_FALSE(snapshot.contains("tool_call")) << snapshot.toStdString();
        EXPECT_FALSE(snapshot.contains("\"arguments\"")) << snapshot.toStdString();
    }
}

TEST_F(TinyModel, PromptBeyondTheWindowFailsBeforeDecoding) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
    const QString longPrompt = QString("Ein Satz über das Wetter. ").repeated(100);
    EXPECT_EQ(failureKind(session.respond(longPrompt, shortGreedy(4))),
              GenerationError::Kind::exceededContextWindowSize);
    EXPECT_GT(backend->lastStats().promptTokens, 512);
    EXPECT_EQ(backend->lastStats().decodedTokens, 0);
    EXPECT_EQ(backend->lastStats().generatedTokens, 0);
}

// Tokenizing a prompt of millions of characters took minutes and gigabytes before it was
// refused: its length alone must refuse it, before any token is made.
TEST_F(TinyModel, HugePromptIsRefusedBeforeItIsTokenized) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
    const QString hugePrompt = QString("Ein Satz über das Wetter. ").repeated(80'000);
    EXPECT_EQ(failureKind(session.respond(hugePrompt, shortGreedy(4))),
              GenerationError::Kind::exceededContextWindowSize);
    EXPECT_EQ(backend->lastStats().promptTokens, 0);
}

// The refusal by length must never hit a prompt that fits, even one of the longest tokens.
TEST_F(TinyModel, PromptOfLongTokensNearTheLimitIsAnswered) {
    const SystemLanguageModel model = SystemLanguageModel::defaultModel();
    const QString longToken = QString("=").repeated(64);
    ASSERT_EQ(TestTasks::wait(model.tokenCount(longToken)), 1);
    const QString prompt = longToken.repeated(480);
    ASSERT_EQ(TestTasks::wait(model.tokenCount(prompt)), 480);

    LanguageModelSession session(model, {}, "");
    EXPECT_NO_THROW(TestTasks::wait(session.respond(prompt, shortGreedy(2))));
    EXPECT_GT(backend->lastStats().promptTokens, 480);
    EXPECT_LT(backend->lastStats().promptTokens, 512);
}

TEST_F(TinyModel, NextTurnDecodesOnlyWhatIsNewEvenAfterASideJob) {
    LanguageModelSession chat(SystemLanguageModel::defaultModel(), {}, "Du bist ein hilfreicher Assistent.");
    TestTasks::wait(chat.respond("Erzähl mir etwas über Schweden.", shortGreedy(4)));
    const int firstPrompt = backend->lastStats().promptTokens;

    LanguageModelSession router(SystemLanguageModel::defaultModel(), {}, "Ordne die Frage ein.");
    TestTasks::wait(router.respond("Welche Art Frage ist das?", shortGreedy(2)));

    const QString next = QStringLiteral("Und über Norwegen?");
    TestTasks::wait(chat.respond(next, shortGreedy(4)));
    const LlamaStepStats stats = backend->lastStats();
    EXPECT_GE(stats.reusedTokens, firstPrompt);
    const int newTokens = TestTasks::wait(SystemLanguageModel::defaultModel().tokenCount(next));
    EXPECT_LE(stats.decodedTokens, newTokens + 12) << "reused " << stats.reusedTokens << " of "
                                                   << stats.promptTokens;
}

// The router's session ends before the chat's answer starts; the answer shares only an
// opening with it, so the router's cache must wait for the next router in its slot.
TEST_F(TinyModel, AChatsFirstAnswerLeavesAFinishedRoutersCacheWhileASlotIsEmpty) {
    const QString routing = QStringLiteral("Heute ist Montag. Ordne die Frage ein. Antworte nur mit der Art der Frage.");
    int routerPrompt = 0;
    {
        LanguageModelSession router(SystemLanguageModel::defaultModel(), {}, routing);
        TestTasks::wait(router.respond("Welche Art Frage ist das?", shortGreedy(2)));
        routerPrompt = backend->lastStats().promptTokens;
    }
    LanguageModelSession chat(SystemLanguageModel::defaultModel(), {}, "Heute ist Montag. Du bist ein hilfreicher Assistent.");
    chat.setCachePriority(CachePriority::conversation);
    TestTasks::wait(chat.respond("Erzähl mir etwas über Schweden.", shortGreedy(4)));

    LanguageModelSession nextRouter(SystemLanguageModel::defaultModel(), {}, routing);
    TestTasks::wait(nextRouter.respond("Welche Art Frage ist das hier?", shortGreedy(2)));
    EXPECT_GT(backend->lastStats().reusedTokens, routerPrompt / 2)
        << "decoded " << backend->lastStats().decodedTokens << " of " << backend->lastStats().promptTokens;
}

TEST_F(TinyModel, TheChatKeepsItsCacheWhileMoreSideJobsLiveThanSlots) {
    LanguageModelSession chat(SystemLanguageModel::defaultModel(), {}, "Du bist ein hilfreicher Assistent.");
    chat.setCachePriority(CachePriority::conversation);
    TestTasks::wait(chat.respond("Erzähl mir etwas über Schweden.", shortGreedy(4)));
    const int firstPrompt = backend->lastStats().promptTokens;

    // Four side jobs stay alive: with the chat, one more session than the four slots.
    std::vector<std::unique_ptr<LanguageModelSession>> sideJobs;
    QList<int> sidePrompts;
    for (const char* job : {"Ordne die Frage ein.", "Lies den Beleg aus.", "Schreib die Frage um.", "Finde den Ort."}) {
        sideJobs.push_back(std::make_unique<LanguageModelSession>(SystemLanguageModel::defaultModel(), ToolList{}, job));
        TestTasks::wait(sideJobs.back()->respond("Welche Art Frage ist das?", shortGreedy(2)));
        sidePrompts.append(backend->lastStats().promptTokens);
    }

    TestTasks::wait(chat.respond("Und über Norwegen?", shortGreedy(4)));
    EXPECT_GE(backend->lastStats().reusedTokens, firstPrompt)
        << "decoded " << backend->lastStats().decodedTokens << " of " << backend->lastStats().promptTokens;
    // The slot that went was the least recently used side job's: it decodes its first exchange again.
    TestTasks::wait(sideJobs.front()->respond("Und das?", shortGreedy(2)));
    EXPECT_LT(backend->lastStats().reusedTokens, sidePrompts.first());
}

// Each short structured job stops at a cap; its longest proper record, counted by a real
// tokenizer, must still fit.
TEST_F(TinyModel, EachShortStructuredJobsCapHoldsItsLongestRecord) {
    const auto text = [](qsizetype length) {
        return QStringLiteral("Größere Änderungen über 1.234,56 € für Jörg Weiß! ").repeated(20).left(length);
    };
    struct Case {
        const char* job;
        QJsonObject record;
        int cap;
    };
    const Case cases[] = {
        {"router",
         QJsonObject{{"art", "uebersetzen"}, {"suchanfrage", text(60)}, {"thema", text(30)}, {"text", text(400)},
                     {"zielsprache", "Schwedisch"}},
         Routing::maxRecordTokens},
        {"resolver", QJsonObject{{"frage", text(250)}}, ContextResolver::maxRecordTokens},
        {"receipt",
         Belegdaten{text(80), "31.12.2025", "1.234,56", "EUR", "RE-2025-000123", text(80)}.toJson(),
         Belegdaten::maxRecordTokens},
        {"search filter", SuchFilter{text(40), 100, true}.toJson(), SuchFilter::maxRecordTokens},
        {"route places", QJsonObject{{"ziel", text(40)}, {"start", text(40)}}, RouteTool::Ziel::maxRecordTokens},
        {"text message", QJsonObject{{"text", text(300)}}, ContactsTool::kurznachrichtMaxTokens},
    };
    for (const Case& c : cases) {
        const QString written = QString::fromUtf8(QJsonDocument(c.record).toJson(QJsonDocument::Compact));
        const int tokens = TestTasks::wait(SystemLanguageModel::defaultModel().tokenCount(written));
        EXPECT_LE(tokens, c.cap) << c.job;
        EXPECT_LT(c.cap, GenerationOptions::defaultMaximumResponseTokens) << c.job;
    }
}

TEST(LlamaBackendLoading, UnreadableFileReportsFailedToLoad) {
    const QString path = TestEnvironment::home() + "/broken.gguf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GGUF but not really a model");
    file.close();

    const auto backend = LanguageModelBackend::forModelFile(path);
    const ModelAvailability availability = TestTasks::wait(backend->prepare());
    EXPECT_EQ(availability.reason(), "failed to load");
    EXPECT_FALSE(availability.detail.isEmpty());
    EXPECT_THROW(TestTasks::wait(backend->tokenCount("Hallo")), GenerationError);
}

// A command that never asks the model must not pay for loading it.
TEST(LlamaBackendLoading, StartsOnlyWhenTheModelIsFirstNeeded) {
    LlamaBackend backend(QStringLiteral(VELMORA_TINY_MODEL), LlamaEngine::Settings{4, 512, 2});
    QTest::qWait(800);  // a tiny model would have loaded meanwhile
    EXPECT_EQ(backend.availability(), ModelAvailability::unavailable(ModelAvailability::Reason::modelNotReady));
    EXPECT_EQ(backend.slotContext(), 0);

    EXPECT_TRUE(TestTasks::wait(backend.prepare()).isAvailable());
    EXPECT_EQ(backend.slotContext(), 512);
}

// Threads that spin against busy processors wait for each other at every step: a reply
// takes only the idle ones, unless the user set the count.
TEST(LlamaBackendThreads, AReplyUsesTheIdleProcessorsUnlessTheUserSetACount) {
    const int processors = QThread::idealThreadCount();
    const int busy = std::max(processors / 2, 1);
    struct Case {
        QVariant setting;
        int fewest;
        int most;
    };
    const Case cases[] = {
        {QVariant(), 1, std::max(processors - busy, 1)},
        {0, 1, std::max(processors - busy, 1)},
        {3, std::min(3, processors), std::min(3, processors)},
        {-5, 1, std::max(processors - busy, 1)},
    };
    for (const Case& c : cases) {
        QSettings().setValue("threads", c.setting);
        const auto backend = std::dynamic_pointer_cast<LlamaBackend>(
            LanguageModelBackend::forModelFile(QStringLiteral(VELMORA_TINY_MODEL)));
        ASSERT_TRUE(backend);
        LanguageModelBackend::install(backend);
        ASSERT_TRUE(TestTasks::wait(backend->prepare()).isAvailable());

        const BusyProcessors load(busy);
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
        TestTasks::wait(session.respond("Wie ist das Wetter?", shortGreedy(2)));
        EXPECT_GE(backend->lastStats().threads, c.fewest) << c.setting.toString().toStdString();
        EXPECT_LE(backend->lastStats().threads, c.most) << c.setting.toString().toStdString();
    }
    QSettings().remove("threads");
}

// More threads than processors only wait for each other (64 took a minute for "Hallo"), and
// counts in the thousands crashed llama.cpp's pool or asked it for a terabyte.
TEST(LlamaBackendThreads, ACountAboveTheProcessorsIsHeldToThem) {
    const int processors = QThread::idealThreadCount();
    std::shared_ptr<LlamaBackend> backend;
    for (const int setting : {64, 100000, 2147483647}) {
        QSettings().setValue("threads", setting);
        backend = std::dynamic_pointer_cast<LlamaBackend>(
            LanguageModelBackend::forModelFile(QStringLiteral(VELMORA_TINY_MODEL)));
        ASSERT_TRUE(backend);
        ASSERT_TRUE(TestTasks::wait(backend->prepare()).isAvailable());
        EXPECT_EQ(backend->threads(), processors) << setting;
    }
    // The last, the largest, answers on as many threads as there are processors.
    LanguageModelBackend::install(backend);
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "");
    TestTasks::wait(session.respond("Hallo", shortGreedy(1)));
    EXPECT_EQ(backend->lastStats().threads, processors);
    QSettings().remove("threads");
}

// The process may end only once its model thread has left llama.cpp: stopping ends a load or
// an answer in progress, waits for the thread, and leaves the backend refusing further work.
TEST(LlamaBackendStopping, StopDuringLoadingFailsTheLoadForEveryoneWaiting) {
    LlamaBackend backend(QStringLiteral(VELMORA_TINY_MODEL), LlamaEngine::Settings{4, 512, 2});
    auto loading = backend.prepare();
    backend.stop();

    EXPECT_EQ(TestTasks::wait(std::move(loading)).reason(), "failed to load");
    EXPECT_EQ(backend.availability().reason(), "failed to load");
    EXPECT_THROW(TestTasks::wait(backend.tokenCount("Hallo")), GenerationError);
}

TEST(LlamaBackendStopping, StoppingEveryBackendEndsAnAnswerBeforeItsEnd) {
    const auto backend = std::make_shared<LlamaBackend>(QStringLiteral(VELMORA_TINY_MODEL),
                                                        LlamaEngine::Settings{1, 512, 2});
    LanguageModelBackend::install(backend);
    ASSERT_TRUE(TestTasks::wait(backend->prepare()).isAvailable());
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, "Antworte kurz.");
    int snapshots = 0;
    // Left alone the answer would run until it filled the window.
    auto answering = session.streamResponse("Wie ist das Wetter?", shortGreedy(100000), [&](const QString&) {
        if (++snapshots == 1)
            LanguageModelBackend::stopAll();
    });

    EXPECT_EQ(failureKind(std::move(answering)), GenerationError::Kind::decodingFailure);
    EXPECT_GE(snapshots, 1);
    EXPECT_FALSE(backend->availability().isAvailable());
    LanguageModelSession later(SystemLanguageModel::defaultModel(), {}, "");
    EXPECT_EQ(failureKind(later.respond("Hallo", shortGreedy(2))), GenerationError::Kind::assetsUnavailable);
}

// A quit must not wait for work queued behind the answer it stops (the memory's learning pass
// asks the model several times after an answer): those requests end without reading their
// prompt, and the backend refuses at once, before its thread has even left the stopped step.
TEST(LlamaBackendStopping, RequestsQueuedBehindAStoppedAnswerEndWithoutReadingTheirPrompt) {
    const auto backend = std::make_shared<LlamaBackend>(QStringLiteral(VELMORA_TINY_MODEL),
                                                        LlamaEngine::Settings{2, 4096, 2});
    LanguageModelBackend::install(backend);
    ASSERT_TRUE(TestTasks::wait(backend->prepare()).isAvailable());
    LanguageModelSession answer(SystemLanguageModel::defaultModel(), {}, "Antworte kurz.");
    LanguageModelSession facts(SystemLanguageModel::defaultModel(), {}, "Finde Fakten.");
    LanguageModelSession title(SystemLanguageModel::defaultModel(), {}, "Gib einen Titel.");
    int snapshots = 0;
    auto answering = answer.streamResponse("Wie ist das Wetter?", shortGreedy(100000), [&](const QString&) {
        if (++snapshots == 1)
            backend->stop(QDeadlineTimer(0));
    });
    auto learning = facts.respond(QStringLiteral("Ich wohne in Malmö. ").repeated(200), shortGreedy(100000));
    auto naming = title.respond(QStringLiteral("Ich heiße Bruno. ").repeated(200), shortGreedy(100000));

    EXPECT_EQ(failureKind(std::move(answering)), GenerationError::Kind::decodingFailure);
    EXPECT_EQ(failureKind(std::move(learning)), GenerationError::Kind::decodingFailure);
    EXPECT_EQ(failureKind(std::move(naming)), GenerationError::Kind::decodingFailure);
    // Of the last request queued: nothing rendered, read or decoded.
    EXPECT_EQ(backend->lastStats().promptTokens, 0);
    EXPECT_EQ(backend->lastStats().renderSeconds, 0.0);
    EXPECT_FALSE(backend->availability().isAvailable());
    LanguageModelSession later(SystemLanguageModel::defaultModel(), {}, "");
    EXPECT_EQ(failureKind(later.respond("Hallo", shortGreedy(2))), GenerationError::Kind::assetsUnavailable);
    EXPECT_TRUE(backend->stop());
}
