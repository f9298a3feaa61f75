#pragma once

#include <QString>

// The outcome of a file operation; a failure always carries its reason.
struct FileOutcome {
    bool ok = false;
    QString error;

    static FileOutcome success() { return {true, {}}; }
    static FileOutcome failure(const QString& reason) { return {false, reason}; }
    bool operator==(const FileOutcome&) const = default;
};
