#pragma once

#include "support/ScratchFolder.h"

#include <QByteArray>

// SANE reading its configuration from a private folder while the object lives: no backend at
// all, or, once enabled, the "test" backend with the settings given (its test.conf).
class SaneTestScanner {
public:
    SaneTestScanner();
    ~SaneTestScanner();
    SaneTestScanner(const SaneTestScanner&) = delete;
    SaneTestScanner& operator=(const SaneTestScanner&) = delete;

    // False when the backend is not installed.
    bool enable(const QByteArray& settings);

private:
    ScratchFolder m_config;
};
