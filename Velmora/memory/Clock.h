#pragma once

#include <QDateTime>
#include <functional>

// Where the stores take "now" from, in the user's time zone; tests fix it.
using Clock = std::function<QDateTime()>;

inline Clock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}
