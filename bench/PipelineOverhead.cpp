// The time the send pipeline adds to a turn before the model is asked: intake, grounding,
// the keyword chain and the notes, up to the first model request (the router's). The model
// stands in for itself and answers at once, so everything measured is the pipeline's own.
#include "engine/ChatModel.h"
#include "platform/lm/LanguageModelBackend.h"
#include "support/InstantModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <vector>

namespace {

QList<ChatMessage> earlierExchanges(int count) {
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        messages.append(ChatMessage(true, QStringLiteral("Wie wird das Wetter am Wochenende in Lübeck, Nummer %1?").arg(i)));
        messages.append(ChatMessage(false, QStringLiteral("Am Samstag sonnig bei 21 Grad, am Sonntag Regen.")));
    }
    return messages;
}

// A pasted text of 32,000 characters dense with the words of list and calendar requests.
QString longMessageOfCommandWords() {
    return QStringLiteral("add milk to on calendar ").repeated(1400).left(32'000);
}

void timeToFirstModelCall(benchmark::State& state, const QString& message, int earlier) {
    auto model = std::make_shared<InstantModel>(QStringLiteral("Berlin ist die Hauptstadt von Deutschland."));
    LanguageModelBackend::install(model);
    ChatModel chat;
    chat.setSuppressAutoUpdate(true);
    std::vector<double> samples;
    for (auto _ : state) {
        chat.newChat();
        chat.setMessages(earlierExchanges(earlier));
        chat.setInput(message);
        model->firstRequestNs.reset();
        model->clock.start();
        QCoro::waitFor(chat.send());
        const double seconds = double(model->firstRequestNs.value_or(0)) / 1e9;
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.empty() ? 0.0 : samples[samples.size() / 2] * 1e3;
    state.counters["turns"] = double(samples.size());
}

void intakeToFirstModelCall(benchmark::State& state) {
    timeToFirstModelCall(state, QStringLiteral("Was ist eigentlich die Hauptstadt von Deutschland?"), int(state.range(0)));
}

void longMessageToFirstModelCall(benchmark::State& state) {
    timeToFirstModelCall(state, longMessageOfCommandWords(), 0);
}

}

BENCHMARK(intakeToFirstModelCall)->Arg(0)->Arg(20)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(longMessageToFirstModelCall)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The turns archive their exchanges: keep them out of the user's memory.
    QTemporaryDir home;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
