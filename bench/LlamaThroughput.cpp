// Prompt and generation speed of our llama.cpp backend against llama-bench built from the
// same source, on the same model file and thread count. Goal: both ratios at least 0.95.
#include "platform/lm/LanguageModelSession.h"
#include "support/TestTasks.h"
#include "support/TinyModelBench.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int promptWords = 500;
constexpr int generatedTokens = 128;

std::shared_ptr<LlamaBackend> backend;
double ourPromptRate = 0;
double ourPromptTokens = 0;  // decoded per request
double ourGenerationRate = 0;

QString prompt(int variant) {
    // A new first word each time, so nothing of the prompt is in the cache yet.
    return QStringLiteral("Variante %1:").arg(variant) + QStringLiteral(" Wetter").repeated(promptWords);
}

void PromptProcessing(benchmark::State& state) {
    int variant = 0;
    double tokens = 0;
    double seconds = 0;
    for (auto _ : state) {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, prompt(++variant));
        GenerationOptions options = GenerationOptions::greedySampling();
        options.maximumResponseTokens = 1;
        TestTasks::wait(session.respond(QStringLiteral("?"), options));
        tokens += backend->lastStats().decodedTokens;
        seconds += backend->lastStats().promptSeconds;
    }
    ourPromptRate = tokens / seconds;
    ourPromptTokens = tokens / double(state.iterations());
    state.counters["prompt_tokens_per_s"] = ourPromptRate;
}

void Generation(benchmark::State& state) {
    double tokens = 0;
    double seconds = 0;
    for (auto _ : state) {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, QStringLiteral("Erzähle."));
        GenerationOptions options = GenerationOptions::greedySampling();
        options.maximumResponseTokens = generatedTokens;
        TestTasks::wait(session.respond(QStringLiteral("Eine lange Geschichte bitte."), options));
        tokens += backend->lastStats().generatedTokens;
        seconds += backend->lastStats().generationSeconds;
    }
    ourGenerationRate = tokens / seconds;
    state.counters["generated_tokens_per_s"] = ourGenerationRate;
}

BENCHMARK(PromptProcessing)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Generation)->Unit(benchmark::kMillisecond)->Iterations(10);

// llama-bench's average tokens per second for pp (n_gen 0) and tg (n_prompt 0).
std::pair<double, double> referenceRates(int promptTokens, int threads) {
    QProcess bench;
    bench.start(QStringLiteral(VELMORA_LLAMA_BENCH),
                {"-m", TinyModelBench::modelPath(), "-p", QString::number(promptTokens), "-n",
                 QString::number(generatedTokens), "-t", QString::number(threads), "-r", "5", "-o", "json"});
    bench.waitForFinished(-1);
    double prompt = 0;
    double generation = 0;
    for (const QJsonValue& run : QJsonDocument::fromJson(bench.readAllStandardOutput()).array()) {
        const QJsonObject test = run.toObject();
        (test.value("n_gen").toInt() == 0 ? prompt : generation) = test.value("avg_ts").toDouble();
    }
    return {prompt, generation};
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!TinyModelBench::run(argc, argv, backend)) {
        return 1;
    }

    const auto [prompt, generation] = referenceRates(int(ourPromptTokens), backend->threads());
    std::printf("\nthreads %d, prompt of %d tokens, %d generated\n", backend->threads(), int(ourPromptTokens),
                generatedTokens);
    std::printf("prompt:     ours %10.1f tok/s, llama-bench %10.1f tok/s, ratio %.3f\n", ourPromptRate, prompt,
                ourPromptRate / prompt);
    std::printf("generation: ours %10.1f tok/s, llama-bench %10.1f tok/s, ratio %.3f\n", ourGenerationRate,
                generation, ourGenerationRate / generation);
    return 0;
}
