#pragma once

#include <QUrl>

// Which addresses in an answer may be clicked: only web, mail, phone and text-message
// links, a mail link only with a subject and a body. Any other scheme (file:, javascript:, a custom handler) is shown as text, since an
// answer can be steered by what it read.
namespace ClickableLinks {
bool isClickable(const QUrl& url);
// Hands a clickable address to the desktop; returns false and does nothing otherwise.
bool open(const QUrl& url);
}
