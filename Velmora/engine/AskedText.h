#pragma once

#include "engine/RequestReading.h"

#include <QString>
#include <optional>

// What a step acts with, read from the parts of a message that RequestReading tells apart.
// Both texts keep the message's offsets and line breaks: what they leave out becomes spaces.
namespace AskedText {
// The request alone: material of every kind left out.
QString asked(const QString& message);
// What the user asks or tells in their own words: the handed-over text and quoted spans left
// out, the user's narration ("Ich fahre morgen nach München.") kept.
QString told(const QString& message);
// Where the request whose clause starts at `from` of an asked text ends: where the next
// request begins ("… und wie wird das Wetter?", "… and call Anna", "…, außerdem schreib
// Anna …"), where a correction follows (", nicht Sahne", ", not at 10") or where thanks close
// it; the end of the text otherwise.
qsizetype requestEnd(const QString& asked, qsizetype from);
// The first quoted span that begins within [from, to), as the message writes it.
std::optional<RequestReading::Span> quotedSpan(const QString& message, qsizetype from, qsizetype to);
}
