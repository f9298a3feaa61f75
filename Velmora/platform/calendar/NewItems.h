#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// New files of one item each.
namespace NewItems {

// A new file with one event: all-day as DTSTART;VALUE=DATE and DTEND the next day,
// otherwise UTC times.
QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now);
// A new file with one to-do, due when `due` is given, with an alarm at that moment or at
// `alarm` where it is given ("Zahnarzt morgen um 10, erinnere mich um 9").
QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                   const QDateTime& now, const std::optional<QDateTime>& alarm = std::nullopt);
}
