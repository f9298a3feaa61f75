#pragma once

#include <QString>
#include <optional>

// What an intent gives back: its text, whether that text reports a failure, the model's
// error when there was one, and why the exchange did not reach the archive when it did not.
struct IntentResult {
    QString text;
    bool failed = false;
    std::optional<QString> error;
    std::optional<QString> notArchived;

    bool operator==(const IntentResult&) const = default;
};
