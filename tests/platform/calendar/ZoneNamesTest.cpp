/*
 * Looks up calendar time zone identifiers and expects a zone of the system's data or none. Windows
 * names are mapped, a leading vendor path is dropped, and an alias such as "US/Eastern" keeps its
 * own id.
 */
#include "platform/calendar/ZoneNames.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ZoneNames, ANameOfTheSystemsZoneDataOrNothing) {
    const struct {
        QString tzid;
        QByteArray expected;  // empty: no zone
    } cases[] = {
        {u"Europe/Berlin"_s, "Europe/Berlin"},
        {u"US/Eastern"_s, "US/Eastern"},
        {u"W. Europe Standard Time"_s, "Europe/Berlin"},
        {u"Tokyo Standard Time"_s, "Asia/Tokyo"},
        {u"/freeassociation.sourceforge.net/America/New_York"_s, "America/New_York"},
        {u"/mozilla.org/20050126_1/Europe/Berlin"_s, "Europe/Berlin"},
        {u"Mitteleuropa"_s, ""},
        {u"../../etc/passwd"_s, ""},
        {u"Europe/../Berlin"_s, ""},
    };
    for (const auto& c : cases) {
        const std::optional<QTimeZone> zone = ZoneNames::namedZone(c.tzid);
        EXPECT_EQ(zone.has_value(), !c.expected.isEmpty()) << c.tzid.toStdString();
        // A zone wrongly found or missed has failed above; this guard keeps an empty optional from
        // being dereferenced.
        if (zone && !c.expected.isEmpty()) {
            EXPECT_EQ(zone->id(), c.expected) << c.tzid.toStdString();
        }
    }
}
