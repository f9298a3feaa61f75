// What a direct `velmora ask` costs beside the start alone (`velmora --version`), counted in
// instructions under callgrind: the machine's load blurs a time, not a count. Both run in an
// empty home (no settings, no memory, an empty calendar). Goal: the question at most 2.5 times
// the start's instructions. Beside it, shown only: the to-do list over 350 lists' files (to-dos
// due on a day or at a time in a named zone, some done, ten of them repeating).
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {
// Used for the printed verdict alone: a miss does not change the exit code.
constexpr double goalRatio = 2.5;

// The instructions the command ran, as callgrind counts them; 0 when it failed.
double instructions(const QStringList& arguments, const std::function<void(const QDir& calendars)>& fill = {}) {
    const QString valgrind = QStandardPaths::findExecutable(u"valgrind"_s);
    QTemporaryDir home;
    // 0 stands for failure at every exit; both benchmarks test for it before they divide.
    if (valgrind.isEmpty() || !home.isValid())
        return 0;
    QDir(home.path()).mkpath(u"calendars"_s);
    // The home is made anew for each call, so what `fill` writes is there for this one run and is
    // removed with the folder.
    if (fill)
        fill(QDir(home.filePath(u"calendars"_s)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All four name the same folder, so calendars/ lies directly below the data home as well.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home.path());
    environment.insert(u"LANG"_s, u"de_DE.UTF-8"_s);
    QProcess command;
    command.setProcessEnvironment(environment);
    // What stands before the app's path is for valgrind, what follows is for the app. The profile
    // goes into the temporary home; by default callgrind would leave it in the working directory.
    command.start(valgrind, QStringList{u"--tool=callgrind"_s, u"--callgrind-out-file="_s + home.path() + u"/callgrind.out"_s,
                                        QStringLiteral(VELMORA_APP)} + arguments);
    // Waits without limit, since under callgrind a command can outlast the 30 seconds QProcess
    // waits by default. A command that cannot start ends here too.
    if (!command.waitForFinished(-1) || command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0)
        return 0;
    // Callgrind reports on standard error in a line such as "==123== Collected : 4567890"; the
    // digits are captured.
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
    // For example, 50 M against 20 M gives 2.50, which still meets the goal.
    const double ratio = ask / start;
    state.counters["ask_Minstructions"] = ask / 1e6;
    state.counters["version_Minstructions"] = start / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("velmora ask: %.1f M instructions, velmora --version: %.1f M, ratio %.2f, goal <= %.1f: %s\n", ask / 1e6,
                start / 1e6, ratio, goalRatio, ratio <= goalRatio ? "meets the goal" : "MISSES the goal");
}

constexpr int todoFiles = 350;

// Varies the to-dos by remainders of n: n % 3 picks a due day, a due time in Berlin or no due
// date, n % 35 the weekly ones, n % 4 the done ones. The day, 10 + n % 18, stays within 10 to 27,
// so it always has two digits and exists in January. n = 70 is due on 26 January 2027 at 9:30,
// repeats weekly and is open.
QByteArray todoFile(int n) {
    const QByteArray due = n % 3 == 0 ? "DUE;VALUE=DATE:202701" + QByteArray::number(10 + n % 18) + "\r\n"
                           : n % 3 == 1
                               ? "DUE;TZID=Europe/Berlin:202701" + QByteArray::number(10 + n % 18) + "T093000\r\n"
                               : QByteArray();
    const QByteArray rule = n % 35 == 0 ? "RRULE:FREQ=WEEKLY\r\n" : QByteArray();
    const QByteArray status = n % 4 == 0 ? "STATUS:COMPLETED\r\nCOMPLETED:20261201T080000Z\r\n" : "STATUS:NEEDS-ACTION\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:todo-" + QByteArray::number(n) +
           "\r\nDTSTAMP:20261201T080000Z\r\nCREATED:20261201T080000Z\r\nSUMMARY:Aufgabe Nummer " + QByteArray::number(n) +
           "\\, bitte erledigen\r\n" + due + rule + status + "PRIORITY:5\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

void writeTodos(const QDir& calendars) {
    // QFile creates no folders, so this comes first.
    calendars.mkpath(u"aufgaben"_s);
    for (int n = 0; n < todoFiles; ++n) {
        QFile file(calendars.filePath(u"aufgaben/todo-%1.ics"_s.arg(n)));
        if (file.open(QIODevice::WriteOnly))
            file.write(todoFile(n));
    }
}

void todoListOverStart(benchmark::State& state) {
    double list = 0;
    double start = 0;
    for (auto _ : state) {
        // Only this run gets the files; the start is counted in an empty home.
        list = instructions({u"ask"_s, u"Welche Aufgaben habe ich?"_s}, writeTodos);
        start = instructions({u"--version"_s});
    }
    if (list <= 0 || start <= 0) {
        state.SkipWithError("valgrind is missing or a command failed");
        return;
    }
    std::printf("velmora ask for the to-do list over %d files: %.1f M instructions, velmora --version: %.1f M, ratio "
                "%.2f\n", todoFiles, list / 1e6, start / 1e6, list / start);
}
}

// Fixed to one pass, as the library would otherwise choose the number itself and might repeat the
// slow callgrind runs.
BENCHMARK(askOverStart)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(todoListOverStart)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
