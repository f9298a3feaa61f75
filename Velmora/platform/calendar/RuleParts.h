#pragma once

#include <QtGlobal>
#include <libical/ical.h>

// The lists of a recurrence rule as libical holds them, and how often a rule may fire.
namespace RuleParts {

// What ends a list of libical's rule parts.
inline constexpr short unused = ICAL_RECURRENCE_ARRAY_MAX;

int countOf(const short* values, int size);
// Whether the value is in the list; an empty list allows every value.
bool listed(const short* values, int size, int value);
// At most how often a rule fires in a year: its frequency, widened by its lists.
qint64 firingsPerYear(const icalrecurrencetype& rule);
}
