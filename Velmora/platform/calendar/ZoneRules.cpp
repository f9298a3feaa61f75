/*
 * Checks time zone definitions before their rules and offsets are relied on. Some checks take the
 * text of a single value, others walk libical's component tree. Both rule checks share
 * changesOften(), so a rule is judged alike as text and once parsed.
 */
#include "platform/calendar/ZoneRules.h"

#include "platform/calendar/IcalTree.h"
#include "platform/calendar/IcsFile.h"
#include "platform/calendar/RuleParts.h"

#include <algorithm>
#include <cstdlib>

using namespace RuleParts;
using namespace IcalTree;

namespace {

// libical expands a zone's changes one by one: a rule changing the clocks often costs minutes.
bool changesOften(const icalrecurrencetype& rule) {
    // A rule that reaches the limit exactly still passes.
    return firingsPerYear(rule) > IcsFile::maxZoneChangesPerYear;
}

}

namespace ZoneRules {

bool isPlainOffset(QByteArrayView value) {
    // The length is tested first, so front() never sees an empty value.
    if ((value.size() != 5 && value.size() != 7) || (value.front() != '+' && value.front() != '-') ||
        !std::all_of(value.begin() + 1, value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Missing seconds read as 0. "+0530" gives 5, 30 and 0 and passes; "+2400" fails on its hours.
    const auto number = [&](qsizetype at) { return value.size() > at ? value.sliced(at, 2).toInt() : 0; };
    return number(1) < 24 && number(3) < 60 && number(5) < 60;
}

bool isRestlessRule(QByteArrayView value) {
    keepErrorsQuiet();
    // The copy ends in a null byte, which libical's parser needs and a view does not promise.
    return changesOften(icalrecurrencetype_from_string(value.toByteArray().constData()));
}

bool hasRestlessZone(icalcomponent* root) {
    for (icalcomponent* calendar : calendarsOf(root)) {
        if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
            continue;
        // libical keeps the place of an iteration inside the component. The nested loops work
        // because each walks a different one; another search for components on `zone` inside the
        // loop would lose its place.
        for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
             zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT))
            for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); part;
                 part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT))
                for (icalproperty* rule = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); rule;
                     rule = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY))
                    if (changesOften(icalproperty_get_rrule(rule)))
                        return true;
    }
    return false;
}

bool hasPlainOffsets(icaltimezone* zone) {
    icalcomponent* definition = icaltimezone_get_component(zone);
    // A zone without a definition has no offsets to object to and passes.
    for (icalcomponent* part = definition ? icalcomponent_get_first_component(definition, ICAL_ANY_COMPONENT) : nullptr;
         part; part = icalcomponent_get_next_component(definition, ICAL_ANY_COMPONENT)) {
        // libical gives the offset in seconds, negative west of UTC; 86400 is a full day.
        for (const icalproperty_kind kind : {ICAL_TZOFFSETFROM_PROPERTY, ICAL_TZOFFSETTO_PROPERTY})
            for (icalproperty* p = icalcomponent_get_first_property(part, kind); p;
                 p = icalcomponent_get_next_property(part, kind))
                if (std::abs(icalvalue_get_utcoffset(icalproperty_get_value(p))) >= 86400)
                    return false;
    }
    return true;
}

}
