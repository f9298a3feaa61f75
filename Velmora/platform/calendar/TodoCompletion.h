#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Checking off a to-do in its file.
namespace TodoCompletion {

// The file with the to-do marked completed. A repeating to-do instead moves on to the next
// instance of its recurrence set (RRULE, RDATE, EXDATE, as events read it) and stays open:
// its DTSTART and DUE, and the COUNT left, change; it is completed when the set has no further
// instance. Extra dates checked off leave it. Where the next instance is an extra date the
// rule cannot start from with its dates and count read alike by every reader, DTSTART and DUE
// go to the rule's next instance and the extra date stays before them: the to-do stands for
// the first instance of its set. Either way the change is recorded (DTSTAMP, LAST-MODIFIED, SEQUENCE when it moves);
// every other line stays as it was. Nothing when the file holds no such to-do.
// With instances changed on their own (RECURRENCE-ID), the open instance due first is the one
// checked off: an override is completed where it stands, an instance due before the first open
// one of the set gets a completed override of its own, and the to-do moves on past instances
// done or cancelled that way. Those overrides stay in the file as the record of their instances.
std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now);
}
