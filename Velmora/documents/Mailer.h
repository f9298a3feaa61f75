#pragma once

#include "documents/GeneratedFile.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Mailing a generated file: the user's mail program opens a new mail with the file
// attached, through the desktop's xdg-email.
namespace Mailer {
// xdg-email is on the PATH.
bool isAvailable();
// The file's name without its last extension.
QString subject(const QString& fileName);
// Writes the file into the private temporary folder (also when no mail program can be
// reached), then hands it to xdg-email as an argument list, never through a shell. Gives
// the reason when the mail program could not be opened, none when it was.
QCoro::Task<std::optional<QString>> compose(GeneratedFile file);
}
