// The attachment loader against the reference tools on the same files, ours and the peer in
// alternating rounds: a 50-page text PDF against pdftotext, and scanned PDFs against the
// tesseract command (same languages, the page images the loader renders, all pages of a
// file in one run of the command). Built in: one scanned page and a 3-page scanned letter;
// more scanned PDFs can be named on the command line. Ratios below 1 mean the loader is
// faster; the figures are medians.
#include "documents/AttachmentLimits.h"
#include "documents/ChatAttachment.h"
#include "platform/pdf/PdfDocument.h"
#include "support/TestTasks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {
constexpr int textPages = 50;

QTemporaryDir folder;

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
QImage scannedPage(int page, int rows) {
    QImage image(1413, 2000, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    for (int row = 0; row < rows; ++row)
        painter.drawText(90, 140 + row * 44, line(page, row + 1).left(60));
    return image;
}

// Pages of scanned text, each an image filling an A4 page.
void writeScan(const QString& name, int pages) {
    QPdfWriter writer(path(name));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        // A letter's pages are not all full.
        painter.drawImage(QRectF(0, 0, 595, 842), scannedPage(page, page == pages && pages > 1 ? 15 : 40));
    }
}

std::optional<PdfDocument> openedPdf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? PdfDocument::open(file.readAll()) : std::nullopt;
}

// The pages of a PDF as the loader hands them to recognition, saved as PNG files, and a
// list of them for the tesseract command; the list's path.
QString pageImages(const QString& pdf, const QString& stem) {
    const std::optional<PdfDocument> document = openedPdf(pdf);
    QStringList images;
    const int pages = document ? std::min(document->pageCount(), AttachmentLimits::maxRecognizedPages) : 0;
    for (int index = 0; index < pages; ++index) {
        images.append(path(QStringLiteral("%1-%2.png").arg(stem).arg(index + 1)));
        document->render(index, AttachmentLimits::recognitionSide)
            .convertToFormat(QImage::Format_Grayscale8)
            .save(images.last());
    }
    QFile list(path(stem + QStringLiteral(".txt")));
    list.open(QIODevice::WriteOnly);
    list.write((images.join(u'\n') + u'\n').toUtf8());
    return list.fileName();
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

double loadSeconds(const QString& file) {
    QElapsedTimer timer;
    timer.start();
    const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(file)));
    benchmark::DoNotOptimize(attachment.text);
    return timer.nsecsElapsed() / 1e9;
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

// One file, loaded by us and read by the peer tool, round after round.
struct Comparison {
    QString label;
    QString peerName;
    int rounds;  // even: each goes first equally often
    std::function<double()> ours;
    std::function<double()> peer;
    std::vector<double> ourSeconds;
    std::vector<double> peerSeconds;
};

std::vector<Comparison> comparisons;

// Each round runs both, the one that goes first taking turns, so a change in the machine's
// load falls on both alike.
void alternate(benchmark::State& state, Comparison& comparison) {
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst)
            comparison.ourSeconds.push_back(comparison.ours());
        comparison.peerSeconds.push_back(comparison.peer());
        if (!oursFirst)
            comparison.ourSeconds.push_back(comparison.ours());
        oursFirst = !oursFirst;
    }
    const double ours = median(comparison.ourSeconds);
    const double peer = median(comparison.peerSeconds);
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["peer_ms"] = peer * 1e3;
    state.counters["ratio"] = ours / peer;
}

void addTextPdf() {
    const QString pdf = path(QStringLiteral("text.pdf"));
    comparisons.push_back({QStringLiteral("50-page text PDF"), QStringLiteral("pdftotext"), 10,
                           [pdf] { return loadSeconds(pdf); },
                           [pdf] { return runSeconds(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}); }});
}

void addScan(const QString& label, const QString& pdf) {
    const QString list = pageImages(pdf, QStringLiteral("scan%1").arg(comparisons.size()));
    comparisons.push_back({label, QStringLiteral("tesseract"), 4, [pdf] { return loadSeconds(pdf); }, [list] {
                               return runSeconds(QStringLiteral("tesseract"),
                                                 {list, QStringLiteral("-"), QStringLiteral("-l"),
                                                  QStringLiteral("deu+eng+swe")});
                           }});
}

int pageCountOf(const QString& pdf) {
    const std::optional<PdfDocument> document = openedPdf(pdf);
    return document ? document->pageCount() : 0;
}
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    writeTextPdf();
    writeScan(QStringLiteral("scan.pdf"), 1);
    writeScan(QStringLiteral("letter.pdf"), 3);
    addTextPdf();
    addScan(QStringLiteral("scanned page"), path(QStringLiteral("scan.pdf")));
    addScan(QStringLiteral("3-page scan"), path(QStringLiteral("letter.pdf")));
    // Scanned PDFs named on the command line (what benchmark::Initialize left).
    for (int i = 1; i < argc; ++i) {
        const QString pdf = QString::fromLocal8Bit(argv[i]);
        addScan(QFileInfo(pdf).fileName() + QStringLiteral(" (%1 p.)").arg(pageCountOf(pdf)), pdf);
    }
    for (Comparison& comparison : comparisons) {
        benchmark::RegisterBenchmark(comparison.label.toUtf8().constData(),
                                     [&comparison](benchmark::State& state) { alternate(state, comparison); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(comparison.rounds)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    for (const Comparison& comparison : comparisons) {
        if (comparison.ourSeconds.empty())
            continue;
        const double ours = median(comparison.ourSeconds);
        const double peer = median(comparison.peerSeconds);
        std::printf("%-40s loader %8.1f ms, %-9s %8.1f ms, ratio %.2f\n", qPrintable(comparison.label + u':'),
                    ours * 1e3, qPrintable(comparison.peerName), peer * 1e3, ours / peer);
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
