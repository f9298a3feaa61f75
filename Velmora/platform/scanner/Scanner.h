#pragma once

#include "platform/scanner/SaneScanner.h"

// Scans one page with the first scanner found. Implemented in the scanner module (over
// SANE), so inline throughout: the module links none of the app's code.
class Scanner {
public:
    virtual ~Scanner() = default;

    virtual std::variant<SaneScanner::Page, SaneScanner::Failure> scanPage(std::stop_token stop) = 0;
};
