// Time and peak memory of the files made from a table of 100,000 rows: the table PDF of a
// computed table, the PDF of an answer that carries the table, and its CSV. Every row is
// in each of them.
#include "documents/Exporter.h"
#include "platform/process/HeapSettings.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

TableData manyRows() {
    static const QStringList kinds{QStringLiteral("Lebensmittel"), QStringLiteral("Miete"), QStringLiteral("Freizeit"),
                                   QStringLiteral("Kartenzahlung Bäckerei Kranz am Markt, Filiale Nord")};
    TableData table{QStringLiteral("Umsätze"), {"Datum", "Kategorie", "Betrag", "Notiz"}, {}};
    for (int row = 0; row < 100000; ++row)
        table.rows.append({QStringLiteral("%1.03.2024").arg(row % 28 + 1), kinds.at(row % kinds.size()),
                           QStringLiteral("-%1,%2").arg(row % 900).arg(row % 100, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Zeile %1").arg(row)});
    return table;
}

void exportTable(benchmark::State& state, ExportFormat format, const QString& body) {
    const TableData table = manyRows();
    qint64 peakGrowth = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        PeakMemory::resetPeak();
        const qint64 before = PeakMemory::peakResidentBytes();
        const std::optional<GeneratedFile> file = Exporter::file(format, std::nullopt, body, table);
        bytes = file ? file->data.size() : 0;
        peakGrowth = std::max(peakGrowth, PeakMemory::peakResidentBytes() - before);
    }
    state.counters["fileMB"] = double(bytes) / (1024 * 1024);
    state.counters["peakMB"] = double(peakGrowth) / (1024 * 1024);
}

void tablePdf(benchmark::State& state) {
    exportTable(state, ExportFormat::pdf, QString());
}

void answerPdf(benchmark::State& state) {
    exportTable(state, ExportFormat::pdf, QStringLiteral("Hier ist die Tabelle."));
}

void csv(benchmark::State& state) {
    exportTable(state, ExportFormat::csv, QString());
}

}

BENCHMARK(tablePdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(answerPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(csv)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fonts need a GUI application; no window is shown.
int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
