// velmora-render-page PAGE LONGER_SIDE: draws page PAGE (from 0) of the PDF on standard input
// with its longer side LONGER_SIDE pixels, in shades of grey, and writes it to standard output
// as a PGM image. Exits 1 when the bytes are no PDF or the page cannot be drawn, 2 on wrong
// arguments.
//
// Pages are drawn in this process of its own because Poppler cannot be stopped inside some
// drawings (a tiling pattern of tiny cells draws for a quarter of an hour, whatever its abort
// check says): the app ends this process when the time is up or the user cancels.
#include "platform/pdf/PdfDocument.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    bool pageGiven = false;
    bool sideGiven = false;
    const int page = QByteArray(argv[1]).toInt(&pageGiven);
    const int side = QByteArray(argv[2]).toInt(&sideGiven);
    if (!pageGiven || !sideGiven || page < 0 || side <= 0)
        return 2;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const std::optional<PdfDocument> document = PdfDocument::open(input.readAll());
    if (!document)
        return 1;
    const QImage image = document->render(page, side).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return 1;
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return 1;
    QImageWriter writer(&output, "pgm");
    return writer.write(image) && output.flush() ? 0 : 1;
}
