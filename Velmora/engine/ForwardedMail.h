#pragma once

#include "engine/RequestReading.h"

#include <QList>
#include <QString>

// A mail forwarded inside a message: someone else's words, from its header line
// ("---------- Forwarded message ---------", "Anfang der weitergeleiteten Nachricht:") to its
// end. It ends at an end line ("----- Ende der weitergeleiteten Nachricht -----") or after its
// closing and signature ("Viele Grüße⏎Anna") when nothing after them is mail again (another
// header block, "Am … schrieb …:"); what the user writes after that end is theirs. A mail
// without an end runs to the end of the message.
namespace ForwardedMail {
QList<RequestReading::Span> spans(const QString& message);
}
