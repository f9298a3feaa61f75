#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Which addresses in an answer may be clicked: only web, mail, phone and text-message
// links, a mail link only with a subject and a body. Any other scheme (file:, javascript:, a custom handler) is shown as text, since an
// answer can be steered by what it read.
namespace ClickableLinks {
bool isClickable(const QUrl& url);
// Hands a clickable address to the desktop (and leaves any other alone). Returns what to
// tell the user when no program on the computer takes it.
std::optional<QString> open(const QUrl& url);
// "No program on this computer opens phone links." in the UI language, by the scheme.
QString noProgramFor(const QUrl& url);
}
