// Time and peak memory of the files made from a table of 100,000 rows: the table PDF of a
// computed table, the PDF of an answer that carries the table with a text of its own and of
// one that is the table (its title), and its CSV. Every row is
// in each of them. Then the table PDF against LibreOffice converting the same rows as our
// CSV to PDF (`soffice --headless --convert-to pdf`), in turns; the goal is at most
// LibreOffice's time. LibreOffice's start-up (a one-row CSV) is printed beside it.
#include "documents/Exporter.h"
#include "platform/process/HeapSettings.h"
#include "support/PairedRuns.h"
#include "support/PeakMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int peerRounds = 3;

TableData manyRows(int count = 100000) {
    static const QStringList kinds{QStringLiteral("Lebensmittel"), QStringLiteral("Miete"), QStringLiteral("Freizeit"),
                                   QStringLiteral("Kartenzahlung Bäckerei Kranz am Markt, Filiale Nord")};
    TableData table{QStringLiteral("Umsätze"), {"Datum", "Kategorie", "Betrag", "Notiz"}, {}};
    for (int row = 0; row < count; ++row)
        table.rows.append({QStringLiteral("%1.03.2024").arg(row % 28 + 1), kinds.at(row % kinds.size()),
                           QStringLiteral("-%1,%2").arg(row % 900).arg(row % 100, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Zeile %1").arg(row)});
    return table;
}

// The peak memory an answer's PDF of these rows must stay within, as it did in an earlier
// release.
constexpr double answerGoalMB = 238;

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
    if (format == ExportFormat::pdf && !body.isEmpty()) {
        state.counters["goalMB"] = answerGoalMB;
        state.counters["peakOfGoal"] = state.counters["peakMB"] / answerGoalMB;
    }
}

void tablePdf(benchmark::State& state) {
    exportTable(state, ExportFormat::pdf, QString());
}

void answerPdf(benchmark::State& state) {
    exportTable(state, ExportFormat::pdf, QStringLiteral("Hier ist die Tabelle."));
}

// The answer of a computed table is its title: saved as PDF, it is the table's PDF.
void tableAnswerPdf(benchmark::State& state) {
    exportTable(state, ExportFormat::pdf, QStringLiteral("**Umsätze**"));
}

void csv(benchmark::State& state) {
    exportTable(state, ExportFormat::csv, QString());
}

// LibreOffice converting a CSV of ours to PDF, in its own profile; 0 when it failed.
class LibreOffice {
public:
    explicit LibreOffice(const QString& program) : m_program(program) {}

    double convertSeconds(const QString& csvPath) const {
        const QString out = m_folder.filePath(QStringLiteral("out"));
        QDir(out).removeRecursively();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(m_program, {QStringLiteral("-env:UserInstallation=file://") + m_folder.filePath(QStringLiteral("profile")),
                                  QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76,1"),
                                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, csvPath});
        process.waitForFinished(600000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const QString pdf = out + u'/' + QFileInfo(csvPath).completeBaseName() + QStringLiteral(".pdf");
        return process.exitCode() == 0 && QFileInfo(pdf).size() > 0 ? seconds : 0;
    }

    QString write(const QString& name, const TableData& table) const {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(Exporter::file(ExportFormat::csv, std::nullopt, QString(), table)->data);
        return path;
    }

private:
    QString m_program;
    QTemporaryDir m_folder;
};

void againstLibreOffice() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty()) {
        std::printf("table PDF against LibreOffice: soffice is not installed (scripts/install-deps.sh installs it)\n");
        return;
    }
    const TableData table = manyRows();
    const LibreOffice peer(program);
    const QString rows = peer.write(QStringLiteral("rows.csv"), table);
    const QString one = peer.write(QStringLiteral("one.csv"), manyRows(1));
    peer.convertSeconds(one);  // makes its profile
    std::vector<double> ours, theirs, theirsLessStart;
    for (int round = 0; round < peerRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray pdf = Exporter::tablePDF(table);
        ours.push_back(pdf.isEmpty() ? 0 : double(clock.nsecsElapsed()) / 1e9);
        const double start = peer.convertSeconds(one);
        const double whole = peer.convertSeconds(rows);
        theirs.push_back(whole);
        theirsLessStart.push_back(whole > start ? whole - start : 0);
        std::printf("round %d: ours %.2f s, LibreOffice %.2f s (start-up %.2f s)\n", round + 1, ours.back(), whole, start);
        std::fflush(stdout);
    }
    // A round where either side made no file (0 s) gives no pair.
    std::vector<double> oursMade, theirsMade;
    for (size_t round = 0; round < ours.size(); ++round) {
        if (ours[round] > 0 && theirs[round] > 0) {
            oursMade.push_back(ours[round]);
            theirsMade.push_back(theirs[round]);
        }
    }
    const std::vector<double> ratios = PairedRuns::ratios(oursMade, theirsMade);
    std::printf("table PDF of 100,000 rows: ours %.2f s, LibreOffice %.2f s (medians of the rounds where both made "
                "a file)\n  ours / LibreOffice: ",
                PairedRuns::median(oursMade), PairedRuns::median(theirsMade));
    PairedRuns::printRatios(ratios);
    std::printf("; goal <= 1: %s", !ratios.empty() && PairedRuns::median(ratios) <= 1 ? "meets the goal" : "MISSES the goal");
    std::printf("\n  against LibreOffice less its start-up: ");
    PairedRuns::printRatios(PairedRuns::ratios(ours, theirsLessStart));
    std::printf("\n");
}

}

BENCHMARK(tablePdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(answerPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(tableAnswerPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(csv)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fonts need a GUI application; no window is shown.
int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    PairedRuns::printLoad("before");
    benchmark::RunSpecifiedBenchmarks();
    againstLibreOffice();
    PairedRuns::printLoad("after");
    benchmark::Shutdown();
    return 0;
}
