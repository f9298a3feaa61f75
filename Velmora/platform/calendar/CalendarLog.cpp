/*
 * Defines the log category and a mutex-guarded set of keys, so that several threads may warn and a
 * repeated key stays silent.
 */
#include "platform/calendar/CalendarLog.h"

#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(calendarLog, "velmora.calendar", QtCriticalMsg)

void warnCalendarOnce(const QString& key, const QString& message) {
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker locker(&mutex);
    if (!warned.contains(key)) {
        warned.insert(key);
        qCWarning(calendarLog).noquote() << message;
    }
}
