#pragma once

#include <QString>

// Line breaks that people type inside a sentence ("Erinnere mich⏎morgen um 9⏎an den
// Zahnarzt", a phone's narrow field, a voice note) read as spaces; a break after the end of
// a sentence, a colon, a blank line or before a list item stays a break.
namespace SentenceLines {
// The text with every line break inside a sentence replaced by a space: same length, same
// offsets, so positions found in it stand for the same characters of the text.
QString joined(const QString& text);
}
