#include "platform/pdf/PdfDocument.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <lcms2.h>
#include <poppler-qt6.h>

// Poppler's own API, for the text layer.
#include <goo/GooString.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>

namespace {
// Poppler converts images with an embedded colour profile pixel by pixel through an
// unoptimised transform to the display profile: four fifths of a scanned page's rendering.
// Against a grey display profile it takes the plain device conversion instead; pages are
// rendered for text recognition, which needs no calibrated colour.
void* greyDisplayProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return profile;
}
}

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> document, const QByteArray& data)
    : m_document(std::move(document)), m_data(data) {
    // Poppler owns the profile from here on.
    m_document->setColorDisplayProfile(greyDisplayProfile());
    m_document->setPaperColor(Qt::white);
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
}

PdfDocument::~PdfDocument() = default;
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;

std::optional<PdfDocument> PdfDocument::open(const QByteArray& data) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    // Any page call on a locked document crashes Poppler.
    if (!document || document->isLocked())
        return std::nullopt;
    return PdfDocument(std::move(document), data);
}

int PdfDocument::pageCount() const {
    return m_document->numPages();
}

QString PdfDocument::text() const {
    return textBefore(QDeadlineTimer(QDeadlineTimer::Forever), {}).value_or(QString());
}

std::optional<QString> PdfDocument::text(std::chrono::milliseconds budget, const PageHandler& onPage) const {
    return textBefore(QDeadlineTimer(budget), onPage);
}

// One text device reads every page, as pdftotext does: the device keeps the colour spaces
// the pages parsed, so an embedded colour profile becomes a colour transform once, not once a
// page (a fresh device per page spent half its time on that). Each page's text is taken as
// Poppler::Page::text takes it: the text of the crop box, in reading order. The Qt document
// that lives beside it keeps Poppler's global settings up.
std::optional<QString> PdfDocument::textBefore(const QDeadlineTimer& deadline, const PageHandler& onPage) const {
    PDFDoc document(new MemStream(m_data.constData(), 0, m_data.size(), Object(objNull)));
    TextOutputDev device(nullptr, false, 0, false, false);
    if (!document.isOk() || !device.isOk())
        return QString();
    QStringList pages;
    const int total = document.getNumPages();
    for (int number = 1; number <= total; ++number) {
        if (deadline.hasExpired())
            return std::nullopt;
        if (const Page* page = document.getPage(number)) {
            document.displayPageSlice(&device, number, 72, 72, 0, false, true, false, -1, -1, -1, -1);
            const PDFRectangle* box = page->getCropBox();
            const std::unique_ptr<GooString> raw(device.getText(box->x1, box->y1, box->x2, box->y2));
            QString text = QString::fromUtf8(raw->c_str());
            while (text.endsWith(u'\n'))
                text.chop(1);
            pages.append(text);
        }
        if (onPage && !onPage(number, total))
            return std::nullopt;
    }
    return pages.join(u'\n');
}

std::optional<QSizeF> PdfDocument::pageSize(int index) const {
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return std::nullopt;
    return page->pageSizeF();
}

QImage PdfDocument::render(int index, double scale, QSize pixels) const {
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page || pixels.isEmpty())
        return {};
    const double dpi = 72.0 * scale;
    return page->renderToImage(dpi, dpi, 0, 0, pixels.width(), pixels.height());
}

QImage PdfDocument::render(int index, int longerSide) const {
    const std::optional<QSizeF> size = pageSize(index);
    if (!size)
        return {};
    const double scale = longerSide / std::max({size->width(), size->height(), 1.0});
    const QSize pixels(int(std::floor(size->width() * scale)), int(std::floor(size->height() * scale)));
    return render(index, scale, pixels);
}
