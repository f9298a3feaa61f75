// A table of 100,000 rows sorted by a column, as whole processes side by side: this program run
// once on the file as the app reads and sorts it (the attachment loader reads the file, the
// table request's sort orders it), against python with pandas reading the same file and sorting it
// (read_csv, sort_values), the one going first alternating by round. Each process's peak
// resident memory and CPU time, as the kernel counts them, and the medians of the rounds'
// ratios. Goal: at most 1.2 times pandas' peak memory and at most its CPU time.
#include "documents/ChatAttachment.h"
#include "documents/DocumentMaker.h"
#include "platform/process/HeapSettings.h"
#include "support/BankExport.h"
#include "support/ChildProcess.h"
#include "support/PairedRuns.h"
#include "support/TestTasks.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
constexpr int rowCount = 100000;
constexpr int rounds = 7;
constexpr double memoryGoal = 1.2;
constexpr double cpuGoal = 1.0;
const QString request = QStringLiteral("Sort the table by Amount");

// This program's part: the file to the sorted table; fails when no table came of it.
int sortOnce(const QString& path) {
    try {
        const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(path)));
        const std::optional<TableData> sorted = DocumentMaker::sortedTable(request, attachment.table, Lang::en);
        std::printf("%lld rows\n", sorted ? static_cast<long long>(sorted->rows.size()) : 0LL);
        return sorted && sorted->rows.size() == rowCount ? 0 : 1;
    } catch (const ChatAttachment::LoadError&) {
        return 1;
    }
}

const char* pandasScript = R"(
import sys
import pandas as pd
frame = pd.read_csv(sys.argv[1])
ordered = frame.sort_values('Amount', kind='stable')
print(len(ordered), 'rows')
)";

void printFigure(const char* what, const char* unit, const std::vector<double>& ours, const std::vector<double>& peer,
                 double goal) {
    const std::vector<double> ratios = PairedRuns::ratios(ours, peer);
    std::printf("  %-12s velmora %8.1f %s, pandas %8.1f %s; ratio ", what, PairedRuns::median(ours), unit,
                PairedRuns::median(peer), unit);
    PairedRuns::printRatios(ratios);
    std::printf("; goal <= %.2f: %s\n", goal,
                !ratios.empty() && PairedRuns::median(ratios) <= goal ? "meets the goal" : "MISSES the goal");
}
}

int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--once")
        return sortOnce(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.csv"));
    if (!writeBankExport(path, rowCount))
        return 1;

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> ourCpu, peerCpu, ourPeak, peerPeak;
    PairedRuns::printLoad("before");
    for (int round = 0; round < rounds; ++round) {
        ChildProcess::Cost ours, peer;
        const auto runOurs = [&] { ours = ChildProcess::run(self, {QStringLiteral("--once"), path}); };
        const auto runPeer = [&] {
            peer = ChildProcess::run(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), QString::fromUtf8(pandasScript), path});
        };
        if (round % 2 == 0) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
        if (!ours.ok() || !peer.ok()) {
            std::printf("round %d failed: velmora %s, pandas %s (python3 with pandas is needed)\n", round,
                        ours.ok() ? "ran" : "FAILED", peer.ok() ? "ran" : "FAILED");
            return 1;
        }
        ourCpu.push_back(ours.cpuMs);
        peerCpu.push_back(peer.cpuMs);
        ourPeak.push_back(ours.peakMB);
        peerPeak.push_back(peer.peakMB);
    }
    PairedRuns::printLoad("after");
    std::printf("sorting %d rows by a column, file to sorted table, whole processes, %d rounds in turns:\n", rowCount,
                rounds);
    printFigure("peak memory", "MB", ourPeak, peerPeak, memoryGoal);
    printFigure("CPU time", "ms", ourCpu, peerCpu, cpuGoal);
    return 0;
}
