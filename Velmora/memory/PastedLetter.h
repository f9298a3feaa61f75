#pragma once

#include <QString>

// Letters and mails in a message, written to someone by someone else or by the user in
// another role ("Liebe Nachbarn, ich bin Frau Weber …"): they say nothing about the user even
// without quote marks, before or after the request, or alone. A letter takes with it its
// signature and address block ("Mit freundlichen Grüßen⏎Anna Weber⏎Praxis …⏎Hafenstraße 3,
// 20095 Hamburg") and the P.S. under it, and a second letter signed right after it is a letter
// too ("… LG Jonas").
namespace PastedLetter {
struct Parts {
    QString own;     // the user's words, with every letter and passed-on text replaced by the stand-in
    QString letter;  // the letters and the postscripts of passed-on mails; empty when there are none
};
// Passed-on text is what RequestReading finds in the message (forwarded mails, quotes); a
// letter runs from a salutation at the start of the text, of a line or of a sentence, or after
// a colon, to its closing, signature and P.S. A letter has a sender: a salutation to someone
// with no closing, signature or P.S. after it opens no letter, and a greeting of no one in
// particular ("Hallo zusammen,") opens one only when a signed closing follows.
Parts separate(const QString& message, const QString& standIn);
}
