#pragma once

#include "platform/pdf/PdfReader.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// A PDF file opened with the PDF module: its text layer (pages are drawn by PageRenderProcess).
// Not for use from two threads at once; one after another is fine.
class PdfDocument {
public:
    ~PdfDocument();
    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;

    // Nothing when the bytes are not a PDF or one locked by a password, and without the PDF
    // module (the reason logged once).
    static std::optional<PdfDocument> open(const QByteArray& data);

    // The page tree's stated count, or the pages it holds when that count is beyond reason.
    int pageCount() const;
    // The text of every page, pages separated by a line break; empty when there is none.
    QString text() const;
    using PageHandler = PdfReader::PageHandler;
    using StopCheck = PdfReader::StopCheck;
    // The same, or nothing when reading takes longer than `budget` (countless pages, or one
    // page of forms drawing forms) or `stop` says so; both hold within a page.
    std::optional<QString> text(std::chrono::milliseconds budget, const PageHandler& onPage = {},
                                const StopCheck& stop = {}) const;

private:
    explicit PdfDocument(std::unique_ptr<PdfReader> reader);

    std::unique_ptr<PdfReader> m_reader;
};
