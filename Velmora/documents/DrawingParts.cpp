/*
 * Implements the drawing interface by handing its calls to the writers and to the picture and
 * desktop helpers, and exports the factory that gives access to it. Titled text passes through
 * FormattedText before a writer; a picture is decoded on a worker, then its grey image goes to
 * text recognition while the encoded one is kept to be shown.
 */
#include "documents/DrawingParts.h"

#include "documents/DocxWriter.h"
#include "documents/FormattedText.h"
#include "documents/PDFLogo.h"
#include "documents/PdfWriter.h"
#include "documents/PictureAttachment.h"
#include "documents/PngPicture.h"
#include "platform/photos/PictureReading.h"
#include "platform/process/Workers.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QGuiApplication>

// The application keeps references to argc and argv, so both must outlive it.
std::unique_ptr<QCoreApplication> DrawingParts::offscreenApplication(int& argc, char* argv[]) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Qt reads the variable while the application is constructed, so it is set just before and put
    // back right after; programs started later inherit the earlier value.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // A null value means the variable was unset, so it is removed again rather than set to
    // nothing.
    platform.isNull() ? qunsetenv("QT_QPA_PLATFORM") : qputenv("QT_QPA_PLATFORM", platform);
    return app;
}

QByteArray DrawingParts::docx(const std::optional<QString>& title, const QString& body,
                              const std::optional<TableData>& table) {
    return DocxWriter::write(FormattedText::build(title, body), table);
}

QByteArray DrawingParts::pdf(const std::optional<QString>& title, const QString& body,
                             const std::optional<TableData>& table) {
    // The table in columns, as its own PDF has it: as lines of text, a wide row would wrap
    // over many lines, and every row would be held once more by the text's layout.
    if (table)
        return PdfWriter::answer(FormattedText::build(title, body), *table, PDFLogo::image());
    return PdfWriter::text(FormattedText::build(title, body), PDFLogo::image());
}

QByteArray DrawingParts::tablePDF(const TableData& table) {
    return PdfWriter::table(table, PDFLogo::image());
}

std::optional<QByteArray> DrawingParts::png(const QByteArray& picture) {
    const std::optional<QImage> decoded = PngPicture::decoded(picture);
    // None comes either from bytes that don't decode or from the encoding.
    return decoded ? PngPicture::of(*decoded) : std::nullopt;
}

QCoro::Task<Drawing::SeenPicture> DrawingParts::seenPicture(QByteArray data,
                                                            std::shared_ptr<const LoadProgress> progress,
                                                            std::chrono::milliseconds budget) {
    // The exchange hands over the bytes and leaves the coroutine's own copy empty, so it doesn't
    // hold the file through the later recognition.
    QFuture<PictureAttachment::Picture> decoding =
        Workers::run(PictureAttachment::pictureOf, std::exchange(data, QByteArray()), progress, budget);
    PictureAttachment::Picture picture = co_await decoding;
    // Drawn without a grey image counts as failed; another outcome is passed on unchanged.
    if (picture.grey.isNull())
        co_return SeenPicture{.outcome = picture.outcome == PageRenderProcess::Outcome::drawn
                                             ? PageRenderProcess::Outcome::failed
                                             : picture.outcome};
    QCoro::Task<QString> recognition = PictureAttachment::recognizeText(std::exchange(picture.grey, QImage()));
    QString text = co_await recognition;
    co_return SeenPicture{.outcome = picture.outcome, .shown = std::move(picture.encoded), .text = std::move(text)};
}

QCoro::Task<ChatAttachment::RecognizedPages> DrawingParts::recognizedPages(QByteArray pdf, int maxPages,
                                                                           std::shared_ptr<const LoadProgress> progress,
                                                                           std::chrono::milliseconds budget) {
    return PictureAttachment::ocrPDF(std::move(pdf), maxPages, std::move(progress), budget);
}

bool DrawingParts::readsPictureSuffix(const QString& suffix) {
    return PictureReading::readsSuffix(suffix);
}

QString DrawingParts::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void DrawingParts::openWithDesktop(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

// One instance, built on the first call and owned here: callers must not delete the pointer. C
// linkage keeps the symbol equal to Drawing::factoryName, the name given to the module loader.
extern "C" __attribute__((visibility("default"))) Drawing* velmoraDrawingParts() {
    static DrawingParts parts;
    return &parts;
}
