#pragma once

#include "platform/mail/MailMessage.h"

#include <QList>

// The matching messages of a mailbox: how many there are, and the newest of them.
struct MailboxResult {
    int total = 0;
    QList<MailMessage> mails;  // newest first, at most the asked-for number

    bool operator==(const MailboxResult&) const = default;
};
