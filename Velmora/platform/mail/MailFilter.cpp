/*
 * Tests a message against the conditions that are set, rejecting at the first that fails; unset
 * ones let it pass.
 */
#include "platform/mail/MailFilter.h"

namespace {
bool contains(const QString& text, const std::optional<QString>& part) {
    return !part || text.contains(*part, Qt::CaseInsensitive);
}
}

bool MailFilter::accepts(const MailMessage& message) const {
    if (unreadOnly && message.read)
        return false;
    if (!contains(message.sender, senderContains))
        return false;
    if (subjectOrSenderContains && !contains(message.subject, subjectOrSenderContains) &&
        !contains(message.sender, subjectOrSenderContains))
        return false;
    // A message without a valid date fails either date bound, but passes when neither is set.
    if (receivedFrom && !(message.date.isValid() && message.date >= *receivedFrom))
        return false;
    return !receivedBefore || (message.date.isValid() && message.date < *receivedBefore);
}
