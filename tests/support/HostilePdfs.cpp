/*
 * Writes small PDFs in which a few objects cause a very large number of drawing steps. Every
 * document goes through onePage, which adds the four fixed objects to those of the caller;
 * pattern() makes the tiled pages and forms() the nested chain that the other documents share.
 * References such as "5 0 R" are plain text and must agree with the keys of the map, which nothing
 * here checks.
 */
#include "support/HostilePdfs.h"

#include "support/PdfBuilder.h"

#include <QMap>

namespace {
using Objects = QMap<int, QByteArray>;

// Objects 1 to 4 are the catalog, the page tree, the page and its content; the page's other
// objects start at 5.
QByteArray onePage(const QByteArray& resources, const QByteArray& content, Objects objects) {
    // The map is the function's own copy, and whatever a caller put under 1 to 4 is replaced.
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + resources +
                 " /Contents 4 0 R >>";
    objects[4] = PdfBuilder::stream("", content);
    return PdfBuilder::assemble(objects);
}

QByteArray pattern(const QByteArray& cell, const QByteArray& resources) {
    // A step of 10 units scaled by 0.001 is 0.01 point, so the 595 by 842 page takes about 59,500
    // by 84,200 cells, some five billion.
    return onePage("<< /Pattern << /P 5 0 R >> >>", "/Pattern cs /P scn 0 0 595 842 re f\n",
                   {{5, PdfBuilder::stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                                           "/YStep 10 /Matrix [0.001 0 0 0.001 0 0] /Resources " + resources,
                                           cell)},
                    {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
}

// Forms numbered from `first`, each drawing the next ten times, the last drawing `leaf`.
Objects forms(int first, int levels, const QByteArray& leaf) {
    Objects objects;
    // The loop includes `levels` itself, so there is one form more than levels and the leaf is
    // drawn ten to the power of levels times: 6 levels from object 5 fill objects 5 to 11 and draw
    // a million leaves.
    for (int level = 0; level <= levels; ++level) {
        const bool last = level == levels;
        const QByteArray inner = last ? QByteArray() : "/XObject << /X " + QByteArray::number(first + level + 1) + " 0 R >>";
        objects[first + level] = PdfBuilder::stream("/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] /Resources << " +
                                                        inner + " >>",
                                                    last ? leaf : QByteArray("/X Do\n").repeated(10));
    }
    return objects;
}

QByteArray grayImage(const QImage& scan) {
    const QImage gray = scan.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // QImage pads its rows to four bytes, and PDF expects them without that padding, so only the
    // width is taken: 10 of the 12 bytes in a row 10 pixels wide.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    return PdfBuilder::stream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(gray.width()) + " /Height " +
                                  QByteArray::number(gray.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                              pixels);
}
}

namespace HostilePdfs {

QByteArray patternOfGlyphs() {
    return pattern("BT /F 10 Tf 0 0 Td (x) Tj ET", "<< /Font << /F 6 0 R >> >>");
}

QByteArray patternOfLines() {
    return pattern("0 0 m 10 10 l S", "<< >>");
}

QByteArray formsOfLines(int levels) {
    return onePage("<< /XObject << /X 5 0 R >> >>", "/X Do\n", forms(5, levels, "0 0 m 595 842 l S"));
}

QByteArray scanOverFormsOfLines(const QImage& scan) {
    // The forms start at 6 because the image takes object 5.
    Objects objects = forms(6, 6, "0 0 m 595 842 l S");
    objects[5] = grayImage(scan);
    // An image fills a unit square, which the cm matrix stretches to the page; q and Q confine
    // that change to the image.
    return onePage("<< /XObject << /Im 5 0 R /X 6 0 R >> >>", "/X Do\nq 595 0 0 842 0 0 cm /Im Do Q\n", objects);
}

QByteArray type3FanOut() {
    // Five levels make 100,000 lines for one glyph, so the forty glyphs on the page come to four
    // million.
    Objects objects = forms(7, 5, "0 0 m 1000 1000 l S");
    // A width of 1000 scaled by 0.001 is one em, 12 points at this size, so forty glyphs run from
    // 40 to 520 and stay on the page.
    objects[5] = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                 "/CharProcs << /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
                 "/LastChar 97 /Widths [1000] /Resources << /XObject << /X 7 0 R >> >> >>";
    // A coloured glyph (d0) is never cached: each one is drawn anew.
    objects[6] = PdfBuilder::stream("", "1000 0 d0 /X Do\n");
    return onePage("<< /Font << /T 5 0 R >> >>", "BT /T 12 Tf 40 700 Td (" + QByteArray(40, 'a') + ") Tj ET\n", objects);
}

}
