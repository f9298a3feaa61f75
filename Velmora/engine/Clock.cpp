/*
 * Builds clocks whose time runs or stands still.
 */
#include "engine/Clock.h"

Clock Clock::system() {
    return {[] { return QDateTime::currentDateTime(); }, QTimeZone::systemTimeZone()};
}

// `moment` is not converted to `zone`.
Clock Clock::fixed(const QDateTime& moment, const QTimeZone& zone) {
    return {[moment] { return moment; }, zone};
}
