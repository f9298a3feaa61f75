// Peak memory of a real model answer against llama-bench on the same model: `velmora ask`
// as a user runs it, with the large random model (about 315M parameters), in a home of its
// own, against llama-bench reading a prompt and generating with the same model and threads.
// Both are whole processes: the peak resident set comes from the kernel when each ends
// (wait4), the anonymous part (heap and caches, without the mapped model file) from
// /proc/<pid>/status sampled while it runs. A random model rarely ends its answer, so ours is
// stopped after a minute: on a quiet machine it has read the prompt and generated for most
// of it by then, and its memory has long stopped growing (on a busy one it may still be
// reading the prompt, and the figure comes out too low). Goal: ours at most 1.1 times llama-bench's peak.
#include "support/PairedRuns.h"
#include "support/TinyModelBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr double goal = 1.1;
constexpr int rounds = 3;

struct Peak {
    double residentMiB = 0;
    double anonymousMiB = 0;  // sampled: may miss a short spike
};

double statusMiB(pid_t pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Runs the program with `environment` added to ours, its output dropped, until it ends or
// until `longest` has passed.
Peak measure(const QStringList& command, const QStringList& environment,
             std::chrono::seconds longest = std::chrono::hours(1)) {
    std::vector<QByteArray> arguments, variables;
    for (const QString& part : command)
        arguments.push_back(part.toLocal8Bit());
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    for (const QString& variable : environment)
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    Peak peak;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + longest;
    bool stopped = false;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        peak.anonymousMiB = std::max(peak.anonymousMiB, statusMiB(pid, "RssAnon:"));
        if (!stopped && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!stopped && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    peak.residentMiB = double(usage.ru_maxrss) / 1024;
    return peak;
}

Peak ours(const QString& model, const QString& home) {
    return measure({QStringLiteral(VELMORA_APP), QStringLiteral("ask"),
                    QStringLiteral("Erzähl mir eine lange Geschichte über einen Leuchtturm am Meer.")},
                   {QStringLiteral("HOME=") + home, QStringLiteral("XDG_CONFIG_HOME=") + home + "/.config",
                    QStringLiteral("XDG_DATA_HOME=") + home + "/.local/share",
                    QStringLiteral("XDG_CACHE_HOME=") + home + "/.cache", QStringLiteral("VELMORA_MODEL=") + model,
                    QStringLiteral("QT_QPA_PLATFORM=offscreen")},
                   std::chrono::seconds(60));
}

// llama-bench's own sizes: a 512-token prompt and 128 generated tokens, one repetition.
Peak peer(const QString& model) {
    return measure({QStringLiteral(VELMORA_LLAMA_BENCH), "-m", model, "-p", "512", "-n", "128", "-t",
                    QString::number(TinyModelBench::threads), "-r", "1"},
                   {});
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString model = TinyModelBench::largeModelPath();
    QTemporaryDir home;
    // The app on llama-bench's thread count.
    QDir(home.path()).mkpath(QStringLiteral(".config/Velmora"));
    QFile settings(home.path() + QStringLiteral("/.config/Velmora/Velmora.conf"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(QStringLiteral("[General]\nthreads=%1\n").arg(TinyModelBench::threads).toUtf8());
    settings.close();
    std::vector<double> ourPeaks, peerPeaks;
    PairedRuns::printLoad("before");
    for (int round = 0; round < rounds; ++round) {
        // Who goes first alternates, so a page cache warmed by one helps both alike.
        const bool peerFirst = round % 2 == 1;
        const Peak theirs = peerFirst ? peer(model) : Peak{};
        const Peak mine = ours(model, home.path());
        const Peak peerPeak = peerFirst ? theirs : peer(model);
        std::printf("round %d: velmora ask %.0f MiB (anonymous %.0f), llama-bench %.0f MiB (anonymous %.0f): %.2f\n",
                    round + 1, mine.residentMiB, mine.anonymousMiB, peerPeak.residentMiB, peerPeak.anonymousMiB,
                    mine.residentMiB / peerPeak.residentMiB);
        std::fflush(stdout);
        ourPeaks.push_back(mine.residentMiB);
        peerPeaks.push_back(peerPeak.residentMiB);
    }
    PairedRuns::printLoad("after");
    const double ratio = PairedRuns::median(PairedRuns::ratios(ourPeaks, peerPeaks));
    std::printf("peak resident set, 315M model: velmora ask %.0f MiB, llama-bench %.0f MiB (medians); ratio ",
                PairedRuns::median(ourPeaks), PairedRuns::median(peerPeaks));
    PairedRuns::printRatios(PairedRuns::ratios(ourPeaks, peerPeaks));
    std::printf("\ngoal <= %.2f: %s\n", goal, ratio <= goal ? "met" : "missed");
    return 0;
}
