// A short reply on a machine whose other programs keep processors busy: the automatic thread
// count (the processors idle as the reply starts) against fixed thread counts, to see whether
// any fixed count would have done better. The load is this program's own spinning threads,
// running only while it measures. Each reply starts cold, its threads asleep while the other
// settings replied, as a chat's answer starts after the user typed. The settings take turns,
// the first moving on by one each round; each figure is the median of the rounds' time
// ratios. Goal: automatic never slower than the best fixed count (ratio at most 1).
//   --busy N      processors kept busy (default: half of them)
//   --fixed 1,2,4 the fixed counts (default: 1 up to the processors left idle)
//   tiny | large  one model only
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"
#include "support/BusyProcessors.h"
#include "support/PairedRuns.h"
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
    int threads;  // 0: automatic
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

QString settingName(int threads) {
    return threads == 0 ? QStringLiteral("automatic")
                        : QString::number(threads) + (threads == 1 ? QStringLiteral(" thread") : QStringLiteral(" threads"));
}

double slowest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

double fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Settings[0] is the automatic count; the others are the fixed counts.
bool measure(const Workload& workload, const std::vector<int>& fixedCounts, int busy) {
    std::vector<Setting> settings{{0, {}, {}, {}}};
    for (int threads : fixedCounts)
        settings.push_back({threads, {}, {}, {}});
    for (Setting& setting : settings) {
        // The weights are mapped from the file: the settings' engines share them.
        setting.backend = TinyModelBench::load(workload.path, setting.threads);
        if (!setting.backend) {
            return false;
        }
    }
    PairedRuns::printLoad("before");
    {
        const BusyProcessors load(busy);
        for (int round = 0; round < workload.rounds; ++round) {
            for (size_t turn = 0; turn < settings.size(); ++turn) {
                Setting& setting = settings[(turn + size_t(round)) % settings.size()];
                setting.seconds.push_back(reply(setting, workload, round));
            }
        }
    }
    PairedRuns::printLoad("after (this program's own spinning threads included)");
    std::printf("%s model, %d of %d processors kept busy, %d rounds, %d tokens a reply\n", workload.name, busy,
                QThread::idealThreadCount(), workload.rounds, workload.generatedTokens);
    for (const Setting& setting : settings) {
        std::printf("  %-11s median %7.3f s a reply (%.3f-%.3f), median threads %.0f\n",
                    qPrintable(settingName(setting.threads)), PairedRuns::median(setting.seconds),
                    fastest(setting.seconds), slowest(setting.seconds), PairedRuns::median(setting.threadsUsed));
    }
    const Setting& automatic = settings.front();
    const auto best = std::min_element(settings.begin() + 1, settings.end(), [](const Setting& a, const Setting& b) {
        return PairedRuns::median(a.seconds) < PairedRuns::median(b.seconds);
    });
    for (auto fixed = settings.begin() + 1; fixed != settings.end(); ++fixed) {
        std::printf("  automatic / %-10s time ratio ", qPrintable(settingName(fixed->threads) + u':'));
        PairedRuns::printRatios(PairedRuns::ratios(automatic.seconds, fixed->seconds));
        std::printf("%s\n", fixed == best ? "  <- the best fixed count" : "");
    }
    std::fflush(stdout);
    return true;
}

// "1,2,4" as numbers; none that are not positive.
std::vector<int> counts(const QString& list) {
    std::vector<int> result;
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        if (const int count = item.toInt(); count > 0)
            result.push_back(count);
    }
    return result;
}

QString optionValue(const QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 ? arguments.value(at + 1) : QString();
}
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int processors = QThread::idealThreadCount();
    const QString busyOption = optionValue(arguments, QStringLiteral("--busy"));
    const int busy = busyOption.isEmpty() ? std::max(processors / 2, 1) : std::max(busyOption.toInt(), 0);
    std::vector<int> fixedCounts = counts(optionValue(arguments, QStringLiteral("--fixed")));
    for (int threads = 1; fixedCounts.empty() && threads <= std::max(processors - busy, 1); ++threads)
        fixedCounts.push_back(threads);
    const Workload workloads[] = {
        {"tiny", TinyModelBench::modelPath(), 64, 10},
        {"large (315M)", TinyModelBench::largeModelPath(), 24, 10},
    };
    for (const Workload& workload : workloads) {
        if (!TinyModelBench::chosen(arguments, workload.name)) {
            continue;
        }
        if (!measure(workload, fixedCounts, busy)) {
            return 1;
        }
    }
    return 0;
}
