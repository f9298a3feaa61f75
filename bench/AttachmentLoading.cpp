// The attachment loader against the reference tools on the same files: a 50-page text PDF
// against pdftotext, and one scanned page against the tesseract command (same languages,
// the page image at the size the loader renders it). Ratios below 1 mean the loader is faster.
#include "documents/ChatAttachment.h"
#include "support/TestTasks.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int textPages = 50;

QTemporaryDir folder;
double loaderTextSeconds = 0;
double pdftotextSeconds = 0;
double loaderScanSeconds = 0;
double tesseractSeconds = 0;

QString path(const QString& name) {
    return folder.filePath(name);
}

QString line(int page, int row) {
    return QStringLiteral("Seite %1, Zeile %2: Die Rechnung über 1.234,56 € für Müller & Söhne ist fällig am 3. März.")
        .arg(page)
        .arg(row);
}

void writeTextPdf() {
    QPdfWriter writer(path(QStringLiteral("text.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    for (int page = 1; page <= textPages; ++page) {
        if (page > 1)
            writer.newPage();
        for (int row = 0; row < 60; ++row)
            painter.drawText(40, 50 + row * 12, line(page, row + 1));
    }
}

// A4 at the size the loader renders pages: 1413 × 2000 pixels.
QImage scannedPage() {
    QImage image(1413, 2000, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    for (int row = 0; row < 40; ++row)
        painter.drawText(90, 140 + row * 44, line(1, row + 1).left(60));
    return image;
}

void writeScan() {
    const QImage page = scannedPage();
    page.save(path(QStringLiteral("scan.png")));
    QPdfWriter writer(path(QStringLiteral("scan.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.drawImage(QRectF(0, 0, 595, 842), page);
}

double runSeconds(const QString& program, const QStringList& arguments) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    benchmark::DoNotOptimize(process.readAllStandardOutput());
    return timer.nsecsElapsed() / 1e9;
}

double loadSeconds(const QString& name) {
    QElapsedTimer timer;
    timer.start();
    const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(path(name))));
    benchmark::DoNotOptimize(attachment.text);
    return timer.nsecsElapsed() / 1e9;
}

// The mean seconds of one run of `step` over the benchmark's iterations.
template <typename Step>
void measure(benchmark::State& state, double& mean, Step step) {
    double seconds = 0;
    for (auto _ : state)
        seconds += step();
    mean = seconds / double(state.iterations());
}

void LoaderTextPdf(benchmark::State& state) {
    measure(state, loaderTextSeconds, [] { return loadSeconds(QStringLiteral("text.pdf")); });
}

void Pdftotext(benchmark::State& state) {
    measure(state, pdftotextSeconds, [] {
        return runSeconds(QStringLiteral("pdftotext"), {path(QStringLiteral("text.pdf")), QStringLiteral("-")});
    });
}

void LoaderScannedPage(benchmark::State& state) {
    measure(state, loaderScanSeconds, [] { return loadSeconds(QStringLiteral("scan.pdf")); });
}

void Tesseract(benchmark::State& state) {
    measure(state, tesseractSeconds, [] {
        return runSeconds(QStringLiteral("tesseract"), {path(QStringLiteral("scan.png")), QStringLiteral("-"),
                                                        QStringLiteral("-l"), QStringLiteral("deu+eng+swe")});
    });
}

BENCHMARK(LoaderTextPdf)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(Pdftotext)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(LoaderScannedPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Tesseract)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    writeTextPdf();
    writeScan();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n50-page text PDF: loader %.1f ms, pdftotext %.1f ms, ratio %.2f\n", loaderTextSeconds * 1e3,
                pdftotextSeconds * 1e3, loaderTextSeconds / pdftotextSeconds);
    std::printf("scanned page:     loader %.1f ms, tesseract %.1f ms, ratio %.2f\n", loaderScanSeconds * 1e3,
                tesseractSeconds * 1e3, loaderScanSeconds / tesseractSeconds);
    return 0;
}
