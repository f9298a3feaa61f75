#pragma once

#include "platform/mail/MailMessage.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Which inbox messages a request is about. Texts are matched as data, case-insensitively;
// every condition that is set must hold.
struct MailFilter {
    std::optional<QString> senderContains;
    std::optional<QString> subjectOrSenderContains;
    bool unreadOnly = false;
    std::optional<QDateTime> receivedFrom;    // inclusive
    std::optional<QDateTime> receivedBefore;  // exclusive

    bool accepts(const MailMessage& message) const;
    bool operator==(const MailFilter&) const = default;
};
