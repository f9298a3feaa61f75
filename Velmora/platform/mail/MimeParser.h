#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Parses an RFC 5322 message into what the mailbox shows of it. Implemented in the mail
// module (over GMime), so inline throughout: the module links none of the app's code.
class MimeParser {
public:
    struct Message {
        QString sender;  // display name and address, decoded
        QString subject;
        QDateTime date;  // invalid when the message carries no readable date
        QString body;    // the first plain-text part, else the first HTML part; as written
        bool bodyIsHtml = false;
    };

    virtual ~MimeParser() = default;

    // Nothing when the bytes are no message; the body is left out unless `withBody`.
    virtual std::optional<Message> parse(const QByteArray& raw, bool withBody) const = 0;
};
