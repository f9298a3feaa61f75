// How much of the prompt a second chat turn decodes: only the new turn's tokens plus the few
// that close the previous answer, while a side job in between uses its own slot.
#include "platform/lm/LanguageModelSession.h"
#include "support/TestTasks.h"
#include "support/TinyModelBench.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// SecondTurn reads its statistics through this pointer, so it has to be set before the benchmark
// body runs; main hands it to TinyModelBench::run.
std::shared_ptr<LlamaBackend> backend;
// Overwritten in every iteration: the counters and the closing line show the last iteration, not
// an average.
LlamaStepStats secondTurn;
int newTokens = 0;

const QString instructions = QStringLiteral(
    "Antworte kurz, freundlich und sachlich in der Sprache des Nutzers. Heute ist Montag, 14. Dezember 2026. "
    "Nenne Datum und Wochentage nur, wenn danach gefragt wird.");

// Greedy sampling keeps the answers repeatable between iterations, and the cap bounds how much the
// first answer adds to the second prompt.
GenerationOptions shortAnswer() {
    GenerationOptions options = GenerationOptions::greedySampling();
    options.maximumResponseTokens = 24;
    return options;
}

void SecondTurn(benchmark::State& state) {
    const QString next = QStringLiteral("Und wie wird das Wetter morgen in Lund?");
    newTokens = TestTasks::wait(SystemLanguageModel::defaultModel().tokenCount(next));
    for (auto _ : state) {
        // Building the sessions, the first turn and the side job stay outside the measured time.
        state.PauseTiming();
        // A fresh session per iteration keeps the timed turn the second one; a shared one would
        // grow its history.
        LanguageModelSession chat(SystemLanguageModel::defaultModel(), {}, instructions);
        TestTasks::wait(chat.respond(QStringLiteral("Wie wird das Wetter heute in Malmö?"), shortAnswer()));
        // Other instructions with the same message, run between the two chat turns: if this
        // displaced the chat's cached prompt, reused_tokens would fall.
        LanguageModelSession router(SystemLanguageModel::defaultModel(), {}, QStringLiteral("Ordne ein."));
        TestTasks::wait(router.respond(next, shortAnswer()));
        state.ResumeTiming();

        TestTasks::wait(chat.respond(next, shortAnswer()));
        secondTurn = backend->lastStats();
    }
    state.counters["prompt_tokens"] = secondTurn.promptTokens;
    state.counters["reused_tokens"] = secondTurn.reusedTokens;
    state.counters["decoded_tokens"] = secondTurn.decodedTokens;
    state.counters["new_message_tokens"] = newTokens;
}

BENCHMARK(SecondTurn)->Unit(benchmark::kMillisecond)->Iterations(10);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!TinyModelBench::run(argc, argv, backend)) {
        return 1;
    }
    // With 15 decoded and 11 in the new message, the last figure is 4.
    std::printf("\nsecond turn: %d prompt tokens, %d reused, %d decoded; the new message has %d tokens "
                "(%d decoded beyond it)\n",
                secondTurn.promptTokens, secondTurn.reusedTokens, secondTurn.decodedTokens, newTokens,
                secondTurn.decodedTokens - newTokens);
    return 0;
}
