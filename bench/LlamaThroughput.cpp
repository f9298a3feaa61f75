// Prompt and generation speed of our llama.cpp backend against llama-bench built from the
// same source, on the same model file and window (one sequence of the prompt and the generated
// tokens, as llama-bench sizes its context), each with the threads the app would take: ours
// loads the model as the app does (a reply takes the idle processors, at most one per core),
// and llama-bench gets, each run, the count a reply of ours would take at that moment. Both are
// measured warm: llama-bench warms up before it times, and we decode one token just before
// ours. Ours and llama-bench take turns, the one going first alternating by round, so load from
// elsewhere on the machine falls on both alike; each round gives a pair of rates, and the
// figure is the median of the pairs' ratios. Generation is streamed as the chat streams it,
// greedy and with default sampling, the one going first alternating too (llama-bench only
// decodes: what we spend choosing tokens counts against us). A prompt of ours right after
// llama-bench, without warming up, shows what a cold start costs. Two models: the tiny one,
// where a step is so short that per-token overhead shows, and a large random one of about
// 315M parameters with a real model's step. Goal: every warm generation ratio at least 0.95.
#include "platform/cpu/IdleProcessors.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "support/PairedRuns.h"
#include "support/TestTasks.h"
#include "support/TinyModelBench.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

namespace {
struct Workload {
    const char* name;
    QString (*path)();  // writes the model when it is missing: asked only of a chosen workload
    int promptWords;
    int generatedTokens;
    int rounds;
};

struct Rate {
    double tokens = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? tokens / seconds : 0; }
};

// One round's rates, ours and the peer's.
struct Round {
    Rate prompt;
    Rate coldPrompt;  // only in rounds where llama-bench went first
    Rate greedy;
    Rate sampled;
    double overheadSeconds = 0;  // of greedy and sampled, spent outside llama.cpp's decoding
    int threads = 0;             // our generation's, the last of the round
    int peerThreads = 0;
    Rate peerPrompt;
    Rate peerGeneration;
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

Rate measurePrompt(LlamaBackend& backend, const Workload& workload, int variant) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, prompt(variant, workload.promptWords));
    GenerationOptions options = GenerationOptions::greedySampling();
    options.maximumResponseTokens = 1;
    ignoringUnusableAnswers(session.respond(QStringLiteral("?"), options));
    const LlamaStepStats stats = backend.lastStats();
    return {double(stats.decodedTokens), stats.promptSeconds};
}

// Streamed like a chat answer; the snapshots go to the main thread and are dropped there.
Rate measureGeneration(LlamaBackend& backend, int tokens, bool greedy, double& overheadSeconds, int* threads = nullptr) {
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, QStringLiteral("Erzähle."));
    GenerationOptions options = greedy ? GenerationOptions::greedySampling() : GenerationOptions{};
    options.maximumResponseTokens = tokens;
    ignoringUnusableAnswers(
        session.streamResponse(QStringLiteral("Eine lange Geschichte bitte."), options, [](const QString&) {}));
    const LlamaStepStats stats = backend.lastStats();
    overheadSeconds += stats.generationSeconds - stats.stepSeconds;
    if (threads)
        *threads = stats.threads;
    return {double(stats.generatedTokens), stats.generationSeconds};
}

void warmUp(LlamaBackend& backend) {
    double ignored = 0;
    measureGeneration(backend, 1, true, ignored);
}

// Greedy goes first in every other pair of rounds: the first generation after the prompt
// may find the caches otherwise than the second.
void measureOurs(LlamaBackend& backend, const Workload& workload, int variant, Round& round) {
    warmUp(backend);
    round.prompt = measurePrompt(backend, workload, variant);
    const int tokens = workload.generatedTokens;
    if ((variant / 2) % 2 == 0) {
        round.greedy = measureGeneration(backend, tokens, true, round.overheadSeconds, &round.threads);
        round.sampled = measureGeneration(backend, tokens, false, round.overheadSeconds, &round.threads);
    } else {
        round.sampled = measureGeneration(backend, tokens, false, round.overheadSeconds, &round.threads);
        round.greedy = measureGeneration(backend, tokens, true, round.overheadSeconds, &round.threads);
    }
}

// What a reply of ours would take now: the idle processors, at most the model's count.
int threadsOfAReply(const LlamaBackend& backend) {
    return std::min(IdleProcessors::count(), backend.threads());
}

// llama-bench's repetitions a round: it reports their mean, and one alone is as noisy as
// one of our runs is not.
constexpr int peerRepetitions = 3;

// One llama-bench run after its own warm-up: pp (n_gen 0) and tg (n_prompt 0).
void measurePeer(const Workload& workload, const QString& model, int promptTokens, int threads, Round& round) {
    round.peerThreads = threads;
    QProcess bench;
    bench.start(QStringLiteral(VELMORA_LLAMA_BENCH),
                {"-m", model, "-p", QString::number(promptTokens), "-n",
                 QString::number(workload.generatedTokens), "-t", QString::number(threads), "-r",
                 QString::number(peerRepetitions),
                 "-o", "json"});
    bench.waitForFinished(-1);
    for (const QJsonValue& run : QJsonDocument::fromJson(bench.readAllStandardOutput()).array()) {
        const QJsonObject test = run.toObject();
        const Rate rate{test.value("n_gen").toDouble() + test.value("n_prompt").toDouble(),
                        test.value("avg_ns").toDouble() / 1e9};
        (test.value("n_gen").toInt() == 0 ? round.peerPrompt : round.peerGeneration) = rate;
    }
}

constexpr double generationGoal = 0.95;

// `goal`: the least ratio that meets it, none for a figure only shown.
void printRatios(const char* what, const std::vector<Round>& rounds, Rate Round::*ours, Rate Round::*peer,
                 std::optional<double> goal = std::nullopt) {
    std::vector<double> ratios, ourRates, peerRates;
    for (const Round& round : rounds) {
        if ((round.*ours).seconds > 0 && (round.*peer).seconds > 0) {
            ourRates.push_back((round.*ours).rate());
            peerRates.push_back((round.*peer).rate());
            ratios.push_back(ourRates.back() / peerRates.back());
        }
    }
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("  %-28s ours %9.1f tok/s, llama-bench %9.1f tok/s; ratio median %.3f (%.2f-%.2f, %zu pairs)\n", what,
                PairedRuns::median(ourRates), PairedRuns::median(peerRates), PairedRuns::median(ratios), ratios.empty() ? 0 : *lowest,
                ratios.empty() ? 0 : *highest, ratios.size());
    if (goal)
        std::printf("    goal >= %.2f: %s\n", *goal,
                    !ratios.empty() && PairedRuns::median(ratios) >= *goal ? "meets the goal" : "MISSES the goal");
}

// How many tokens our prompt of the workload is, as the model reads it; 0 when it did not load.
int promptTokensOf(const Workload& workload, const QString& model) {
    const auto backend = TinyModelBench::load(model);
    return backend ? int(measurePrompt(*backend, workload, -1).tokens) : 0;
}

bool measure(const Workload& workload) {
    const QString model = workload.path();
    // llama-bench reads a prompt as long as ours, in a window of the prompt and the generated
    // tokens, one sequence: ours gets the same window.
    const int promptTokens = promptTokensOf(workload, model);
    const int window = promptTokens + workload.generatedTokens;
    const auto backend = promptTokens > 0
                             ? TinyModelBench::load(model, LlamaEngine::Settings{1, window, 0})
                             : nullptr;
    if (!backend) {
        return false;
    }
    warmUp(*backend);
    std::vector<Round> rounds(size_t(workload.rounds));
    PairedRuns::printLoad("before");
    for (int i = 0; i < workload.rounds; ++i) {
        Round& round = rounds[size_t(i)];
        if (i % 2 == 0) {
            measureOurs(*backend, workload, i, round);
            measurePeer(workload, model, promptTokens, threadsOfAReply(*backend), round);
        } else {
            measurePeer(workload, model, promptTokens, threadsOfAReply(*backend), round);
            round.coldPrompt = measurePrompt(*backend, workload, 1000 + i);
            measureOurs(*backend, workload, i, round);
        }
    }
    PairedRuns::printLoad("after");
    double overhead = 0, generated = 0, generationSeconds = 0;
    std::vector<double> ourThreads, peerThreads;
    for (const Round& round : rounds) {
        overhead += round.overheadSeconds;
        generated += round.greedy.tokens + round.sampled.tokens;
        generationSeconds += round.greedy.seconds + round.sampled.seconds;
        ourThreads.push_back(round.threads);
        peerThreads.push_back(round.peerThreads);
    }
    std::printf("%s model: threads as the app takes them (ours median %.0f, llama-bench median %.0f, of at most %d), "
                "%d rounds (llama-bench: %d repetitions each), prompt of %d tokens, %d tokens generated per run, one "
                "sequence of %d tokens; greedy and sampled take turns going first\n",
                workload.name, PairedRuns::median(ourThreads), PairedRuns::median(peerThreads), backend->threads(),
                workload.rounds, peerRepetitions, promptTokens, workload.generatedTokens, window);
    printRatios("prompt, warm:", rounds, &Round::prompt, &Round::peerPrompt);
    printRatios("prompt, cold after the peer:", rounds, &Round::coldPrompt, &Round::peerPrompt);
    printRatios("greedy generation:", rounds, &Round::greedy, &Round::peerGeneration, generationGoal);
    printRatios("sampled generation:", rounds, &Round::sampled, &Round::peerGeneration, generationGoal);
    std::printf("  outside decoding: %.1f us a token (%.1f%% of generation)\n", 1e6 * overhead / generated,
                100 * overhead / generationSeconds);
    std::fflush(stdout);
    return true;
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Workload workloads[] = {
        {"tiny", TinyModelBench::modelPath, 500, 128, 10},
        {"large (315M)", TinyModelBench::largeModelPath, 100, 48, 10},
    };
    for (const Workload& workload : workloads) {
        if (!TinyModelBench::chosen(app.arguments(), workload.name)) {
            continue;
        }
        if (!measure(workload)) {
            return 1;
        }
    }
    return 0;
}
