#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Poppler {
class Document;
}

// A PDF file opened with Poppler: its text layer and its pages as images. Not for use
// from two threads at once; one after another is fine.
class PdfDocument {
public:
    ~PdfDocument();
    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;

    // Nothing when the bytes are not a PDF or one locked by a password.
    static std::optional<PdfDocument> open(const QByteArray& data);

    int pageCount() const;
    // The text of every page, pages separated by a line break; empty when there is none.
    QString text() const;
    // Called after each page with the pages read so far and their total; false stops.
    using PageHandler = std::function<bool(int read, int total)>;
    // The same, or nothing when reading takes longer than `budget` (a file of countless
    // pages) or `onPage` stops it.
    std::optional<QString> text(std::chrono::milliseconds budget, const PageHandler& onPage = {}) const;
    // The page's size in points; nothing for a page the document does not have (0-based).
    std::optional<QSizeF> pageSize(int index) const;
    // The page drawn on white into exactly `pixels`, scaled by `scale` pixels per point;
    // a null image when the page is missing or cannot be drawn. Colours of images with an
    // embedded profile are converted uncalibrated.
    QImage render(int index, double scale, QSize pixels) const;
    // The page scaled up or down so its longer side is `longerSide` pixels, each side cut to
    // whole pixels; a null image also for a page with an empty box.
    QImage render(int index, int longerSide) const;

private:
    PdfDocument(std::unique_ptr<Poppler::Document> document, const QByteArray& data);
    std::optional<QString> textBefore(const QDeadlineTimer& deadline, const PageHandler& onPage) const;

    std::unique_ptr<Poppler::Document> m_document;
    QByteArray m_data;  // the file, for reading its text with Poppler's own text device
};
