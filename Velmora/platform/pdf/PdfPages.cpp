#include "platform/pdf/PdfPages.h"

#include <algorithm>
#include <cmath>
#include <lcms2.h>
#include <poppler-qt6.h>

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

PdfPages::PdfPages(QByteArray data, std::unique_ptr<Poppler::Document> document)
    : m_data(std::move(data)), m_document(std::move(document)) {}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::open(const QByteArray& data) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document || document->isLocked())
        return nullptr;
    // Poppler owns the profile from here on.
    document->setColorDisplayProfile(greyDisplayProfile());
    document->setPaperColor(Qt::white);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::unique_ptr<PdfPages>(new PdfPages(data, std::move(document)));
}

std::optional<QSizeF> PdfPages::pageSize(int index) const {
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return std::nullopt;
    return page->pageSizeF();
}

QImage PdfPages::render(int index, double scale, QSize pixels) const {
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page || pixels.isEmpty())
        return {};
    const double dpi = 72.0 * scale;
    return page->renderToImage(dpi, dpi, 0, 0, pixels.width(), pixels.height());
}

QImage PdfPages::render(int index, int longerSide) const {
    const std::optional<QSizeF> size = pageSize(index);
    if (!size)
        return {};
    const double scale = longerSide / std::max({size->width(), size->height(), 1.0});
    const QSize pixels(int(std::floor(size->width() * scale)), int(std::floor(size->height() * scale)));
    return render(index, scale, pixels);
}
