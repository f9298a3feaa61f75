#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QStringList>
#include <optional>

// Writes small PDF files for tests: pages with lines of Helvetica text (Latin-1), an image
// filling the page (a scan), or nothing at all; optionally locked by a password.
class PdfBuilder {
public:
    struct Page {
        QSizeF size{595, 842};  // points; A4 portrait
        QStringList lines;
        QImage image;
        // After its lines the page draws a form that draws the next form `formTimes` times,
        // `formLevels` forms deep, and the form after the last draws `formWord`: formTimes to
        // the power of formLevels words.
        int formLevels = 0;
        int formTimes = 0;
        QString formWord = QStringLiteral("Fan");
    };

    PdfBuilder& addPage(Page page);
    PdfBuilder& addTextPage(const QStringList& lines);
    PdfBuilder& addScanPage(const QImage& image, QSizeF size = {595, 842});
    // Encrypted with a user password no empty password opens: a reader sees it locked.
    PdfBuilder& lockWithPassword();
    // The page tree states this count instead of the number of pages.
    PdfBuilder& statePageCount(qint64 count);
    QByteArray build() const;

    // A stream object of the dictionary's entries and the data.
    static QByteArray stream(const QByteArray& dictionary, const QByteArray& data);
    // A file of these objects by their numbers, object 1 the catalog, with `trailer`'s
    // entries added to the trailer.
    static QByteArray assemble(const QMap<int, QByteArray>& objects, const QByteArray& trailer = {});

private:
    QList<Page> m_pages;
    bool m_locked = false;
    std::optional<qint64> m_statedCount;
};
