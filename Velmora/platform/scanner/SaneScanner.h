#pragma once

#include <QImage>
#include <QString>
#include <stop_token>
#include <variant>

// Scanning one page with the first scanner SANE finds on this computer, through the scanner
// module loaded on first use. Blocking: call it on a worker thread. One scan runs at a time.
namespace SaneScanner {

struct Page {
    QImage image;
    int dotsPerInch = 0;
};

enum class Failure {
    noScanner,    // SANE lists no device
    scanFailed,   // a device was found but gave no page
    cancelled,    // the stop was requested before the page was read
};

// A stop request is looked at between SANE's steps and while the page is read. SANE's
// search for devices (on the network it may take a minute) cannot be broken off: when the
// stop came meanwhile, no device it found is opened.
std::variant<Page, Failure> scanPage(std::stop_token stop);

}
