#pragma once

#include <QByteArrayView>
#include <libical/ical.h>

// What makes a file's own time zones unusable: rules changing the clocks so often that
// libical would expand them for minutes, offsets a day or more off UTC.
namespace ZoneRules {

// A UTC offset as ±HHMM or ±HHMMSS of less than a day: the reach allows for no zone further off.
bool isPlainOffset(QByteArrayView value);
// Whether a zone's rule, read as libical reads it, makes the file one that does not parse.
bool isRestlessRule(QByteArrayView value);
bool hasRestlessZone(icalcomponent* root);
// A zone's offsets lie within a day of UTC, or the days its times fall on cannot be told.
bool hasPlainOffsets(icaltimezone* zone);
}
