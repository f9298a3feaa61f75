#pragma once

#include "platform/net/AddressPolicy.h"
#include "tools/web/PageReader.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// Reading the web page a user names in a message: the first usable address, and the page's
// text; for the root of a small site also its typical subpages (about, services, contact,
// legal notice).
namespace WebPageReading {
// The first http or https link whose host has a dot, as https.
std::optional<QUrl> webAddress(const QString& text);
// The collected text, or none when nothing readable was found. The start page and the
// subpages share one time budget; subpages are read one after another.
QCoro::Task<std::optional<QString>> readSite(QUrl url, AddressPolicy policy = AddressPolicy::outside(),
                                             std::chrono::milliseconds budget = PageReader::timeout);
}
