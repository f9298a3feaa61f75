#include "ui/ScreenReaderQueries.h"

#include "ui/AccessibleTraffic.h"

ScreenReaderQueries& ScreenReaderQueries::shared() {
    static ScreenReaderQueries queries;
    return queries;
}

// What the bridge asks while it hands an event on is not a screen reader's reading.
void ScreenReaderQueries::note(QObject* asked) {
    if (AccessibleTraffic::sending())
        return;
    emit this->asked(asked);
}
