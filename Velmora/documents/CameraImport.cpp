/*
 * Turns one scanned page or one camera photo into a file in the temporary folder, or into a text
 * that says why there is none. Scanning, PDF building and writing run together on a worker thread,
 * and the awaiting coroutine only picks up the result. A photo is awaited first and then encoded
 * and written in the coroutine itself. Both paths end in the same write step, which alone reports
 * a file as present, so a path is handed out only after its bytes were written.
 */
#include "documents/CameraImport.h"

#include "engine/Lang.h"
#include "platform/camera/CameraCapture.h"
#include "platform/process/Workers.h"
#include "platform/scanner/SaneScanner.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <qcoro/qcorofuture.h>

using namespace Qt::Literals::StringLiterals;

namespace CameraImport {

namespace {
constexpr int photoQuality = 85;
constexpr qreal millimetresPerInch = 25.4;

// The page size comes from the pixels and the resolution: 2480 pixels at 300 dots per inch are
// 2480 * 25.4 / 300, about 210 mm. The result is empty when painting cannot start, which written()
// reports as a file that was not written.
QByteArray pdfOf(const QImage& page, int dotsPerInch) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QSizeF millimetres(page.width() * millimetresPerInch / dotsPerInch,
                             page.height() * millimetresPerInch / dotsPerInch);
    writer.setPageSize(QPageSize(millimetres, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // With the scan's own resolution one image pixel is one unit of the painter, so the image
    // drawn at the origin without scaling fills the page. Another value here would shrink the
    // image or push it over the edge.
    writer.setResolution(dotsPerInch);
    writer.setCreator(u"Velmora"_s);
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    painter.drawImage(QPoint(0, 0), page);
    // Ending the painter completes the PDF in the buffer; the bytes returned before that would
    // lack the document's end.
    painter.end();
    return pdf;
}

Imported written(const QString& path, const QByteArray& bytes) {
    // Empty bytes stand for a failed encoding and are refused before the write, so no empty file
    // is left behind.
    if (bytes.isEmpty() || !AtomicFile::write(path, bytes).ok)
        return {.failure = notWrittenText(path)};
    return {.file = path};
}

std::optional<QString> failureText(SaneScanner::Failure failure) {
    switch (failure) {
    case SaneScanner::Failure::noScanner:
        return noScannerText();
    case SaneScanner::Failure::scanFailed:
        return scanFailedText();
    case SaneScanner::Failure::cancelled:
        // No text at all: the user stopped the scan and needs no explanation, so the result holds
        // neither file nor failure.
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators; it counts as a failed scan.
    return scanFailedText();
}

Imported scanned(const std::variant<SaneScanner::Page, SaneScanner::Failure>& result, const QDateTime& when) {
    if (const auto* failure = std::get_if<SaneScanner::Failure>(&result))
        return {.failure = failureText(*failure)};
    const auto& page = std::get<SaneScanner::Page>(result);
    return writeScan(page.image, page.dotsPerInch, when);
}
}

QString stamp(const QDateTime& when) {
    return when.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss"_s).replace(u':', u'-');
}

QCoro::Task<Imported> scan(QDateTime when, std::stop_token stop, PageScanner scanPage) {
    // The lambda holds copies of the time, the stop token and the scanner, so the worker does not
    // depend on the coroutine's own variables.
    auto scanning = Workers::run([when, stop, scanPage] { return scanned(scanPage(stop), when); });
    Imported imported = co_await scanning;
    co_return imported;
}

QCoro::Task<Imported> photo(QDateTime when) {
    if (!CameraCapture::hasCamera())
        co_return Imported{.failure = noCameraText()};
    auto taking = CameraCapture::takePhoto();
    const std::optional<QImage> taken = co_await taking;
    if (!taken)
        co_return Imported{.failure = photoFailedText()};
    co_return writePhoto(*taken, when);
}

Imported writeScan(const QImage& page, int dotsPerInch, const QDateTime& when) {
    // A resolution of zero would divide by zero in pdfOf, and a null image has no size to make a
    // page of.
    if (page.isNull() || dotsPerInch <= 0)
        return {.failure = scanFailedText()};
    return written(DataFolder::temporaryFilePath(u"Scan-"_s + stamp(when), u"pdf"_s), pdfOf(page, dotsPerInch));
}

Imported writePhoto(const QImage& photo, const QDateTime& when) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The order counts: the buffer has to be open before the image is saved into it. A failed
    // encoding is reported as a missing photo, not as a file that could not be written.
    if (photo.isNull() || !buffer.open(QIODevice::WriteOnly) || !photo.save(&buffer, "JPEG", photoQuality))
        return {.failure = photoFailedText()};
    return written(DataFolder::temporaryFilePath(u"Foto-"_s + stamp(when), u"jpg"_s), jpeg);
}

QString noScannerText() {
    return Lang::t(u"Kein Scanner gefunden. Ich habe nach Scannern an USB und im Netzwerk gesucht."_s,
                   u"No scanner found. I looked for scanners on USB and on the network."_s,
                   u"Ingen skanner hittades. Jag sökte efter skannrar via USB och i nätverket."_s);
}

QString scanFailedText() {
    return Lang::t(u"Der Scanner hat keine Seite geliefert."_s, u"The scanner delivered no page."_s,
                   u"Skannern levererade ingen sida."_s);
}

QString noCameraText() {
    return Lang::t(u"Keine Kamera gefunden. Ich habe nach einer eingebauten oder angeschlossenen Kamera gesucht."_s,
                   u"No camera found. I looked for a built-in or connected camera."_s,
                   u"Ingen kamera hittades. Jag sökte efter en inbyggd eller ansluten kamera."_s);
}

QString photoFailedText() {
    return Lang::t(u"Die Kamera hat kein Foto geliefert."_s, u"The camera delivered no photo."_s,
                   u"Kameran levererade inget foto."_s);
}

QString notWrittenText(const QString& path) {
    return Lang::t(u"Die Datei ließ sich nicht schreiben: "_s, u"The file could not be written: "_s,
                   u"Filen kunde inte skrivas: "_s) +
           QDir::toNativeSeparators(path);
}

}
