#pragma once

#include "platform/calendar/TimeReader.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <libical/ical.h>
#include <optional>

// The first instance of a series: its DTSTART (a to-do's DUE when it has none) as written and as read.
struct SeriesStart {
    icaltimetype wall = icaltime_null_time();
    QString tzid;
    QDateTime moment;
    QString uid;

    bool allDay() const { return wall.is_date; }
    bool floating() const { return !wall.is_date && !icaltime_is_utc(wall) && tzid.isEmpty(); }
};

// An instance of a series: when it starts, and the wall-clock time its rule or date writes
// for it on the series' clock (as WallClock::wallSeconds). A time that a change of the clocks
// skips is read with the offset before the change, but moves from the time written.
struct Instance {
    QDateTime start;
    qint64 wall = 0;
};

// The recurrence set of an event or a to-do: DTSTART, the instances of its RRULE and RDATEs,
// less its EXDATEs. Rules within a day and yearly week numbers are expanded here, the rest
// by libical. UNTIL in UTC ends a timed series at the instant it names.
namespace RecurrenceSet {

// Enough for a daily event over several decades; a rule that never ends stops here.
inline constexpr int maxOccurrences = 40000;

// The moments a series could start at and still overlap [from, to): from the longest an
// instance lasts and three days (for the zones between the file's wall clock and the user's)
// before `from`.
struct Window {
    QDateTime earliest;
    QDateTime to;
    icaltimetype wallEarliest;  // in the wall clock of the series' DTSTART
    icaltimetype wallLatest;

    Window(const SeriesStart& series, qint64 longestMs, const QDateTime& from, const QDateTime& end);
    bool beforeWall(const icaltimetype& time) const { return icaltime_compare(time, wallEarliest) < 0; }
    bool afterWall(const icaltimetype& time) const { return icaltime_compare(time, wallLatest) > 0; }
};

// Moments of a recurrence set: those given as a date compare by their date alone, the date
// the series' own clock shows.
struct SetMembers {
    QSet<qint64> moments;  // ms since the epoch
    QSet<QDate> days;

    bool matches(const QDateTime& start, QDate seriesDay) const {
        return moments.contains(start.toMSecsSinceEpoch()) || days.contains(seriesDay);
    }
    void add(const QDateTime& moment, bool dateOnly) {
        if (dateOnly)
            days.insert(moment.date());
        else
            moments.insert(moment.toMSecsSinceEpoch());
    }
};

// Each (date-only, moment) of the excluded dates near the window. A floating series'
// exclusion with a time means the wall-clock time it writes, in UTC or in a zone: its writer
// meant that instance.
QList<QPair<bool, QDateTime>> excludedTimes(icalcomponent* component, const SeriesStart& series,
                                            const TimeReader& reader, const Window& window);
// Whether the instance is one of the set's members, compared as the series' clock shows it.
bool isMember(const SetMembers& members, const QDateTime& start, const SeriesStart& series, const TimeReader& reader);

// The instances of a series that may overlap the window, in order, and the ends of those its
// extra dates give as periods (by the start's ms since the epoch).
struct Starts {
    QList<Instance> instances;
    QHash<qint64, QDateTime> periodEnds;
};
Starts starts(icalcomponent* component, const SeriesStart& series, const TimeReader& reader, const Window& window);

SetMembers excludedMembers(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                           const Window& window);

// An instance after some moment, and how many instances a COUNT leaves from it on, were it
// the new DTSTART (nothing when the rule counts none, or stays as it is).
struct Next {
    Instance instance;
    std::optional<int> countLeft;
    bool onRule = true;  // else an extra date the rule does not give
};
// The first instance of the set after `after`, exclusions passed over. DTSTART is one of them.
std::optional<Next> nextAfter(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                              const QDateTime& after);
// The first instance the rule gives after `after`, exclusions passed over.
std::optional<Next> nextOnRule(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                               const QDateTime& after);
// A to-do's series: its DTSTART, else its DUE; nothing when it has neither or it cannot be read.
std::optional<SeriesStart> todoSeries(icalcomponent* todo, const TimeReader& reader);
// The first instance of the set: DTSTART, or an extra date before it that no exclusion removes.
Instance firstInstance(icalcomponent* component, const SeriesStart& series, const TimeReader& reader);
// The start an RDATE property's value gives the series; nothing when it cannot be read.
std::optional<QDateTime> extraStart(icalproperty* rdate, const SeriesStart& series, const TimeReader& reader);

// A time written on some clock, as a wall-clock time of the series: as written when it is
// written on the series' own clock.
qint64 wallOnSeriesClock(const icaltimetype& written, const QString& tzid, const QDateTime& moment,
                         const SeriesStart& series, const TimeReader& reader);
}
