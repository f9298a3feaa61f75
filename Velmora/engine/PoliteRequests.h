#pragma once

#include <QString>

// A command asked as a polite question: "Kannst du mich morgen an den Zahnarzt erinnern?",
// "Could you check off Laundry?", "Kan du påminna mig i morgon om att ringa mamma?". The
// steps know the imperatives ("Erinnere mich …", "Check off …", "Påminn mig …"); the question
// asks for the same, so the steps read it as that imperative.
namespace PoliteRequests {

// The command a one-sentence polite question wraps, or the message as it is.
QString asCommand(const QString& message);

}
