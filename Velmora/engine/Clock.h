#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <functional>

// Where "now" and "today" come from; tests fix both.
struct Clock {
    std::function<QDateTime()> now;
    QTimeZone zone;

    static Clock system();
    static Clock fixed(const QDateTime& moment, const QTimeZone& zone);
};
