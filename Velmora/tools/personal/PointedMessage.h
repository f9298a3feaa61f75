#pragma once

#include <QString>
#include <optional>

// "Schick das an Anna", "Send this to Bob", "Skicka det här till Anna" after a note the user
// wrote: a text message whose words are the text the command points back to.
namespace PointedMessage {

struct Request {
    QString person;  // as typed: "Anna", "Bob Miller"
    qsizetype start = 0;  // where the command begins
    bool operator==(const Request&) const = default;
};

// The command, when it is the message's last sentence and sends what "das", "this" or "det
// här" points to by text message; a mail ("Schick das per Mail an Bob") is none.
std::optional<Request> request(const QString& text);

// What the command at `start` points back to: the user's own text before it. A long text
// handed over is not theirs to send unasked, nor are quoted words; none when nothing is left.
std::optional<QString> pointedText(const QString& message, qsizetype start);

}
