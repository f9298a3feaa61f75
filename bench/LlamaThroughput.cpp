// Prompt and generation speed of our llama.cpp backend against llama-bench built from the
// same source, on the same model file and thread count. Ours and llama-bench take turns round
// by round, so load from elsewhere on the machine falls on both alike; each ratio comes from
// the totals of one run. Generation is streamed as the chat streams it, greedy and with
// default sampling (llama-bench only decodes: what we spend choosing tokens counts against
// us). Two models: the tiny one, where a step is so short that per-token overhead shows, and
// a large random one of about 315M parameters with a real model's step. Goal: every
// generation ratio at least 0.95.
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "support/TestTasks.h"
#include "support/TinyModelBench.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>

namespace {
struct Workload {
    const char* name;
    QString path;
    int promptWords;
    int generatedTokens;
    int rounds;
};

// Tokens and the seconds they took, summed over rounds; for ours also the seconds spent
// outside llama.cpp's decoding (choosing tokens, parsing snapshots), which load elsewhere on
// the machine hardly distorts.
struct Throughput {
    double tokens = 0;
    double seconds = 0;
    double overheadSeconds = 0;

    void add(double moreTokens, double moreSeconds, double moreOverhead = 0) {
        tokens += moreTokens;
        seconds += moreSeconds;
        overheadSeconds += moreOverhead;
    }
    double rate() const { return seconds > 0 ? tokens / seconds : 0; }
};

struct Totals {
    Throughput prompt;
    Throughput greedy;
    Throughput sampled;
    Throughput peerPrompt;
    Throughput peerGeneration;
    int promptTokens = 0;  // of the last prompt, handed to llama-bench
};

QString prompt(int variant, int words) {
    // A new first word each time, so nothing of the prompt is in the cache yet.
    return QStringLiteral("Variante %1:").arg(variant) + QStringLiteral(" Wetter").repeated(words);
}

// A random model's answer may be no usable text (a blank token, say); it was decoded all the same.
void ignoringUnusableAnswers(QCoro::Task<QString> answering) {
    try {
        TestTasks::wait(std::move(answering));
    } catch (const GenerationError&) {
    }
}

void measurePrompt(LlamaBackend& backend, const Workload& workload, int variant, Totals& totals) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, prompt(variant, workload.promptWords));
    GenerationOptions options = GenerationOptions::greedySampling();
    options.maximumResponseTokens = 1;
    ignoringUnusableAnswers(session.respond(QStringLiteral("?"), options));
    const LlamaStepStats stats = backend.lastStats();
    totals.prompt.add(stats.decodedTokens, stats.promptSeconds);
    totals.promptTokens = stats.decodedTokens;
}

// Streamed like a chat answer; the snapshots go to the main thread and are dropped there.
void measureGeneration(LlamaBackend& backend, const Workload& workload, bool greedy, Throughput& totals) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, QStringLiteral("Erzähle."));
    GenerationOptions options = greedy ? GenerationOptions::greedySampling() : GenerationOptions{};
    options.maximumResponseTokens = workload.generatedTokens;
    ignoringUnusableAnswers(
        session.streamResponse(QStringLiteral("Eine lange Geschichte bitte."), options, [](const QString&) {}));
    const LlamaStepStats stats = backend.lastStats();
    totals.add(stats.generatedTokens, stats.generationSeconds, stats.generationSeconds - stats.stepSeconds);
}

// One llama-bench run of one repetition: pp (n_gen 0) and tg (n_prompt 0).
void measurePeer(const Workload& workload, Totals& totals) {
    QProcess bench;
    bench.start(QStringLiteral(VELMORA_LLAMA_BENCH),
                {"-m", workload.path, "-p", QString::number(totals.promptTokens), "-n",
                 QString::number(workload.generatedTokens), "-t", QString::number(TinyModelBench::threads), "-r", "1",
                 "-o", "json"});
    bench.waitForFinished(-1);
    for (const QJsonValue& run : QJsonDocument::fromJson(bench.readAllStandardOutput()).array()) {
        const QJsonObject test = run.toObject();
        const double seconds = test.value("avg_ns").toDouble() / 1e9;
        if (test.value("n_gen").toInt() == 0) {
            totals.peerPrompt.add(test.value("n_prompt").toInt(), seconds);
        } else {
            totals.peerGeneration.add(test.value("n_gen").toInt(), seconds);
        }
    }
}

void printRatio(const char* what, const Throughput& ours, const Throughput& peer) {
    std::printf("  %-20s ours %9.1f tok/s, llama-bench %9.1f tok/s, ratio %.3f", what, ours.rate(), peer.rate(),
                peer.rate() > 0 ? ours.rate() / peer.rate() : 0.0);
    if (ours.overheadSeconds > 0) {
        std::printf("; outside decoding %.1f us a token (%.1f%%)", 1e6 * ours.overheadSeconds / ours.tokens,
                    100 * ours.overheadSeconds / ours.seconds);
    }
    std::printf("\n");
}

bool measure(const Workload& workload) {
    const auto backend = TinyModelBench::load(workload.path);
    if (!backend) {
        return false;
    }
    Totals totals;
    Throughput warmUp;
    measureGeneration(*backend, workload, true, warmUp);
    for (int round = 0; round < workload.rounds; ++round) {
        measurePrompt(*backend, workload, round, totals);
        measureGeneration(*backend, workload, true, totals.greedy);
        measureGeneration(*backend, workload, false, totals.sampled);
        measurePeer(workload, totals);
    }
    std::printf("%s model: %d threads, %d rounds, prompt of %d tokens, %d tokens generated per run\n", workload.name,
                TinyModelBench::threads, workload.rounds, totals.promptTokens, workload.generatedTokens);
    printRatio("prompt:", totals.prompt, totals.peerPrompt);
    printRatio("greedy generation:", totals.greedy, totals.peerGeneration);
    printRatio("sampled generation:", totals.sampled, totals.peerGeneration);
    std::fflush(stdout);
    return true;
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Workload workloads[] = {
        {"tiny", TinyModelBench::modelPath(), 500, 128, 8},
        {"large (315M)", TinyModelBench::largeModelPath(), 100, 48, 4},
    };
    for (const Workload& workload : workloads) {
        if (!measure(workload)) {
            return 1;
        }
    }
    return 0;
}
