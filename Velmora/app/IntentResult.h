#pragma once

#include <QString>
#include <optional>

// What an intent gives back: its text, whether that text reports a failure, and the
// model's error when there was one.
struct IntentResult {
    QString text;
    bool failed = false;
    std::optional<QString> error;

    bool operator==(const IntentResult&) const = default;
};
