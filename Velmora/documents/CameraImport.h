#pragma once

#include "platform/scanner/SaneScanner.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

// A document scanned or a photo taken on this computer, written into the private temporary
// folder so the chat can attach it like any file.
namespace CameraImport {

// The file, or the answer that says what was looked for and not found; neither when the
// user stopped the scan.
struct Imported {
    std::optional<QString> file;
    std::optional<QString> failure;

    bool operator==(const Imported&) const = default;
};

// The capture time in UTC without fractional seconds, colons as hyphens:
// "2025-03-07T14-05-09".
QString stamp(const QDateTime& when);
// Scans one page, blocking: SANE's first scanner, or a stand-in for tests.
using PageScanner = std::function<std::variant<SaneScanner::Page, SaneScanner::Failure>(std::stop_token)>;

// Scans one page on a worker thread into "Scan-<stamp>.pdf"; once the stop is requested it
// ends with neither file nor failure.
QCoro::Task<Imported> scan(QDateTime when, std::stop_token stop = {}, PageScanner scanPage = SaneScanner::scanPage);
// Takes a photo with the default camera into "Foto-<stamp>.jpg".
QCoro::Task<Imported> photo(QDateTime when);
// Writes the page as a one-page PDF of the page's size: the file, or why there is none.
Imported writeScan(const QImage& page, int dotsPerInch, const QDateTime& when);
// Writes the photo as JPEG (quality 85) into "Foto-<stamp>.jpg": the file, or why there is none.
Imported writePhoto(const QImage& photo, const QDateTime& when);

QString noScannerText();
QString scanFailedText();
QString noCameraText();
QString photoFailedText();
// The file at `path` could not be written.
QString notWrittenText(const QString& path);

}
