#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

// A PDF file opened by the PDF module (PopplerReader), so that a process maps Poppler and the
// libraries only it needs once it reads a PDF. Not for use from two threads at once; one after
// another is fine. Inline throughout: the module links none of the app's code.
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
    // The page's size in points; nothing for a page the document does not have (0-based).
    virtual std::optional<QSizeF> pageSize(int index) const = 0;
    // The page drawn on white into exactly `pixels`, scaled by `scale` pixels per point; a
    // null image when the page is missing or cannot be drawn.
    virtual QImage render(int index, double scale, QSize pixels) const = 0;

    // The page scaled up or down so its longer side is `longerSide` pixels, each side cut to
    // whole pixels; a null image also for a page with an empty box.
    QImage render(int index, int longerSide) const {
        const std::optional<QSizeF> size = pageSize(index);
        if (!size)
            return {};
        const double scale = longerSide / std::max({size->width(), size->height(), 1.0});
        const QSize pixels(int(std::floor(size->width() * scale)), int(std::floor(size->height() * scale)));
        return render(index, scale, pixels);
    }
};
