// The attachment loader against the reference tools on the same files, in alternating rounds:
// 2-, 36- and 200-page text PDFs against pdftotext (goal: warm, at most 1.05 times its time), and scanned PDFs against the tesseract command
// (same languages, the page images the loader renders, all pages of a file in one run of the
// command). Built in: one scanned page and a 3-page scanned letter; more scanned PDFs can be
// named on the command line. Each file is compared two ways. Warm: the loader in this
// process (recognition set up in an earlier round) against the peer command with its
// start-up taken out, that is less a run of the same command on an empty page in the same
// round. Whole: `velmora summarize FILE` as a process (no model in its home, so it ends once
// the file is read) against the whole peer command; and the same less each side's start-up,
// ours being the command on a one-word text file, which shows how much of the whole is the
// app's start. The goal is judged warm. Each figure is the median of the rounds' time ratios;
// below 1 the loader is faster.
// The text PDFs are also compared as whole processes by their CPU time (goal: at most 1.05
// times pdftotext's). Counted in instructions, where a time is too noisy: `velmora summarize` on
// the 2-page text PDF against pdftotext on it (goal: at most 1.05 times), and on their start-up
// files (ours one word, theirs an empty page), with the shared libraries each process loads
// (the command loads only what it uses); and on the 36-page PDF. The 200-page PDF is not
// counted so: under callgrind its reading runs past the loader's time budget.
#include "documents/AttachmentLimits.h"
#include "documents/ChatAttachment.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPages.h"
#include "platform/process/HeapSettings.h"
#include "support/CallgrindCount.h"
#include "support/ChildProcess.h"
#include "support/LoaderLog.h"
#include "support/PairedRuns.h"
#include "support/TestTasks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {
constexpr int textRounds = 10;
constexpr int scanRounds = 4;
constexpr double textPdfGoal = 1.05;
constexpr double wholeProcessGoal = 1.05;

QTemporaryDir folder;
// The home of the velmora processes: no settings, no model.
QTemporaryDir home;

QString path(const QString& name) {
    return folder.filePath(name);
}

QString line(int page, int row) {
    return QStringLiteral("Seite %1, Zeile %2: Die Rechnung über 1.234,56 € für Müller & Söhne ist fällig am 3. März.")
        .arg(page)
        .arg(row);
}

QString textPdfName(int pages) {
    return QStringLiteral("text%1.pdf").arg(pages);
}

// `pages` full pages of text; 0 makes one empty page.
void writeTextPdf(int pages) {
    QPdfWriter writer(path(textPdfName(pages)));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    for (int page = 1; page <= pages; ++page) {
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

int pageCountOf(const QString& pdf) {
    const std::optional<PdfDocument> document = openedPdf(pdf);
    return document ? document->pageCount() : 0;
}

// The pages of a PDF as the loader hands them to recognition, saved as PNG files, and a
// list of them for the tesseract command; the list's path.
QString pageImages(const QString& pdf, const QString& stem) {
    QFile file(pdf);
    const std::unique_ptr<PdfPages> document = file.open(QIODevice::ReadOnly) ? PdfPages::open(file.readAll()) : nullptr;
    QStringList images;
    const int pages = std::min(pageCountOf(pdf), AttachmentLimits::maxRecognizedPages);
    for (int index = 0; document && index < pages; ++index) {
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

// A command's time to its end, and the CPU time it took: on a busy machine the CPU time
// tells more of the work.
struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
};

Run runCommand(const QString& program, const QStringList& arguments,
               const std::optional<QProcessEnvironment>& environment = std::nullopt) {
    QElapsedTimer timer;
    timer.start();
    const ChildProcess::Cost cost = ChildProcess::run(program, arguments, environment);
    return {timer.nsecsElapsed() / 1e9, cost.cpuMs / 1e3};
}

QProcessEnvironment privateHome() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

Run summarize(const QString& file) {
    static const QProcessEnvironment environment = privateHome();
    return runCommand(QStringLiteral(VELMORA_APP), {QStringLiteral("summarize"), file}, environment);
}

// One word: the loader reads it, the command goes on to the missing model at once.
QString oneWordText() {
    const QString text = path(QStringLiteral("word.txt"));
    if (!QFileInfo::exists(text)) {
        QFile file(text);
        file.open(QIODevice::WriteOnly);
        file.write("Hallo\n");
    }
    return text;
}

double loadSeconds(const QString& file) {
    QElapsedTimer timer;
    timer.start();
    const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(file)));
    benchmark::DoNotOptimize(attachment.text);
    return timer.nsecsElapsed() / 1e9;
}

// One file, loaded by us and read by the peer tool, round after round.
struct Comparison {
    QString label;
    QString peerName;
    int rounds;  // even: each goes first equally often
    std::function<double()> ours;
    std::function<Run()> peer;
    std::function<Run()> peerStart;  // the same command on an empty page
    QString file;
    // By round:
    std::vector<double> ourSeconds;
    std::vector<double> ourProcessSeconds;
    std::vector<double> ourProcessCpuSeconds;
    std::vector<double> ourProcessStartSeconds;
    std::vector<double> peerSeconds;
    std::vector<double> peerCpuSeconds;
    std::vector<double> peerStartSeconds;
};

std::vector<Comparison> comparisons;

void runPeer(Comparison& comparison) {
    const Run peer = comparison.peer();
    comparison.peerSeconds.push_back(peer.seconds);
    comparison.peerCpuSeconds.push_back(peer.cpuSeconds);
    comparison.peerStartSeconds.push_back(comparison.peerStart().seconds);
}

void runOurs(Comparison& comparison) {
    comparison.ourSeconds.push_back(comparison.ours());
    const Run process = summarize(comparison.file);
    comparison.ourProcessSeconds.push_back(process.seconds);
    comparison.ourProcessCpuSeconds.push_back(process.cpuSeconds);
    comparison.ourProcessStartSeconds.push_back(summarize(oneWordText()).seconds);
}

std::vector<double> differences(const std::vector<double>& whole, const std::vector<double>& start) {
    std::vector<double> seconds;
    for (size_t i = 0; i < std::min(whole.size(), start.size()); ++i)
        seconds.push_back(whole[i] - start[i]);
    return seconds;
}

std::vector<double> peerWithoutStart(const Comparison& comparison) {
    return differences(comparison.peerSeconds, comparison.peerStartSeconds);
}

std::vector<double> processWithoutStart(const Comparison& comparison) {
    return PairedRuns::ratios(differences(comparison.ourProcessSeconds, comparison.ourProcessStartSeconds),
                              peerWithoutStart(comparison));
}

// Each round runs both, the one that goes first taking turns, so a change in the machine's
// load falls on both alike.
void alternate(benchmark::State& state, Comparison& comparison) {
    bool oursFirst = true;
    for (auto _ : state) {
        if (!oursFirst)
            runPeer(comparison);
        runOurs(comparison);
        if (oursFirst)
            runPeer(comparison);
        oursFirst = !oursFirst;
    }
    state.counters["warm_ratio"] = PairedRuns::median(PairedRuns::ratios(comparison.ourSeconds, peerWithoutStart(comparison)));
    state.counters["process_ratio"] =
        PairedRuns::median(PairedRuns::ratios(comparison.ourProcessSeconds, comparison.peerSeconds));
    state.counters["process_less_start_ratio"] = PairedRuns::median(processWithoutStart(comparison));
}

void addTextPdf(int pages) {
    const QString pdf = path(textPdfName(pages));
    const QString empty = path(textPdfName(0));
    comparisons.push_back({QStringLiteral("%1-page text PDF").arg(pages), QStringLiteral("pdftotext"), textRounds,
                           [pdf] { return loadSeconds(pdf); },
                           [pdf] { return runCommand(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}); },
                           [empty] { return runCommand(QStringLiteral("pdftotext"), {empty, QStringLiteral("-")}); },
                           pdf});
}

Run tesseract(const QString& images) {
    return runCommand(QStringLiteral("tesseract"),
                      {images, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("deu+eng+swe")});
}

// A blank page image for the tesseract command's start-up.
QString blankImage() {
    const QString image = path(QStringLiteral("blank.png"));
    if (!QFileInfo::exists(image)) {
        QImage blank(64, 64, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        blank.save(image);
    }
    return image;
}

void addScan(const QString& label, const QString& pdf) {
    const QString list = pageImages(pdf, QStringLiteral("scan%1").arg(comparisons.size()));
    const QString blank = blankImage();
    comparisons.push_back({label, QStringLiteral("tesseract"), scanRounds, [pdf] { return loadSeconds(pdf); },
                           [list] { return tesseract(list); }, [blank] { return tesseract(blank); },
                           pdf});
}

void printComparison(const Comparison& comparison) {
    const auto ms = [](const std::vector<double>& seconds) { return PairedRuns::median(seconds) * 1e3; };
    std::printf("%s, %zu rounds: loader %.1f ms, velmora summarize %.1f ms, %.1f ms of it start-up; %s %.1f ms, "
                "%.1f ms of it start-up\n",
                qPrintable(comparison.label), comparison.ourSeconds.size(), ms(comparison.ourSeconds),
                ms(comparison.ourProcessSeconds), ms(comparison.ourProcessStartSeconds),
                qPrintable(comparison.peerName), ms(comparison.peerSeconds), ms(comparison.peerStartSeconds));
    std::printf("  warm: loader / %s less its start-up: ", qPrintable(comparison.peerName));
    const std::vector<double> warm = PairedRuns::ratios(comparison.ourSeconds, peerWithoutStart(comparison));
    PairedRuns::printRatios(warm);
    if (comparison.peerName == QStringLiteral("pdftotext") && !warm.empty())
        std::printf("; goal <= %.2f: %s", textPdfGoal,
                    PairedRuns::median(warm) <= textPdfGoal ? "meets the goal" : "MISSES the goal");
    std::printf("\n  whole: velmora summarize / %s: ", qPrintable(comparison.peerName));
    PairedRuns::printRatios(PairedRuns::ratios(comparison.ourProcessSeconds, comparison.peerSeconds));
    std::printf("\n  whole less start-up: velmora summarize less the same on one word / %s less its start-up: ",
                qPrintable(comparison.peerName));
    PairedRuns::printRatios(processWithoutStart(comparison));
    const std::vector<double> cpu = PairedRuns::ratios(comparison.ourProcessCpuSeconds, comparison.peerCpuSeconds);
    std::printf("\n  whole, CPU time: velmora summarize %.1f ms / %s %.1f ms: ",
                PairedRuns::median(comparison.ourProcessCpuSeconds) * 1e3, qPrintable(comparison.peerName),
                PairedRuns::median(comparison.peerCpuSeconds) * 1e3);
    PairedRuns::printRatios(cpu);
    if (comparison.peerName == QStringLiteral("pdftotext") && !cpu.empty())
        std::printf("; goal <= %.2f: %s", wholeProcessGoal,
                    PairedRuns::median(cpu) <= wholeProcessGoal ? "meets the goal" : "MISSES the goal");
    std::printf("\n");
}

// The shared libraries and modules a command maps, as the dynamic loader lists them: written
// to a file, since velmora hands its standard error to the system log once it has started,
// before it loads a module.
int librariesLoaded(const QString& program, const QStringList& arguments) {
    const QTemporaryDir logs;
    QProcessEnvironment environment = privateHome();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), logs.filePath(QStringLiteral("loader")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(-1);
    return int(LoaderLog::mappedLibraries(logs.filePath(QStringLiteral("loader"))).size());
}

struct CommandCount {
    double instructions = 0;
    int libraries = 0;
};
// By page count; 0 pages: the start-up files.
std::map<int, std::pair<CommandCount, CommandCount>> counts;
constexpr int countedPages[] = {0, 2, 36};

void countInstructions(benchmark::State& state) {
    const QString app = QStringLiteral(VELMORA_APP);
    const QString pdftotext = QStringLiteral("pdftotext");
    for (auto _ : state) {
        for (const int pages : countedPages) {
            const QString pdf = path(textPdfName(pages));
            const QString ourFile = pages == 0 ? oneWordText() : pdf;
            // Without a model the command ends with 1 once the file is read.
            const CommandCount ours{
                CallgrindCount::instructions(app, {QStringLiteral("summarize"), ourFile}, home.path(), 1),
                librariesLoaded(app, {QStringLiteral("summarize"), ourFile})};
            const CommandCount peer{CallgrindCount::instructions(pdftotext, {pdf, QStringLiteral("-")}, home.path()),
                                    librariesLoaded(pdftotext, {pdf, QStringLiteral("-")})};
            counts[pages] = {ours, peer};
        }
    }
    const auto& [ours, peer] = counts[2];
    state.counters["instructions_ratio"] = peer.instructions > 0 ? ours.instructions / peer.instructions : 0;
}

void printInstructions() {
    if (counts.empty())
        return;
    std::printf("whole processes in instructions (callgrind): velmora summarize / pdftotext\n");
    for (const auto& [pages, count] : counts) {
        const auto& [ours, peer] = count;
        if (ours.instructions <= 0 || peer.instructions <= 0) {
            std::printf("  %s: not counted (valgrind missing or a command failed)\n",
                        pages == 0 ? "start-up" : qPrintable(QStringLiteral("%1 pages").arg(pages)));
            continue;
        }
        const double ratio = ours.instructions / peer.instructions;
        if (pages == 0) {
            std::printf("  start-up (one word; an empty page): velmora %.1f M, %d libraries; pdftotext %.1f M, %d "
                        "libraries; ratio %.2f\n",
                        ours.instructions / 1e6, ours.libraries, peer.instructions / 1e6, peer.libraries, ratio);
            continue;
        }
        std::printf("  %3d pages: velmora %.1f M, %d libraries; pdftotext %.1f M, %d libraries; ratio %.2f; goal <= "
                    "%.2f: %s\n",
                    pages, ours.instructions / 1e6, ours.libraries, peer.instructions / 1e6, peer.libraries, ratio,
                    wholeProcessGoal, ratio <= wholeProcessGoal ? "meets the goal" : "MISSES the goal");
    }
}

}

int main(int argc, char** argv) {
    // The loader's heap as in the app.
    HeapSettings::reuseMidsizeBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int pages : {0, 2, 36, 200})
        writeTextPdf(pages);
    writeScan(QStringLiteral("scan.pdf"), 1);
    writeScan(QStringLiteral("letter.pdf"), 3);
    addTextPdf(2);
    addTextPdf(36);
    addTextPdf(200);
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
    benchmark::RegisterBenchmark("instructions", countInstructions)->Unit(benchmark::kMillisecond)->Iterations(1);
    PairedRuns::printLoad("before");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PairedRuns::printLoad("after");
    std::printf("\n");
    for (const Comparison& comparison : comparisons) {
        if (!comparison.ourSeconds.empty())
            printComparison(comparison);
    }
    printInstructions();
    return 0;
}
