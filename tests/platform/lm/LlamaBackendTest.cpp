#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/LlamaBackend.h"
#include "support/RecordingTool.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"

#include <QFile>
#include <QJsonArray>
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
