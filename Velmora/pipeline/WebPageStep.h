#pragma once

#include "engine/ResearchLog.h"
#include "platform/net/AddressPolicy.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

// A message that names a web address: the page is read and put into the prompt, so the model
// answers from the page rather than from its own knowledge. Either way the turn counts as
// claimed with its page read; the caller marks that.
namespace WebPageStep {
// The prompt once reading has ended. `page` is the site reader's text (none when nothing was
// found); more than 80 characters count as read. Writes the step's research-log line.
QString promptAfterReading(const QString& text, const QUrl& address, const std::optional<QString>& page,
                           ResearchLog& log);
// Reads the site at `address` and returns the new prompt.
QCoro::Task<QString> run(QString text, QUrl address, std::shared_ptr<ResearchLog> log,
                         AddressPolicy policy = AddressPolicy::outside());
}
