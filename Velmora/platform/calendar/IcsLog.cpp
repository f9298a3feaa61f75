/*
 * Hands log messages to the handler held in an atomic pointer, dropping them while it is null.
 */
#include "platform/calendar/IcsLog.h"

#include <atomic>

namespace {
std::atomic<IcsFormat::Warn> sink = nullptr;
}

namespace IcsLog {

void sendTo(IcsFormat::Warn warn) {
    sink = warn;
}

void warnOnce(const QString& key, const QString& message) {
    if (const IcsFormat::Warn warn = sink)
        warn(key, message);
}

}
