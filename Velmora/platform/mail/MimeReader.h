#pragma once

#include "platform/mail/MailMessage.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reads one RFC 5322 message: decoded sender and subject, its date and a plain-text body.
// The parsing is the mail module's, loaded on first use.
namespace MimeReader {
// Whether the mail module is there to read messages (loads it).
bool available();
// The body is cut to `contentLimit` characters and left empty when `withContent` is false.
// Nothing when the bytes are no message.
std::optional<MailMessage> read(const QByteArray& raw, bool withContent, qsizetype contentLimit);
// The text a reader sees of an HTML body: tags, scripts and styles dropped, entities decoded.
QString htmlText(const QString& html);
}
