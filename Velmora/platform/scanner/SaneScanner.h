#pragma once

#include <QImage>
#include <QString>
#include <variant>

// Scanning one page with the first scanner SANE finds on this computer. Blocking: call it
// on a worker thread. One scan runs at a time.
namespace SaneScanner {

struct Page {
    QImage image;
    int dotsPerInch = 0;
};

enum class Failure {
    noScanner,    // SANE lists no device
    scanFailed,   // a device was found but gave no page
};

std::variant<Page, Failure> scanPage();

}
