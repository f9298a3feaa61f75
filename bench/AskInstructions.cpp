// What a direct `velmora ask` costs beside the start alone (`velmora --version`), counted in
// instructions under callgrind: the machine's load blurs a time, not a count. Both run in an
// empty home (no settings, no memory, an empty calendar). Goal: the question at most 2.5 times
// the start's instructions.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr double goalRatio = 2.5;

// The instructions the command ran, as callgrind counts them; 0 when it failed.
double instructions(const QStringList& arguments) {
    const QString valgrind = QStandardPaths::findExecutable(u"valgrind"_s);
    QTemporaryDir home;
    if (valgrind.isEmpty() || !home.isValid())
        return 0;
    QDir(home.path()).mkpath(u"calendars"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home.path());
    environment.insert(u"LANG"_s, u"de_DE.UTF-8"_s);
    QProcess command;
    command.setProcessEnvironment(environment);
    command.start(valgrind, QStringList{u"--tool=callgrind"_s, u"--callgrind-out-file="_s + home.path() + u"/callgrind.out"_s,
                                        QStringLiteral(VELMORA_APP)} + arguments);
    if (!command.waitForFinished(-1) || command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0)
        return 0;
    static const QRegularExpression collected(u"Collected\\s*:\\s*(\\d+)"_s);
    const QRegularExpressionMatch match = collected.match(QString::fromUtf8(command.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

void askOverStart(benchmark::State& state) {
    double ask = 0;
    double start = 0;
    for (auto _ : state) {
        ask = instructions({u"ask"_s, u"Was habe ich morgen vor?"_s});
        start = instructions({u"--version"_s});
    }
    if (ask <= 0 || start <= 0) {
        state.SkipWithError("valgrind is missing or a command failed");
        return;
    }
    const double ratio = ask / start;
    state.counters["ask_Minstructions"] = ask / 1e6;
    state.counters["version_Minstructions"] = start / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("velmora ask: %.1f M instructions, velmora --version: %.1f M, ratio %.2f, goal <= %.1f: %s\n", ask / 1e6,
                start / 1e6, ratio, goalRatio, ratio <= goalRatio ? "meets the goal" : "MISSES the goal");
}
}

BENCHMARK(askOverStart)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
