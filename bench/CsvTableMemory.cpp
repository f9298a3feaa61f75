// Time and peak memory of turning a CSV file at the table size cap into a table and its
// preview, as the attachment loader does. The cap is chosen so that this peak stays far
// below what a desktop can spare.
#include "documents/AttachmentLimits.h"
#include "documents/CSVTable.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The resident set's high-water mark in bytes.
qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Lets the high-water mark start again from the current resident set.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray csvAtTheCap() {
    const QByteArray row = "2024-01-05;Lebensmittel;12,50;Supermarkt am Markt;bar\n";
    QByteArray csv = "Datum;Kategorie;Betrag;Händler;Zahlung\n";
    csv.reserve(AttachmentLimits::maxTableBytes);
    while (csv.size() + row.size() <= AttachmentLimits::maxTableBytes)
        csv += row;
    return csv;
}

void tableAtTheCap(benchmark::State& state) {
    const QByteArray csv = csvAtTheCap();
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        resetPeak();
        const qint64 before = peakResidentBytes();
        const std::optional<CSVTable> table = CSVTable::parse(QString::fromUtf8(csv));
        benchmark::DoNotOptimize(table->preview(16000));
        peakGrowth = std::max(peakGrowth, peakResidentBytes() - before);
    }
    state.counters["fileMB"] = double(csv.size()) / (1024 * 1024);
    state.counters["peakMB"] = double(peakGrowth) / (1024 * 1024);
}

}

BENCHMARK(tableAtTheCap)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
