/*
 * Turns pages into numbered PDF objects and writes them as one file. build() works out every
 * object number from the page's index, so a reference can be written before the object it names
 * exists. The finished objects go to assemble(), which writes them in the order of their numbers
 * and notes the offset of each for the cross-reference table. Both builders of content, for text
 * and for images, wrap their bytes with stream().
 */
#include "support/PdfBuilder.h"

#include <QMap>
#include <QPainter>

namespace {
// A bare parenthesis or backslash would change where the string ends or what it says, so a(b is
// written as (a\(b).
QByteArray literal(const QString& text) {
    QByteArray escaped;
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            escaped.append('\\');
        escaped.append(c);
    }
    return '(' + escaped + ')';
}

// Fixed notation, as PDF numbers have no exponent form: 595 gives 595.00.
QByteArray number(double value) {
    return QByteArray::number(value, 'f', 2);
}

QByteArray textContent(const PdfBuilder::Page& page) {
    // PDF measures upwards from the bottom left corner, so the first line of a page 842 points
    // high sits at 782. Each T* then goes down by the 14 points TL sets. Long lines are not
    // wrapped.
    QByteArray content = "BT /F1 12 Tf 14 TL " + number(40) + ' ' + number(page.size.height() - 60) + " Td\n";
    for (const QString& line : page.lines)
        content += literal(line) + " Tj T*\n";
    return content + "ET\n";
}

QByteArray imageContent(const PdfBuilder::Page& page) {
    // An image is drawn into a square of 1 by 1, which the matrix stretches to the page without
    // keeping the image's proportions.
    return "q " + number(page.size.width()) + " 0 0 " + number(page.size.height()) + " 0 0 cm /Im1 Do Q\n";
}

// The page's forms as objects numbered from `first`, the first one drawn by the page, the last
// one the form with the word; gives how many it added. No content stream has more than a few
// operations.
int addForms(QMap<int, QByteArray>& objects, const PdfBuilder::Page& page, int first) {
    if (page.formLevels == 0)
        return 0;
    // With 2 levels, 3 times and `first` 8, objects 8 and 9 each draw the next one three times and
    // object 10 holds the word: 3 objects added, 9 words drawn.
    for (int level = 0; level <= page.formLevels; ++level) {
        const bool word = level == page.formLevels;
        const QByteArray content =
            word ? "BT /F1 12 Tf 40 40 Td " + literal(page.formWord) + " Tj ET\n" : QByteArray("/X Do\n").repeated(page.formTimes);
        const QByteArray inner =
            word ? QByteArray() : " /XObject << /X " + QByteArray::number(first + level + 1) + " 0 R >>";
        objects[first + level] = PdfBuilder::stream("/Type /XObject /Subtype /Form /BBox [0 0 " + number(page.size.width()) + ' ' +
                                            number(page.size.height()) + "] /Resources << /Font << /F1 3 0 R >>" +
                                            inner + " >>",
                                        content);
    }
    return page.formLevels + 1;
}

// Transparent parts of the image become white, as on paper.
QByteArray grayImage(const QImage& image) {
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, image);
    const QImage gray = paper.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // QImage pads its rows to a multiple of 4 bytes and PDF expects none: a row 5 pixels wide
    // takes 8 bytes in memory, of which 5 are copied.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    const QByteArray zlib = qCompress(pixels).mid(4);  // drop Qt's length prefix
    return PdfBuilder::stream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(gray.width()) + " /Height " +
                      QByteArray::number(gray.height()) +
                      " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                  zlib);
}
}

PdfBuilder& PdfBuilder::addPage(Page page) {
    m_pages.append(std::move(page));
    return *this;
}

PdfBuilder& PdfBuilder::addTextPage(const QStringList& lines) {
    return addPage({QSizeF(595, 842), lines, QImage()});
}

PdfBuilder& PdfBuilder::addScanPage(const QImage& image, QSizeF size) {
    return addPage({size, {}, image});
}

PdfBuilder& PdfBuilder::statePageCount(qint64 count) {
    m_statedCount = count;
    return *this;
}

PdfBuilder& PdfBuilder::lockWithPassword() {
    m_locked = true;
    return *this;
}

QByteArray PdfBuilder::build() const {
    // Objects: 1 catalog, 2 page tree, 3 font, then per page: page, content, image.
    QMap<int, QByteArray> objects;
    objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    QByteArray kids;
    // Forms come after the encryption dictionary's number.
    int nextForm = 5 + int(m_pages.size()) * 3;
    for (int index = 0; index < m_pages.size(); ++index) {
        const Page& page = m_pages.at(index);
        // For two pages, the pages are objects 4 and 7, their contents 5 and 8, their images 6 and
        // 9. Number 10 is kept for the encryption dictionary and the forms begin at 11.
        const int pageObject = 4 + index * 3;
        const QByteArray ref = QByteArray::number(pageObject);
        const QByteArray forms =
            page.formLevels > 0 ? " /XObject << /X " + QByteArray::number(nextForm) + " 0 R >>" : QByteArray();
        // An image takes the whole page: its lines and forms are not drawn.
        const QByteArray resources = page.image.isNull()
                                         ? "<< /Font << /F1 3 0 R >>" + forms + " >>"
                                         : "<< /XObject << /Im1 " + QByteArray::number(pageObject + 2) + " 0 R >> >>";
        objects[pageObject] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.size.width()) + ' ' +
                              number(page.size.height()) + "] /Resources " + resources + " /Contents " +
                              QByteArray::number(pageObject + 1) + " 0 R >>";
        const QByteArray drawForms = page.formLevels > 0 ? "/X Do\n" : "";
        objects[pageObject + 1] = PdfBuilder::stream("", page.image.isNull() ? textContent(page) + drawForms : imageContent(page));
        // The resources above name `nextForm` as this page's /X, so it may move on only after they
        // are built.
        nextForm += addForms(objects, page, nextForm);
        if (!page.image.isNull())
            objects[pageObject + 2] = grayImage(page.image);
        kids += ref + " 0 R ";
    }
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    // Only /Count follows the stated number; /Kids still lists the real pages.
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_statedCount.value_or(m_pages.size())) + " >>";
    // The standard handler, 40-bit RC4: check values that match neither an empty user nor
    // an empty owner password.
    const int encryption = 4 + int(m_pages.size()) * 3;
    if (m_locked)
        objects[encryption] = "<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + QByteArray(32, 'A').toHex() + "> /U <" +
                              QByteArray(32, 'B').toHex() + "> >>";

    // The standard handler works the file's ID into its key, so a locked file has to carry one.
    const QByteArray locking = m_locked ? " /Encrypt " + QByteArray::number(encryption) + " 0 R /ID [<" +
                                              QByteArray(16, 'C').toHex() + "> <" + QByteArray(16, 'C').toHex() + ">]"
                                        : QByteArray();
    return assemble(objects, locking);
}

QByteArray PdfBuilder::stream(const QByteArray& dictionary, const QByteArray& data) {
    // /Length counts the data alone, without the line break before endstream.
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

QByteArray PdfBuilder::assemble(const QMap<int, QByteArray>& objects, const QByteArray& trailer) {
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // One more than the highest number, since the table also has an entry for object 0. `objects`
    // must not be empty, as lastKey() needs an entry.
    const int size = objects.lastKey() + 1;
    QList<qsizetype> offsets(size, -1);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        offsets[it.key()] = pdf.size();
        pdf += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Every entry must be exactly 20 bytes, as readers find them by multiplying; the space before
    // the line break makes up the length.
    pdf += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int object = 1; object < size; ++object) {
        // A number without an object, such as the image of a text page, kept its -1 and is listed
        // as free.
        const bool used = offsets.at(object) >= 0;
        pdf += QByteArray::number(used ? offsets.at(object) : 0).rightJustified(10, '0') +
               (used ? " 00000 n \n" : " 00000 f \n");
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R" + trailer + " >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
