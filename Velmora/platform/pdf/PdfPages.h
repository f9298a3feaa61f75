#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <memory>
#include <optional>

namespace Poppler {
class Document;
}

// The pages of a PDF file drawn with Poppler's Qt documents. Only the page-drawing program
// links it: drawing brings Qt Gui and Poppler's Qt library, which reading a PDF's text needs
// neither of. Not for use from two threads at once; one after another is fine.
class PdfPages {
public:
    ~PdfPages();

    // Null when the bytes are not a PDF or one locked by a password.
    static std::unique_ptr<PdfPages> open(const QByteArray& data);

    // The page's size in points; nothing for a page the document does not have (0-based).
    std::optional<QSizeF> pageSize(int index) const;
    // The page drawn on white into exactly `pixels`, scaled by `scale` pixels per point; a
    // null image when the page is missing or cannot be drawn. Colours of images with an
    // embedded profile are converted uncalibrated. Poppler cannot be stopped within some
    // drawings (a tiling pattern): the app draws pages in a process of its own, which can be
    // ended (PageRenderProcess).
    QImage render(int index, double scale, QSize pixels) const;
    // The page scaled up or down so its longer side is `longerSide` pixels, each side cut to
    // whole pixels; a null image also for a page with an empty box.
    QImage render(int index, int longerSide) const;

private:
    PdfPages(QByteArray data, std::unique_ptr<Poppler::Document> document);

    QByteArray m_data;  // the file; the document reads it in place
    std::unique_ptr<Poppler::Document> m_document;
};
