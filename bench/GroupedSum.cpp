// A grouped sum over a table of 100,000 rows, from the file to the summary table as the app
// makes it (the attachment loader reads the file, the table request groups it), against pandas
// reading the same file and grouping it (read_csv, groupby, sum, sort), in turns. Two ways:
// in process, each side timing itself (pandas' start not counted); and as whole processes, CPU
// time of this program run once on the file (its start, loading and grouping) against python
// with pandas doing the same once (its start and import included). Goal: at most pandas' time,
// both ways. The sums of both sides are compared too.
#include "documents/ChatAttachment.h"
#include "documents/DocumentMaker.h"
#include "platform/process/HeapSettings.h"
#include "support/BankExport.h"
#include "support/ChildProcess.h"
#include "support/PairedRuns.h"
#include "support/TestTasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>

namespace {
constexpr int rowCount = 100000;
constexpr int rounds = 15;
constexpr int processRounds = 7;
const QString request = QStringLiteral("Make a table with the sum of Amount by Category");

struct Ours {
    double ms = 0;
    std::map<QString, double> sums;
};

double germanNumber(QString text) {
    return text.remove(u'.').replace(u',', u'.').toDouble();
}

Ours groupedSum(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    std::optional<ChatAttachment> attachment;
    try {
        attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(path)));
    } catch (const ChatAttachment::LoadError&) {
        return {};
    }
    const TableData summary = DocumentMaker::tableOfFile(request, attachment->table, Lang::en).value_or(TableData{});
    Ours ours{double(timer.nsecsElapsed()) / 1e6, {}};
    for (const QStringList& row : summary.rows.mid(0, summary.rows.size() - 1))
        ours.sums[row.at(0)] = germanNumber(row.at(2));
    return ours;
}

// Reads a line "go" and answers with the milliseconds of one read and grouping, then the
// sums as "key=value" pairs.
const char* pandasScript = R"(
import sys, time
import pandas as pd
path = sys.argv[1]
for line in sys.stdin:
    start = time.perf_counter()
    frame = pd.read_csv(path)
    sums = frame.groupby('Category')['Amount'].agg(['count', 'sum']).sort_values('sum', ascending=False)
    ms = (time.perf_counter() - start) * 1000
    print('%.3f %s' % (ms, ' '.join('%s=%.2f' % (k, v) for k, v in sums['sum'].items())), flush=True)
)";

struct Peer {
    double ms = 0;
    std::map<QString, double> sums;
};

Peer pandasRound(QProcess& python) {
    python.write("go\n");
    while (!python.canReadLine() && python.waitForReadyRead(60000)) {
    }
    const QStringList parts = QString::fromUtf8(python.readLine()).trimmed().split(u' ');
    Peer peer{parts.value(0).toDouble(), {}};
    for (const QString& pair : parts.mid(1))
        peer.sums[pair.section(u'=', 0, 0)] = pair.section(u'=', 1).toDouble();
    return peer;
}

// The same once, as a whole process: `python3 -c script path` with "go" on its input.
const char* pandasOnceScript = R"(
import sys
import pandas as pd
frame = pd.read_csv(sys.argv[1])
sums = frame.groupby('Category')['Amount'].agg(['count', 'sum']).sort_values('sum', ascending=False)
print(' '.join('%s=%.2f' % (k, v) for k, v in sums['sum'].items()))
)";

// The CPU milliseconds of one run of the command to its end; 0 when it failed.
double processCpuMs(const QString& program, const QStringList& arguments) {
    const ChildProcess::Cost cost = ChildProcess::run(program, arguments);
    return cost.ok() ? cost.cpuMs : 0;
}

// This program's part in the whole-process runs: the file to the table, the sums printed.
int groupOnce(const QString& path) {
    const Ours ours = groupedSum(path);
    for (const auto& [key, value] : ours.sums)
        std::printf("%s=%.2f ", qPrintable(key), value);
    std::printf("\n");
    return ours.sums.empty() ? 1 : 0;
}

bool sameSums(const std::map<QString, double>& ours, const std::map<QString, double>& peer) {
    if (ours.size() != peer.size())
        return false;
    for (const auto& [key, value] : ours) {
        const auto found = peer.find(key);
        if (found == peer.end() || std::abs(found->second - value) > 0.01)
            return false;
    }
    return true;
}

void compareWholeProcesses(const QString& path) {
    std::vector<double> ours;
    std::vector<double> peer;
    const QString self = QCoreApplication::applicationFilePath();
    for (int round = 0; round < processRounds; ++round) {
        // The one going first alternates: load from elsewhere falls on both alike.
        const auto runOurs = [&] { ours.push_back(processCpuMs(self, {QStringLiteral("--once"), path})); };
        const auto runPeer = [&] {
            peer.push_back(processCpuMs(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), QString::fromUtf8(pandasOnceScript), path}));
        };
        if (round % 2 == 0) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
    }
    std::printf("whole processes, CPU time of one run each (start, reading, grouping), median of %d rounds in turns:\n",
                processRounds);
    std::printf("  velmora  %8.1f ms\n  pandas   %8.1f ms\n  ratio    ", PairedRuns::median(ours),
                PairedRuns::median(peer));
    const std::vector<double> ratios = PairedRuns::ratios(ours, peer);
    PairedRuns::printRatios(ratios);
    std::printf("  %s (goal: at most 1.00)\n", !ratios.empty() && PairedRuns::median(ratios) <= 1.0
                                                     ? "meets the goal" : "MISSES the goal");
}
}

int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--once")
        return groupOnce(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.csv"));
    if (!writeBankExport(path, rowCount))
        return 1;

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(pandasScript), path});
    if (!python.waitForStarted()) {
        std::printf("python3 with pandas is needed (scripts/install-deps.sh)\n");
        return 1;
    }
    PairedRuns::printLoad("before");
    std::vector<double> ours;
    std::vector<double> peer;
    bool agree = true;
    for (int round = 0; round < rounds; ++round) {
        const Ours mine = groupedSum(path);
        const Peer theirs = pandasRound(python);
        if (theirs.ms <= 0) {
            std::printf("pandas gave no time: %s\n", python.readAllStandardError().constData());
            return 1;
        }
        ours.push_back(mine.ms);
        peer.push_back(theirs.ms);
        agree = agree && sameSums(mine.sums, theirs.sums);
    }
    python.closeWriteChannel();
    python.waitForFinished();
    PairedRuns::printLoad("after");

    const double ratio = PairedRuns::median(PairedRuns::ratios(ours, peer));
    std::printf("grouped sum of %d rows, file to table, in process, median of %d rounds in turns:\n", rowCount, rounds);
    std::printf("  velmora  %8.1f ms\n  pandas   %8.1f ms\n  ratio    ", PairedRuns::median(ours),
                PairedRuns::median(peer));
    PairedRuns::printRatios(PairedRuns::ratios(ours, peer));
    std::printf("  %s (goal: at most 1.00)\n", ratio <= 1.0 ? "meets the goal" : "MISSES the goal");
    std::printf("  sums per category %s\n", agree ? "agree with pandas" : "DIFFER from pandas");
    PairedRuns::printLoad("before");
    compareWholeProcesses(path);
    PairedRuns::printLoad("after");
    return agree ? 0 : 1;
}
