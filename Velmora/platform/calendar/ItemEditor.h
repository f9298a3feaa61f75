#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <libical/ical.h>
#include <optional>

// Changes to an item of a file, line by line: every line it does not change stays as written,
// line breaks and byte-order mark included. The item is the component of its kind and UID
// that is no overridden instance.
namespace ItemEditor {

QByteArray utcStamp(const QDateTime& moment);
QByteArray dateStamp(const QDateTime& moment);
// A DATE or DATE-TIME value of the time's kind.
QByteArray timeText(const icaltimetype& time);

// The item's own properties (not those of its sub-components) by name: the first line of each, unfolded.
QHash<QByteArray, QByteArray> ownProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid);
// Sets the item's own properties (name, whole line): a present one is replaced in place, a
// missing one goes before the item's first sub-component (or its end).
QByteArray withProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                          const QList<QPair<QByteArray, QByteArray>>& properties, bool* found);
// Each of the item's own lines of that name, through `edit`: the line's new text (folded
// where it grows long), or nothing to drop it. A line given back as it was stays as written.
QByteArray withLinesEdited(const QByteArray& bytes, const QByteArray& kind, const QString& uid, const QByteArray& name,
                           const std::function<std::optional<QByteArray>(const QByteArray& text)>& edit);
// The file without the overridden instances of the item whose RECURRENCE-ID line `drop` accepts.
QByteArray withoutOverrides(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                            const std::function<bool(const QByteArray& recurrenceId)>& drop);
// Sets the properties and records the change as calendar clients and sync tools read it:
// DTSTAMP and LAST-MODIFIED now (in UTC), SEQUENCE one higher when the item's times move.
// Nothing when the file holds no such item.
std::optional<QByteArray> changed(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                                  QList<QPair<QByteArray, QByteArray>> properties, const QDateTime& now,
                                  bool timesMove);
// The event's start and end replaced (its DURATION instead of an end when it has one).
std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay, const QDateTime& now);
// The item's own property lines (not those of its sub-components), unfolded, in file order.
QByteArrayList ownLines(const QByteArray& bytes, const QByteArray& kind, const QString& uid);
// Sets the properties of the item's overridden instance whose RECURRENCE-ID line `instance`
// accepts, and records the change (DTSTAMP and LAST-MODIFIED now). Nothing when there is none.
std::optional<QByteArray> instanceChanged(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                                          const std::function<bool(const QByteArray& recurrenceId)>& instance,
                                          QList<QPair<QByteArray, QByteArray>> properties, const QDateTime& now);
// The file with a component of the item's kind of these property lines right after the item.
std::optional<QByteArray> withInstanceAdded(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                                            const QByteArrayList& properties);
}
