#include "documents/PictureAttachment.h"

#include "documents/AttachmentLimits.h"
#include "documents/LoadProgress.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/process/Workers.h"
#include "platform/vision/TextRecognizer.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace {
using LoadError = ChatAttachment::LoadError;

std::shared_ptr<const PdfDocument> sharedDocument(const QByteArray& data) {
    std::optional<PdfDocument> opened = PdfDocument::open(data);
    return opened ? std::make_shared<const PdfDocument>(std::move(*opened)) : nullptr;
}

// Page n (0-based) with its longer side at the recognition size, in the shades of grey
// recognition reads; drawn while the page before is recognised, and ended when it takes
// longer than `budget` or the load is cancelled.
PageRenderProcess::Rendered renderedPage(const QByteArray& data, int index, std::chrono::milliseconds budget,
                                         const std::shared_ptr<const LoadProgress>& progress) {
    const auto cancelled = [&progress] { return progress && progress->cancelled(); };
    return PageRenderProcess::render(data, index, AttachmentLimits::recognitionSide, QDeadlineTimer(budget), cancelled);
}

QByteArray saved(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format, quality) ? bytes : QByteArray();
}

// Lossless where that stays small (drawings, screenshots, scans), else as a photo.
QByteArray encoded(const QImage& flat, const QByteArray& format) {
    constexpr qsizetype mostLosslessBytes = 1024 * 1024;
    if (format != "jpeg") {
        const QByteArray lossless = saved(flat, "PNG");
        if (!lossless.isEmpty() && lossless.size() <= mostLosslessBytes)
            return lossless;
    }
    return saved(flat, "JPEG", 90);
}

// A JPEG or PNG file that is small enough and has nothing to flatten is shown as it is.
bool showsAsItIs(const QByteArray& format, const QSize& stored, const QImage& image) {
    return (format == "jpeg" || format == "png") && image.size() == stored &&
           std::max(stored.width(), stored.height()) <= AttachmentLimits::recognitionSide && !image.hasAlphaChannel();
}
}

namespace PictureAttachment {

Picture pictureOf(const QByteArray& data, const std::shared_ptr<const LoadProgress>& progress,
                  std::chrono::milliseconds budget) {
    const PageRenderProcess::Picture read =
        PageRenderProcess::readPicture(data, AttachmentLimits::recognitionSide, AttachmentLimits::maxImageMegabytes,
                                       QDeadlineTimer(budget), [&progress] { return progress->cancelled(); });
    if (read.outcome != PageRenderProcess::Outcome::drawn)
        return {.outcome = read.outcome};
    const QImage flat = flattened(read.image);
    QByteArray shown = showsAsItIs(read.format, read.stored, read.image) ? data : encoded(flat, read.format);
    // Recognition reads shades of grey: a quarter of the pixels' bytes while it waits its turn.
    return {flat.convertToFormat(QImage::Format_Grayscale8), std::move(shown), PageRenderProcess::Outcome::drawn};
}

QImage flattened(const QImage& image) {
    const int longer = std::max(image.width(), image.height());
    const double scale = longer > 0 ? std::min(double(AttachmentLimits::recognitionSide) / longer, 1.0) : 1.0;
    const QSize target(int(image.width() * scale), int(image.height() * scale));
    // An opaque picture that fits is drawn as it stands: a copy would be 16 MB more a picture.
    if (target.isEmpty() || (target == image.size() && !image.hasAlphaChannel()))
        return image;
    QImage canvas(target, QImage::Format_RGB32);
    if (canvas.isNull())
        return image;
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), target), image);
    painter.end();
    return canvas;
}

QCoro::Task<QString> recognizeText(QImage image) {
    const std::shared_ptr<TextRecognizer> recognizer = TextRecognizer::shared();
    co_return co_await recognizer->recognize(std::move(image));
}

QCoro::Task<RecognizedPages> ocrPDF(QByteArray data, int maxPages, std::shared_ptr<const LoadProgress> progress,
                                    std::chrono::milliseconds budget) {
    QFuture<std::shared_ptr<const PdfDocument>> opening = Workers::run(sharedDocument, data);
    const std::shared_ptr<const PdfDocument> document = co_await opening;
    if (!document)
        co_return RecognizedPages{};
    // Made now, the recogniser sets itself up while the first page renders.
    const std::shared_ptr<TextRecognizer> recognizer = TextRecognizer::shared()->series();
    const int last = std::max(1, std::min(maxPages, document->pageCount()));
    QStringList blocks;
    // Each page renders while the one before it is recognised; one rendering at a time.
    QFuture<PageRenderProcess::Rendered> rendering = Workers::run(renderedPage, data, 0, budget, progress);
    for (int page = 1; page <= last; ++page) {
        const PageRenderProcess::Rendered rendered = co_await rendering;
        // A page takes seconds: a cancelled load stops here, not after the last page.
        if (progress && progress->cancelled())
            break;
        if (rendered.outcome == PageRenderProcess::Outcome::outOfTime)
            co_return RecognizedPages{.refusal = LoadError::Case::tooLong};
        // Without the drawing program no page can be read: that is no page without text.
        if (rendered.outcome == PageRenderProcess::Outcome::unavailable)
            co_return RecognizedPages{.refusal = LoadError::Case::recognitionUnavailable};
        if (page < last)
            rendering = Workers::run(renderedPage, data, page, budget, progress);
        if (rendered.image.isNull())
            continue;
        QCoro::Task<QString> recognition = recognizer->recognize(rendered.image);
        const QString text = co_await recognition;
        if (!text.isEmpty())
            blocks.append(QStringLiteral("[Seite %1]\n").arg(page) + text);
    }
    co_return RecognizedPages{blocks.join(QStringLiteral("\n\n"))};
}

}
