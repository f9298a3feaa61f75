#include "documents/ChatAttachment.h"

#include "documents/AttachmentLimits.h"
#include "documents/AttachmentLoader.h"
#include "platform/lm/EnumNames.h"
#include "platform/pdf/PageRenderProcess.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/process/Workers.h"
#include "platform/text/Graphemes.h"
#include "platform/vision/TextRecognizer.h"

#include <QCoroFuture>
#include <QPainter>
#include <QStringList>

namespace {
using Kind = ChatAttachment::Kind;

constexpr std::array<EnumNames::Entry<Kind>, 5> kindNames{{
    {Kind::text, "text"},
    {Kind::table, "table"},
    {Kind::pdf, "pdf"},
    {Kind::image, "image"},
    {Kind::document, "document"},
}};

constexpr std::array<EnumNames::Entry<Kind>, 5> kindIcons{{
    {Kind::text, "doc.text"},
    {Kind::table, "tablecells"},
    {Kind::pdf, "doc.richtext"},
    {Kind::image, "photo"},
    {Kind::document, "doc.text.fill"},
}};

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
}

QString ChatAttachment::icon() const {
    return EnumNames::nameOf(kindIcons, kind);
}

QString ChatAttachment::toString(Kind kind) {
    return EnumNames::nameOf(kindNames, kind);
}

std::optional<ChatAttachment::Kind> ChatAttachment::kindFromString(const QString& raw) {
    return EnumNames::valueNamed(kindNames, raw);
}

ChatAttachment ChatAttachment::textual(const QString& name, Kind kind, const QString& content,
                                       const QString& header) {
    // One walk over the characters: the shown part is shorter exactly when there are more.
    const QString shown = Graphemes::prefix(content, maxChars);
    const bool longer = shown.size() < content.size();
    ChatAttachment attachment{.name = name, .kind = kind, .text = header + shown};
    attachment.truncated = longer;
    if (longer)
        attachment.fullText = content;
    return attachment;
}

QCoro::Task<ChatAttachment> ChatAttachment::load(QUrl url, std::shared_ptr<LoadProgress> progress) {
    return AttachmentLoader::load(std::move(url), std::move(progress));
}

QImage ChatAttachment::flattened(const QImage& image) {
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

QCoro::Task<QString> ChatAttachment::recognizeText(QImage image) {
    const std::shared_ptr<TextRecognizer> recognizer = TextRecognizer::shared();
    co_return co_await recognizer->recognize(std::move(image));
}

QCoro::Task<ChatAttachment::RecognizedPages> ChatAttachment::ocrPDF(QByteArray data, int maxPages,
                                                                    std::shared_ptr<const LoadProgress> progress,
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
