#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <optional>

// The text of a PDF file, read by the PDF module (PopplerReader), so that a process maps Poppler
// and the libraries only it needs once it reads a PDF. Not for use from two threads at once;
// one after another is fine. Inline throughout: the module links none of the app's code.
class PdfReader {
public:
    static constexpr char moduleName[] = "velmora-pdf";
    // The module's factory: the file opened, owned by the caller; null when the bytes are not
    // a PDF or one locked by a password.
    static constexpr char factoryName[] = "velmoraPdfReader";
    using Factory = PdfReader* (*)(const QByteArray& data);

    // Called after each page with the pages read so far and their total.
    using PageHandler = std::function<void(int read, int total)>;
    // Asked again and again while the text is read, also within one page; true stops it.
    using StopCheck = std::function<bool()>;

    virtual ~PdfReader() = default;

    // The page tree's stated count, or the pages it holds when that count is beyond reason.
    virtual int pageCount() const = 0;
    // The text of every page, pages separated by a line break; nothing when reading goes past
    // `deadline` or `stop` says so (both hold within a page).
    virtual std::optional<QString> text(const QDeadlineTimer& deadline, const PageHandler& onPage,
                                        const StopCheck& stop) const = 0;
};
