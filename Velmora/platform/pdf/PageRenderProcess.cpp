#include "platform/pdf/PageRenderProcess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <cstring>

namespace {
using PageRenderProcess::Outcome;

const QString programName = QStringLiteral("velmora-render-page");

// How often a drawing process is asked whether it has finished, and the caller whether to stop.
constexpr int pollMs = 20;
// CPU time the process may take beyond the caller's budget before it ends itself.
constexpr qint64 cpuMarginSeconds = 2;
// The text before the pixels: a PGM header, or the line describing a picture.
constexpr qsizetype mostHeadBytes = 128;

QMutex folderForTesting;
std::optional<QString> testingFolder;

struct Finished {
    QByteArray output;
    Outcome outcome = Outcome::failed;
};

// The process's own bound on its CPU time, a little above the caller's budget; 0 for none.
QString cpuSeconds(const QDeadlineTimer& deadline) {
    if (deadline.isForever())
        return QStringLiteral("0");
    return QString::number((std::max<qint64>(deadline.remainingTime(), 0) + 999) / 1000 + cpuMarginSeconds);
}

Outcome outcomeOfExit(const QProcess& process) {
    if (process.exitStatus() != QProcess::NormalExit)
        return Outcome::failed;
    switch (process.exitCode()) {
    case 0:
        return Outcome::drawn;
    case 1:
        return Outcome::failed;
    case 3:
        return Outcome::tooLarge;
    default:
        return Outcome::unavailable;  // it took our arguments for wrong ones: no program of ours
    }
}

Finished ended(QProcess& process, Outcome outcome) {
    process.kill();
    process.waitForFinished(-1);
    return {{}, outcome};
}

// Runs the drawing program on `input`; its output is read up to `mostOutput` bytes, and a
// program that writes more is ended: nothing of ours writes that much.
Finished run(const QStringList& arguments, const QByteArray& input, qsizetype mostOutput,
             const QDeadlineTimer& deadline, const PageRenderProcess::StopCheck& stop) {
    const QString program = PageRenderProcess::program();
    if (program.isEmpty())
        return {{}, Outcome::unavailable};
    QProcess process;
    // Poppler's complaints about broken files are no news for the user.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, QStringList{QString::number(QCoreApplication::applicationPid()), cpuSeconds(deadline)} +
                               arguments);
    if (!process.waitForStarted(-1))
        return {{}, Outcome::unavailable};
    process.write(input);
    process.closeWriteChannel();
    // Room for the most it may write, taken at once: grown step by step, the output left
    // freed blocks of every size behind in the heap of each thread that read a picture.
    QByteArray output;
    output.reserve(mostOutput + 1);
    while (process.state() != QProcess::NotRunning) {
        QElapsedTimer waited;
        waited.start();
        // Each wait reads at most what the pipe holds, so the bound holds while it floods.
        const bool read = process.waitForReadyRead(pollMs);
        output += process.readAllStandardOutput();
        if (output.size() > mostOutput)
            return ended(process, Outcome::failed);
        // Its output closed early: nothing more can come, only its end.
        if (!read && waited.elapsed() < pollMs / 2)
            process.waitForFinished(pollMs);
        if (stop && stop())
            return ended(process, Outcome::stopped);
        if (deadline.hasExpired())
            return ended(process, Outcome::outOfTime);
    }
    output += process.readAllStandardOutput();
    if (output.size() > mostOutput)
        return {{}, Outcome::failed};
    return {output, outcomeOfExit(process)};
}

QImage pageImage(QByteArray output, int longerSide) {
    QBuffer buffer(&output);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "pgm");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > longerSide || size.height() > longerSide)
        return {};
    return reader.read();
}

void releaseBytes(void* bytes) {
    delete static_cast<QByteArray*>(bytes);
}

// The pixels stay in the output, moved to its start: a copy would be another 16 MB a picture.
QImage imageOver(QByteArray pixels, const QSize& size, QImage::Format format) {
    auto* held = new QByteArray(std::move(pixels));
    QImage image(reinterpret_cast<uchar*>(held->data()), size.width(), size.height(), qsizetype(size.width()) * 4,
                 format, releaseBytes, held);
    if (image.isNull())
        delete held;
    return image;
}

// The line "FORMAT WIDTH HEIGHT W H ALPHA", then W × H pixels of 32-bit ARGB.
PageRenderProcess::Picture pictureOf(QByteArray output, int longerSide) {
    const qsizetype lineEnd = output.left(mostHeadBytes).indexOf('\n');
    const QList<QByteArray> fields = output.left(std::max<qsizetype>(lineEnd, 0)).split(' ');
    if (lineEnd < 0 || fields.size() != 6)
        return {};
    const QSize stored(fields[1].toInt(), fields[2].toInt());
    const QSize drawn(fields[3].toInt(), fields[4].toInt());
    if (drawn.isEmpty() || drawn.width() > longerSide || drawn.height() > longerSide ||
        output.size() - lineEnd - 1 != qsizetype(drawn.width()) * drawn.height() * 4)
        return {};
    const QByteArray format = fields[0] == "-" ? QByteArray() : fields[0];
    const bool alpha = fields[5] == "1";
    char* start = output.data();
    std::memmove(start, start + lineEnd + 1, std::size_t(output.size() - lineEnd - 1));
    output.truncate(output.size() - lineEnd - 1);
    const QImage image = imageOver(std::move(output), drawn, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    return {image, format, stored, Outcome::drawn};
}
}

namespace PageRenderProcess {

QString programIn(const QString& folder) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QStringList candidates{dir.filePath(programName),
                                 dir.filePath(QStringLiteral(VELMORA_RENDER_PAGE_INSTALLED))};
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return {};
}

QString program() {
    const QMutexLocker locked(&folderForTesting);
    if (testingFolder)
        return programIn(*testingFolder);
    return QCoreApplication::instance() ? programIn(QCoreApplication::applicationDirPath()) : QString();
}

void setProgramFolderForTesting(std::optional<QString> folder) {
    const QMutexLocker locked(&folderForTesting);
    testingFolder = std::move(folder);
}

Rendered render(const QByteArray& pdf, int index, int longerSide, const QDeadlineTimer& deadline,
                const StopCheck& stop) {
    const qsizetype mostOutput = mostHeadBytes + qsizetype(longerSide) * longerSide;
    const Finished finished = run({QStringLiteral("page"), QString::number(index), QString::number(longerSide)}, pdf,
                                  mostOutput, deadline, stop);
    if (finished.outcome != Outcome::drawn)
        return {QImage(), finished.outcome};
    const QImage image = pageImage(finished.output, longerSide);
    return {image, image.isNull() ? Outcome::failed : Outcome::drawn};
}

Picture readPicture(const QByteArray& data, int longerSide, int megabytes, const QDeadlineTimer& deadline,
                    const StopCheck& stop) {
    const qsizetype mostOutput = mostHeadBytes + qsizetype(longerSide) * longerSide * 4;
    Finished finished =
        run({QStringLiteral("picture"), QString::number(longerSide), QString::number(megabytes)}, data, mostOutput,
            deadline, stop);
    if (finished.outcome != Outcome::drawn)
        return {.outcome = finished.outcome};
    return pictureOf(std::move(finished.output), longerSide);
}

}
