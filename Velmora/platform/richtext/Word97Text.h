#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

// The plain text of a Word 97–2003 document (.doc), converted by antiword in a separate
// process: the file goes to a private temporary file, never through a shell.
namespace Word97Text {
struct Limits {
    std::chrono::milliseconds timeout{20000};
    qint64 maxOutputBytes = 32 * 1024 * 1024;
};

// Nothing when the converter is missing, fails, runs too long or writes too much.
// Blocking: call it on a worker thread.
std::optional<QString> plainText(const QByteArray& document, const Limits& limits = {});
}
