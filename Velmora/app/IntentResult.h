#pragma once

#include <QString>

// What an intent gives back: its text, and whether that text reports a failure.
struct IntentResult {
    QString text;
    bool failed = false;

    bool operator==(const IntentResult&) const = default;
};
