#pragma once

#include <QDateTime>
#include <QString>

// One inbox message as the mailbox hands it out.
struct MailMessage {
    QString sender;   // display name and address, e.g. "Mika Berg <mika@example.org>"
    QString subject;
    QDateTime date;   // invalid when the message carries no readable date
    QString content;  // plain-text excerpt; empty when not asked for or unreadable
    bool read = false;

    bool operator==(const MailMessage&) const = default;
};
