#pragma once

#include "platform/pdf/PdfReader.h"

#include <memory>

class PDFDoc;

// The text of a PDF file, read with Poppler's own text device. The PDF module's part: it needs
// Poppler alone, neither its Qt library nor Qt Gui (pages are drawn by PdfPages).
class PopplerReader final : public PdfReader {
public:
    ~PopplerReader() override;

    // Null when the bytes are not a PDF or one locked by a password.
    static std::unique_ptr<PopplerReader> open(const QByteArray& data);

    int pageCount() const override;
    std::optional<QString> text(const QDeadlineTimer& deadline, const PageHandler& onPage,
                                const StopCheck& stop) const override;

private:
    explicit PopplerReader(const QByteArray& data);
    void countPages();

    QByteArray m_data;               // the file; the document reads it in place
    std::unique_ptr<PDFDoc> m_core;
    int m_pageCount = 0;
};
