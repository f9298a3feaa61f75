#pragma once

#include "platform/scanner/Scanner.h"

// SANE's first device, built into the scanner module (SaneScanner loads it). One scan runs
// at a time.
class SanePageScanner final : public Scanner {
public:
    std::variant<SaneScanner::Page, SaneScanner::Failure> scanPage(std::stop_token stop) override;
};
