#pragma once

#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/TimeReader.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <libical/ical.h>
#include <optional>

// The instances of a repeating to-do that are still open. Its own DTSTART stands on the first
// of them in the order of its set; an instance overridden by a component of its own may be
// due earlier or later than the set's order puts it, and one done or cancelled is not open.
// An override of an instance and every later one (RANGE=THISANDFUTURE) done or cancelled closes
// them all, up to the next such override; a later instance's own override stands against it
// where its SEQUENCE is not lower.
namespace TodoInstances {

struct Due {
    QDateTime moment;
    bool hasTime = false;
};

// A to-do's DUE, else its DTSTART and DURATION together, for its first instance.
std::optional<Due> dueOf(icalcomponent* todo, const TimeReader& reader);

// A component that overrides an instance of a series (RECURRENCE-ID).
struct Override {
    icalcomponent* component = nullptr;
    QDateTime replaces;  // the instance's start, as the series gives it
    std::optional<Due> due;
    bool closed = false;  // completed or cancelled
    bool range = false;   // RANGE=THISANDFUTURE: for every later instance too, up to the next such
    int sequence = 0;
    // Among the components that override the same instance, in file order, the index of this
    // one: the one of highest SEQUENCE, the later of equal ones, which alone stands for it.
    qsizetype ordinal = 0;
};
// The overrides of the file's to-dos by UID, each in file order, one for each instance.
QHash<QString, QList<Override>> overridesOf(icalcomponent* root, const QTimeZone& zone);
// The overrides of the to-do with that UID, in file order.
QList<Override> overridesOf(icalcomponent* root, const QString& uid, const QTimeZone& zone);

// The instance a to-do stands for now: of its open instances, the one due first.
struct Current {
    Instance instance;  // as the series gives it (its wall-clock time only where no override stands for it)
    std::optional<Due> due;
    icalcomponent* override = nullptr;  // the component that stands for it, if any
    bool lead = false;                  // the first open instance in the order of the set
};
// Nothing when no instance is open.
std::optional<Current> current(icalcomponent* todo, const SeriesStart& series, const TimeReader& reader,
                               const QList<Override>& overrides);
// Whether the first instance of the set is done or cancelled by its override or a range.
bool startsClosed(icalcomponent* todo, const SeriesStart& series, const TimeReader& reader,
                  const QList<Override>& overrides);
}
