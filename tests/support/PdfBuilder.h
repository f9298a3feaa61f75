#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QStringList>

// Writes small PDF files for tests: pages with lines of Helvetica text (Latin-1), an image
// filling the page (a scan), or nothing at all.
class PdfBuilder {
public:
    struct Page {
        QSizeF size{595, 842};  // points; A4 portrait
        QStringList lines;
        QImage image;
    };

    PdfBuilder& addPage(Page page);
    PdfBuilder& addTextPage(const QStringList& lines);
    PdfBuilder& addScanPage(const QImage& image, QSizeF size = {595, 842});
    QByteArray build() const;

private:
    QList<Page> m_pages;
};
