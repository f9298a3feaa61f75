#pragma once

#include <QString>

// A letter or mail in a message, written to someone by someone else or by the user in
// another role ("Liebe Nachbarn, ich bin Frau Weber …"): it says nothing about the user even
// without quote marks, before or after the request, or alone.
namespace PastedLetter {
struct Parts {
    QString own;     // the text with the letter replaced by the stand-in
    QString letter;  // empty when there is none
};
// The letter runs from a salutation at the start of the text, of a line or of a sentence, or
// after a colon, to its closing and signature, or to the end.
Parts separate(const QString& text, const QString& standIn);
}
