// Peak memory of attaching pictures, each case in a process of its own (its VmHWM is the
// case's alone):
//   pending200  200 photos of 2000 × 1500 (JPEG) loaded one after another and kept pending,
//               as a request of 200 files leaves them (goal: under 500 MB)
//   png16000    one colour PNG of 16,000 × 16,000 pixels, 3.4 MB as a file (goal: under 300 MB)
//   side6, side20, side50  6, 20 or 50 such PNGs (any sideN: N) loaded at the same time, as files
//               sent one by one to a running window (goal: bounded by the pictures decoded at
//               once, not by the number sent)
//   progressive22500  (named only) one progressive JPEG of 22,500 × 33,300 pixels (grey, mostly white),
//               refused before it is decoded (goal: under 500 MB)
//   baseline22500     (named only) the same picture as a baseline JPEG, decoded to an eighth by the
//               decoder (goal: under 500 MB)
// Pictures are decoded by the drawing helper as in the app; the figures are the app's own (a
// helper's peak as the kernel counts it includes the app's pages it was forked with). Pictures
// are recognised by Tesseract as in the app; `--no-ocr` leaves recognition out.
// Usage: bench_PictureMemory [--no-ocr] [CASE...]
#include "documents/ChatAttachment.h"
#include "platform/process/HeapSettings.h"
#include "platform/vision/TextRecognizer.h"
#include "support/PairedRuns.h"
#include "support/TestPhotos.h"
#include "support/TestTasks.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr int pendingPhotos = 200;

// A field of /proc/self/status in MB ("VmHWM", "VmRSS").
double statusMegabytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

class NoRecognition final : public TextRecognizer {
public:
    QCoro::Task<QString> recognize(QImage) override { co_return QString(); }
};

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Mostly white, so the file stays small; writing it takes the parent a few GB for a while.
void writeHugeJpeg(const QString& path, bool progressive) {
    QImage plan(22500, 33300, QImage::Format_Grayscale8);
    plan.fill(255);
    for (int y = 1000; y < plan.height(); y += 4000)
        std::memset(plan.scanLine(y), 0, plan.width());
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(plan)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// How many pictures a case loads at the same time; 0 for one after another.
int sideBySide(const QString& name) {
    return name.startsWith(QLatin1String("side")) ? name.mid(4).toInt() : 0;
}

// The case's files, written by the parent so that making them costs the case nothing.
QStringList writeFiles(const QString& name, const QString& folder) {
    QStringList files;
    if (name == QLatin1String("pending200")) {
        for (int index = 0; index < pendingPhotos; ++index) {
            files.append(folder + QStringLiteral("/photo-%1.jpg").arg(index));
            write(files.last(), TestPhotos::encoded(TestPhotos::photo({2000, 1500}, index), "JPEG", 90));
        }
    } else if (name.endsWith(QLatin1String("22500"))) {
        files.append(folder + QStringLiteral("/plan.jpg"));
        writeHugeJpeg(files.last(), name.startsWith(QLatin1String("progressive")));
    } else {
        const QByteArray png = TestPhotos::largePng({16000, 16000}, true);
        for (int index = 0; index < std::max(sideBySide(name), 1); ++index) {
            files.append(folder + QStringLiteral("/poster-%1.png").arg(index));
            write(files.last(), png);
        }
    }
    return files;
}

QCoro::Task<QList<ChatAttachment>> oneAfterAnother(QStringList files) {
    QList<ChatAttachment> pending;
    for (const QString& file : files) {
        QCoro::Task<ChatAttachment> loading = ChatAttachment::load(QUrl::fromLocalFile(file));
        pending.append(co_await loading);
    }
    co_return pending;
}

QCoro::Task<QList<ChatAttachment>> allAtOnce(QStringList files) {
    std::vector<QCoro::Task<ChatAttachment>> loads;
    for (const QString& file : files)
        loads.push_back(ChatAttachment::load(QUrl::fromLocalFile(file)));
    QList<ChatAttachment> pending;
    for (QCoro::Task<ChatAttachment>& loading : loads)
        pending.append(co_await loading);
    co_return pending;
}

// In the child: loads the files as the case says and prints one line of figures.
int runCase(const QString& name, const QStringList& files) {
    const double startMB = statusMegabytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    QList<ChatAttachment> pending;
    try {
        pending = TestTasks::wait(sideBySide(name) > 0 ? allAtOnce(files) : oneAfterAnother(files));
    } catch (const AttachmentLoadError& refusal) {
        std::printf("%-11s refused: %s\n", qPrintable(name), refusal.what());
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    qint64 keptBytes = 0;
    for (const ChatAttachment& attachment : pending)
        keptBytes += attachment.image ? attachment.image->size() : 0;
    std::printf("%-11s %4lld pictures  %7.1f s  start %6.1f MB  peak %7.1f MB  pending %7.1f MB  "
                "kept pictures %6.1f MB\n",
                qPrintable(name), qlonglong(pending.size()), seconds, startMB, statusMegabytes("VmHWM"),
                statusMegabytes("VmRSS"), keptBytes / (1024.0 * 1024.0));
    return 0;
}
}

int main(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool ocr = !arguments.removeAll(QStringLiteral("--no-ocr"));
    std::shared_ptr<TextRecognizer> stand;
    if (!ocr) {
        stand = std::make_shared<NoRecognition>();
        TextRecognizer::install(stand);
    }
    if (arguments.value(0) == QLatin1String("--child"))
        return runCase(arguments.value(1), arguments.mid(2));

    const QStringList cases = arguments.isEmpty()
                                  ? QStringList{QStringLiteral("pending200"), QStringLiteral("png16000"),
                                                QStringLiteral("side6"), QStringLiteral("side20"),
                                                QStringLiteral("side50")}
                                  : arguments;
    PairedRuns::printLoad("before");
    for (const QString& name : cases) {
        const QTemporaryDir folder;
        const QStringList files = writeFiles(name, folder.path());
        QStringList childArguments{QStringLiteral("--child"), name};
        if (!ocr)
            childArguments.prepend(QStringLiteral("--no-ocr"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), childArguments + files);
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(name));
            return 1;
        }
    }
    PairedRuns::printLoad("after");
    return 0;
}
