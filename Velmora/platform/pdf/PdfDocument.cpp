/*
 * Opens a PDF through a reader from a separately loaded module, owns that reader and forwards page
 * count and text calls to it.
 */
#include "platform/pdf/PdfDocument.h"

#include "platform/process/ModuleLoader.h"

PdfDocument::PdfDocument(std::unique_ptr<PdfReader> reader) : m_reader(std::move(reader)) {}

PdfDocument::~PdfDocument() = default;
// A moved-from document holds no reader: only destroy it or assign to it.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;

std::optional<PdfDocument> PdfDocument::open(const QByteArray& data) {
    // Looked up once per process; a null result is kept too, so later calls do not retry.
    static const auto read =
        ModuleLoader::factory<PdfReader::Factory>(QString::fromLatin1(PdfReader::moduleName), PdfReader::factoryName);
    std::unique_ptr<PdfReader> reader(read ? read(data) : nullptr);
    if (!reader)
        return std::nullopt;
    return PdfDocument(std::move(reader));
}

int PdfDocument::pageCount() const {
    return m_reader->pageCount();
}

QString PdfDocument::text() const {
    return m_reader->text(QDeadlineTimer(QDeadlineTimer::Forever), {}, {}).value_or(QString());
}

std::optional<QString> PdfDocument::text(std::chrono::milliseconds budget, const PageHandler& onPage,
                                         const StopCheck& stop) const {
    // The clock starts here, so time spent in open does not count.
    return m_reader->text(QDeadlineTimer(budget), onPage, stop);
}
