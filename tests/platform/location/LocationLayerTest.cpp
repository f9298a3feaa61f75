/*
 * Covers both directions of the location layer without leaving the machine: a coordinate is turned
 * into a town through a local fixture server, and a position is requested over a bus that is not
 * there. Failures must come out as an empty list or a failed signal.
 */
#include "platform/location/GeoClueLocationManager.h"
#include "platform/location/NominatimReverseGeocoder.h"
#include "support/FixtureServer.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(NominatimReverse, TheTownOfACoordinateOrNothing) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QList<MapItem> items;
    };
    // With an empty name the town comes from the address, so Kivik fills the first field and the
    // second stays unset. The server error carries a usable body, which shows that the status
    // alone rules it out.
    const Case cases[] = {
        {"a city", 200, FixtureServer::fixtureFile(u"weather/reverse-berlin.json"_s), {{u"Berlin"_s, u"Berlin"_s}}},
        {"a village without a name of its own", 200, R"({"name":"","address":{"village":"Kivik"}})",
         {{u"Kivik"_s, std::nullopt}}},
        {"nothing there", 200, FixtureServer::fixtureFile(u"weather/reverse-nothing.json"_s), {}},
        {"server error", 500, R"({"name":"Berlin"})", {}},
        {"not JSON", 200, "<html></html>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server;
        server.addRoute({.path = u"/reverse"_s, .status = c.status, .body = c.body});
        NominatimReverseGeocoder geocoder(server.url(u"/reverse"_s), u"de"_s);
        EXPECT_EQ(TestTasks::wait(geocoder.mapItems({52.52, 13.405})), c.items);
        ASSERT_EQ(server.received().size(), 1);
        // The coordinate is written with six decimals, 52.52 as 52.520000, and the language given
        // to the constructor ends up in accept-language.
        EXPECT_EQ(server.received()[0].query,
                  u"format=jsonv2&lat=52.520000&lon=13.405000&zoom=10&addressdetails=1&accept-language=de"_s);
    }
}

TEST(GeoClue, WithoutTheServiceThePositionIsNotAvailable) {
    // A bus connection that never connected stands for a machine without GeoClue.
    GeoClueLocationManager manager(QDBusConnection(u"velmora-no-bus"_s));
    EXPECT_EQ(manager.authorizationStatus(), LocationAuthorization::restricted);

    // The spy has to listen before the request. It must still be empty when requestLocation()
    // returns; wait() then runs the event loop for up to a second until the signal arrives.
    QSignalSpy failures(&manager, &LocationManager::failed);
    manager.requestLocation();
    EXPECT_TRUE(failures.isEmpty()) << "answered later, like a real request";
    EXPECT_TRUE(failures.wait(1000));
}
