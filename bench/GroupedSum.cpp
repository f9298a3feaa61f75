// A grouped sum over a table of 100,000 rows, from the file's bytes to the summary table,
// against pandas reading the same file and grouping it (read_csv, groupby, sum, sort), in
// turns. Both sides time themselves in process; pandas' start is not counted. Goal: at most
// pandas' time. The sums of both sides are compared too.
#include "documents/CSVTable.h"
#include "documents/DocumentMaker.h"
#include "documents/TextEncoding.h"
#include "platform/process/HeapSettings.h"
#include "support/PairedRuns.h"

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
const QString request = QStringLiteral("Make a table with the sum of Amount by Category");

QByteArray bankExport() {
    static const char* categories[] = {"Food", "Rent", "Leisure", "Travel", "Health", "Insurance", "Gifts", "Income"};
    QByteArray csv = "Date,Description,Category,Amount,Balance\n";
    csv.reserve(rowCount * 64);
    double balance = 5000;
    for (int row = 0; row < rowCount; ++row) {
        const double amount = (row % 7 == 0 ? 1 : -1) * ((row * 7919) % 90000) / 100.0;
        balance += amount;
        csv += QStringLiteral("2024-%1-%2,Card payment %3 Market Street,%4,%5,%6\n")
                   .arg(row % 12 + 1, 2, 10, QLatin1Char('0'))
                   .arg(row % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(row)
                   .arg(QLatin1String(categories[row % 8]))
                   .arg(amount, 0, 'f', 2)
                   .arg(balance, 0, 'f', 2)
                   .toUtf8();
    }
    return csv;
}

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<CSVTable> table = CSVTable::parse(TextEncoding::decoded(file.readAll()));
    const TableData summary = DocumentMaker::groupedTable(request, table, Lang::en).value_or(TableData{});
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
}

int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bankExport()) < 0)
        return 1;
    file.close();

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
    std::printf("grouped sum of %d rows, file to table, median of %d rounds in turns:\n", rowCount, rounds);
    std::printf("  velmora  %8.1f ms\n  pandas   %8.1f ms\n  ratio    ", PairedRuns::median(ours),
                PairedRuns::median(peer));
    PairedRuns::printRatios(PairedRuns::ratios(ours, peer));
    std::printf("  %s (goal: at most 1.00)\n", ratio <= 1.0 ? "meets the goal" : "MISSES the goal");
    std::printf("  sums per category %s\n", agree ? "agree with pandas" : "DIFFER from pandas");
    return agree ? 0 : 1;
}
