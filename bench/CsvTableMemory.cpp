// Time and peak memory of turning a CSV file at the table size cap into a table and its
// preview, as the attachment loader does. The cap is chosen so that this peak stays far
// below what a desktop can spare. Three shapes: text rows, narrow numeric rows, and one
// line of commas (a table millions of columns wide).
#include "documents/AttachmentLimits.h"
#include "documents/CSVTable.h"
#include "documents/ChatAttachment.h"
#include "platform/process/HeapSettings.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QByteArray csvAtTheCap() {
    const QByteArray row = "2024-01-05;Lebensmittel;12,50;Supermarkt am Markt;bar\n";
    QByteArray csv = "Datum;Kategorie;Betrag;Händler;Zahlung\n";
    csv.reserve(AttachmentLimits::maxTableBytes);
    while (csv.size() + row.size() <= AttachmentLimits::maxTableBytes)
        csv += row;
    return csv;
}

// About 15 MB: 786,432 rows of ten one-digit numbers.
QByteArray numericRows() {
    QByteArray csv = "a,b,c,d,e,f,g,h,i,j\n";
    constexpr int rowCount = 786432;
    csv.reserve(20 * (rowCount + 1));
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < 10; ++column) {
            csv += char('0' + (row + column) % 10);
            csv += column < 9 ? ',' : '\n';
        }
    }
    return csv;
}

QByteArray oneLineOfCommas() {
    return QByteArray(15 * 1024 * 1024, ',');
}

void loadTable(benchmark::State& state, const QByteArray& csv) {
    qint64 peakGrowth = 0;
    qsizetype previewChars = 0;
    for (auto _ : state) {
        PeakMemory::resetPeak();
        const qint64 before = PeakMemory::peakResidentBytes();
        const std::optional<CSVTable> table = CSVTable::parse(QString::fromUtf8(csv));
        const TablePreview preview = table->preview(ChatAttachment::maxChars);
        previewChars = preview.text.size();
        peakGrowth = std::max(peakGrowth, PeakMemory::peakResidentBytes() - before);
    }
    state.counters["fileMB"] = double(csv.size()) / (1024 * 1024);
    state.counters["peakMB"] = double(peakGrowth) / (1024 * 1024);
    state.counters["previewChars"] = double(previewChars);
}

void tableAtTheCap(benchmark::State& state) {
    loadTable(state, csvAtTheCap());
}

void numericTable(benchmark::State& state) {
    loadTable(state, numericRows());
}

void millionsOfColumns(benchmark::State& state) {
    loadTable(state, oneLineOfCommas());
}

}

BENCHMARK(tableAtTheCap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(numericTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(millionsOfColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

// With the app's heap settings, so the peaks are the app's.
int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
