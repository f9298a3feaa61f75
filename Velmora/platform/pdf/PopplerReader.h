#pragma once

#include "platform/pdf/PdfReader.h"

#include <memory>

class PDFDoc;
namespace Poppler {
class Document;
}

// A PDF file read with Poppler: its text with Poppler's own text device, its pages drawn with
// Poppler's Qt documents. The PDF module's part; the page-drawing program links it itself.
class PopplerReader final : public PdfReader {
public:
    ~PopplerReader() override;

    // Null when the bytes are not a PDF or one locked by a password.
    static std::unique_ptr<PopplerReader> open(const QByteArray& data);

    int pageCount() const override;
    std::optional<QString> text(const QDeadlineTimer& deadline, const PageHandler& onPage,
                                const StopCheck& stop) const override;
    std::optional<QSizeF> pageSize(int index) const override;
    // Colours of images with an embedded profile are converted uncalibrated. Poppler cannot be
    // stopped within some drawings (a tiling pattern): a page from outside is drawn where it
    // can be ended (PageRenderProcess).
    QImage render(int index, double scale, QSize pixels) const override;
    using PdfReader::render;

private:
    explicit PopplerReader(const QByteArray& data);
    void countPages();
    Poppler::Document* drawing() const;

    QByteArray m_data;                                 // the file; the documents read it in place
    std::unique_ptr<PDFDoc> m_core;                    // for the text, read with Poppler's own text device
    mutable std::unique_ptr<Poppler::Document> m_document;  // for drawing pages, opened when first asked
    int m_pageCount = 0;
};
