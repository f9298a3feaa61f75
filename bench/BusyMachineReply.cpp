// A short reply on a machine whose other programs keep half the processors busy: the
// automatic thread count (the processors idle as the reply starts) against two fixed
// threads, and with --all-cores also against one thread per core, as replies were made
// before. The load is this program's own spinning threads, running only while it measures.
// Each reply starts cold, its threads asleep while the other setting replied, as a chat's
// answer starts after the user typed. The settings take turns, the first alternating by
// round; the figure is the median of each round's time ratio. Goal: automatic never slower
// than two threads (ratio at most 1).
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "support/BusyProcessors.h"
#include "support/TestTasks.h"
#include "support/TinyModelBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Workload {
    const char* name;
    QString path;
    int generatedTokens;
    int rounds;
};

struct Setting {
    const char* name;
    int threads;
    std::shared_ptr<LlamaBackend> backend;
    std::vector<double> seconds;
    std::vector<double> threadsUsed;
};

// Like a translation of one sentence: a short prompt, a short greedy answer, all of it timed.
double reply(Setting& setting, const Workload& workload, int round) {
    LanguageModelBackend::install(setting.backend);
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {},
                                 QStringLiteral("Übersetze ins Englische. Runde %1.").arg(round));
    GenerationOptions options = GenerationOptions::greedySampling();
    options.maximumResponseTokens = workload.generatedTokens;
    QElapsedTimer timer;
    timer.start();
    try {
        TestTasks::wait(session.respond(QStringLiteral("Das ist ein kurzer Test."), options));
    } catch (const GenerationError&) {
        // A random model's answer may be no usable text; it was decoded all the same.
    }
    setting.threadsUsed.push_back(setting.backend->lastStats().threads);
    return timer.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool measure(const Workload& workload, bool allCores, int busy) {
    std::vector<Setting> settings{{"automatic", 0, {}, {}, {}}, {"2 threads", 2, {}, {}, {}}};
    if (allCores) {
        settings.push_back({"one per core", QThread::idealThreadCount(), {}, {}, {}});
    }
    for (Setting& setting : settings) {
        // The weights are mapped from the file: the settings' engines share them.
        setting.backend = TinyModelBench::load(workload.path, setting.threads);
        if (!setting.backend) {
            return false;
        }
    }
    std::vector<double> ratios;
    {
        const BusyProcessors load(busy);
        for (int round = 0; round < workload.rounds; ++round) {
            std::vector<double> times(settings.size());
            for (size_t turn = 0; turn < settings.size(); ++turn) {
                const size_t which = (turn + size_t(round)) % settings.size();
                times[which] = reply(settings[which], workload, round);
                settings[which].seconds.push_back(times[which]);
            }
            ratios.push_back(times[0] / times[1]);
        }
    }
    std::printf("%s model, %d of %d processors kept busy, %d rounds, %d tokens a reply\n", workload.name, busy,
                QThread::idealThreadCount(), workload.rounds, workload.generatedTokens);
    for (const Setting& setting : settings) {
        std::printf("  %-13s median %7.3f s a reply (%.3f-%.3f), median threads %.0f\n", setting.name,
                    median(setting.seconds), *std::min_element(setting.seconds.begin(), setting.seconds.end()),
                    *std::max_element(setting.seconds.begin(), setting.seconds.end()), median(setting.threadsUsed));
    }
    std::printf("  automatic / 2 threads: time ratio median %.3f (%.2f-%.2f)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);
    return true;
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool allCores = app.arguments().contains(QStringLiteral("--all-cores"));
    const int busy = std::max(QThread::idealThreadCount() / 2, 1);
    const Workload workloads[] = {
        {"tiny", TinyModelBench::modelPath(), 64, 10},
        {"large (315M)", TinyModelBench::largeModelPath(), 24, 10},
    };
    for (const Workload& workload : workloads) {
        if (!TinyModelBench::chosen(app.arguments(), workload.name)) {
            continue;
        }
        if (!measure(workload, allCores, busy)) {
            return 1;
        }
    }
    return 0;
}
