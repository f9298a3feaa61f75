// The app's cold start: from starting the process to a usable chat, ended by
// --quit-after-start: the chat painted, and a key typed at once (through the splash, which hands
// it on) reached its input. The goal is under 0.5 s.
// Runs offscreen unless QT_QPA_PLATFORM names another platform (xcb under Xvfb).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
constexpr double goalSeconds = 0.5;

// A fresh home for every start: no settings, no chats, no model, as on a first start.
double startOnce() {
    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(VELMORA_APP), {QStringLiteral("--quit-after-start")});
    if (!app.waitForFinished(20000) || app.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

double medianSeconds = 0;

void coldStartToUsableChat(benchmark::State& state) {
    std::vector<double> samples;
    for (auto _ : state) {
        const double seconds = startOnce();
        if (seconds < 0) {
            state.SkipWithError("the app did not start and quit");
            return;
        }
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    state.counters["median_ms"] = median * 1e3;
    state.counters["goal_ms"] = goalSeconds * 1e3;
    state.counters["within_goal"] = median < goalSeconds ? 1 : 0;
    medianSeconds = median;
}
}

BENCHMARK(coldStartToUsableChat)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (medianSeconds > 0)
        std::printf("start to a usable chat: median %.0f ms, goal %.0f ms, ratio %.2f: %s\n", medianSeconds * 1e3,
                    goalSeconds * 1e3, medianSeconds / goalSeconds,
                    medianSeconds < goalSeconds ? "meets the goal" : "MISSES the goal");
    return 0;
}
