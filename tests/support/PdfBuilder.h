#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QStringList>

// Writes small PDF files for tests: pages with lines of Helvetica text (Latin-1), an image
// filling the page (a scan), or nothing at all; optionally locked by a password.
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
    // Encrypted with a user password no empty password opens: a reader sees it locked.
    PdfBuilder& lockWithPassword();
    QByteArray build() const;

private:
    QList<Page> m_pages;
    bool m_locked = false;
};
