// velmora-render-page PARENT SECONDS page PAGE LONGER_SIDE
//   draws page PAGE (from 0) of the PDF on standard input with its longer side LONGER_SIDE
//   pixels, in shades of grey, and writes it to standard output as a PGM image.
// velmora-render-page PARENT SECONDS picture LONGER_SIDE MEGABYTES
//   decodes the picture on standard input fitted into LONGER_SIDE pixels (never enlarged),
//   holding at most MEGABYTES of pixels, and writes the line "FORMAT WIDTH HEIGHT W H ALPHA"
//   (the file's format and size, the drawing's size, 1 when it has an alpha channel, else 0)
//   followed by the drawing's W × H pixels as 32-bit ARGB.
// PARENT is the process that starts this one: when it is gone, or goes, this one ends.
// SECONDS bounds the CPU time this process may take (0: no bound).
// Exits 1 when the bytes cannot be drawn, 2 on wrong arguments, 3 for a picture too large
// to decode within MEGABYTES, 4 when the parent is gone.
//
// Pages and pictures are drawn in this process of its own because some drawings cannot be
// stopped from within (a tiling pattern of tiny cells, an SVG of nested uses draw for a
// quarter of an hour, whatever an abort check says): the app ends this process when the
// time is up or the user cancels.
#include "platform/pdf/PdfPages.h"
#include "platform/photos/PictureReading.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
enum Exit { drawn = 0, unreadable = 1, wrongArguments = 2, tooLarge = 3, orphaned = 4 };

std::optional<int> number(const char* argument) {
    bool given = false;
    const int value = QByteArray(argument).toInt(&given);
    return given && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

// Killed with the parent however it ends (a crash, kill -9, the OOM killer). A parent that
// died before this was set has handed this process on to another one already.
bool tiedTo(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

void boundCpuTime(int seconds) {
    if (seconds == 0)
        return;
    const rlimit limit{rlim_t(seconds), rlim_t(seconds)};
    ::setrlimit(RLIMIT_CPU, &limit);
}

QByteArray standardInput() {
    QFile input;
    return input.open(stdin, QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

bool writeOut(const QByteArray& head, const QImage& image) {
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly) || output.write(head) != head.size())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const qsizetype row = qsizetype(image.width()) * 4;
        if (output.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) != row)
            return false;
    }
    return output.flush();
}

int drawPage(int page, int side) {
    const std::unique_ptr<PdfPages> document = PdfPages::open(standardInput());
    if (!document)
        return unreadable;
    const QImage image = document->render(page, side).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return unreadable;
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return unreadable;
    QImageWriter writer(&output, "pgm");
    return writer.write(image) && output.flush() ? drawn : unreadable;
}

// Whether the picture decoded at full size takes more than `megabytes`, as its header says:
// when it then fails to decode, its size is why. A scaled read decodes into 32 bits a pixel
// whatever the file stores: a 1-bit PNG of 60,000 × 60,000 pixels asks for 14 GB.
bool largerThan(QImageReader& reader, int megabytes) {
    const QSize stored = PictureReading::statedSize(reader);
    if (!stored.isValid())
        return false;
    const QImage::Format format = reader.imageFormat();
    const int storedBits = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    const int bits = std::max(storedBits, 32);
    return qint64(stored.width()) * stored.height() * bits / 8 > qint64(megabytes) * 1024 * 1024;
}

int drawPicture(int side, int megabytes) {
    // An SVG's text is drawn with the fonts of a GUI application, which needs no screen here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "velmora-render-page";
    char* argv[] = {name, nullptr};
    const QGuiApplication fonts(argc, argv);
    QBuffer buffer;
    buffer.setData(standardInput());
    QImageReader reader(&buffer);
    reader.setAllocationLimit(megabytes);
    if (!PictureReading::decodesWithinBounds(reader))
        return tooLarge;
    const QByteArray format = reader.format();
    const QSize stored = reader.size();
    const bool large = largerThan(reader, megabytes);
    const QImage image = PictureReading::readScaled(reader, side, Qt::KeepAspectRatio);
    if (image.isNull())
        return large ? tooLarge : unreadable;
    const QByteArray head = (format.isEmpty() ? QByteArray("-") : format) + ' ' + QByteArray::number(stored.width()) +
                            ' ' + QByteArray::number(stored.height()) + ' ' + QByteArray::number(image.width()) +
                            ' ' + QByteArray::number(image.height()) + ' ' + (image.hasAlphaChannel() ? '1' : '0') +
                            '\n';
    return writeOut(head, image.convertToFormat(QImage::Format_ARGB32)) ? drawn : unreadable;
}
}

int main(int argc, char** argv) {
    if (argc < 5)
        return wrongArguments;
    const std::optional<int> parent = number(argv[1]);
    const std::optional<int> seconds = number(argv[2]);
    if (!parent || !seconds)
        return wrongArguments;
    if (!tiedTo(pid_t(*parent)))
        return orphaned;
    boundCpuTime(*seconds);
    const QByteArray mode(argv[3]);
    if (mode == "page" && argc == 6) {
        const std::optional<int> page = number(argv[4]);
        const std::optional<int> side = number(argv[5]);
        return page && side > 0 ? drawPage(*page, *side) : wrongArguments;
    }
    if (mode == "picture" && argc == 6) {
        const std::optional<int> side = number(argv[4]);
        const std::optional<int> megabytes = number(argv[5]);
        return side > 0 && megabytes > 0 ? drawPicture(*side, *megabytes) : wrongArguments;
    }
    return wrongArguments;
}
