/*
 * Tests the map layer from the bottom up: distances and boxes on the sphere, then the parsing and
 * query building for Overpass, Nominatim and OSRM, and finally the Maps functions that combine
 * them. The parsers get stored answers directly. The last group sends real requests to a loopback
 * server and inspects what arrived there. Throughout, an empty list means that nothing was found,
 * while an unset optional stands for a failed or unusable answer.
 */
#include "platform/maps/GeoMath.h"
#include "platform/maps/Maps.h"
#include "platform/maps/NominatimSearch.h"
#include "platform/maps/OsrmDirections.h"
#include "platform/maps/OverpassSearch.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Latitude comes first, then longitude.
const GeoCoordinate lund{55.7047, 13.191};

QByteArray fixture(const QString& name) {
    return FixtureServer::fixtureFile(u"maps/"_s + name);
}

// Decodes percent escapes, so that expectations can be written as plain text.
QString queryItem(const FixtureRequest& request, const QString& key) {
    return QUrlQuery(request.query).queryItemValue(key, QUrl::FullyDecoded);
}

}

TEST(GeoMath, DistancesAndBoxesFollowTheSphere) {
    // One degree of a great circle. The quarter below is 90 times as long, about 10007557 metres.
    EXPECT_NEAR(GeoMath::metres({0, 0}, {1, 0}), 111195.1, 0.1);
    EXPECT_NEAR(GeoMath::metres({0, 0}, {0, 90}), 10007557.2, 0.1);  // a quarter of the equator
    EXPECT_EQ(GeoMath::metres(lund, lund), 0.0);

    // The 20000 metres are the whole edge of the box, not the distance from its centre to a side:
    // 20000 / 111195.1 is about 0.17987 degrees.
    const GeoMath::Box equator = GeoMath::boxAround({0, 10}, 20000);
    EXPECT_NEAR(equator.north - equator.south, 0.17987, 1e-5);
    EXPECT_NEAR(equator.east - equator.west, 0.17987, 1e-5);
    const GeoMath::Box north = GeoMath::boxAround({60, 10}, 20000);
    EXPECT_NEAR(north.east - north.west, 2 * 0.17987, 1e-4);  // a degree of longitude is half as long there
    // Half an edge further north would lie beyond the pole, so the latitude stops at 90. Meridians
    // meet there, so the box has to span every longitude.
    const GeoMath::Box pole = GeoMath::boxAround({90, 0}, 20000);
    EXPECT_EQ(pole.north, 90.0);
    EXPECT_EQ(pole.west, -180.0);
    EXPECT_EQ(pole.east, 180.0);
}

TEST(OverpassSearch, ReadsNodesAndCentresWithTheirAddressInTheAnswersOrder) {
    const std::optional<QList<MapPlace>> places = OverpassSearch::placesOf(fixture(u"overpass-cafes-lund.json"_s));

    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 7);  // the relation without a centre is left out
    // A place without name and address is kept with both unset. An address is built from the parts
    // that exist, down to the bare street of the third place.
    EXPECT_EQ(places->at(0), (MapPlace{std::nullopt, {55.72, 13.191}, std::nullopt}));
    EXPECT_EQ(places->at(1), (MapPlace{u"Café Ariman"_s, {55.7058, 13.1932}, u"Kungsgatan 2, 223 50 Lund"_s}));
    EXPECT_EQ(places->at(2), (MapPlace{u"Espresso House"_s, {55.703, 13.188}, u"Stortorget"_s}));
    EXPECT_EQ(places->at(3).name, u"Kaffestugan Höör"_s);
}

TEST(OverpassSearch, AnErrorRemarkOrAnUnreadableAnswerIsAFailure) {
    // The service can report a timeout inside a readable JSON answer. That must not pass for an
    // empty result, which the last line shows to be a valid list.
    EXPECT_EQ(OverpassSearch::placesOf(fixture(u"overpass-timed-out.json"_s)), std::nullopt);
    EXPECT_EQ(OverpassSearch::placesOf("<html>Too Many Requests</html>"), std::nullopt);
    EXPECT_EQ(OverpassSearch::placesOf(R"({"elements": []})"), QList<MapPlace>());
}

TEST(OverpassSearch, TheQueryAsksForEveryFilterInsideTheBox) {
    const GeoMath::Box box{55.6, 13.1, 55.8, 13.3};
    const QList<PoiTags::Filter> filters = PoiTags::filtersFor(u"Pizzeria"_s);

    // Both tags stand on one nwr statement, so a place must carry both. The box is written as
    // south, west, north, east. "out center" gives ways and relations a coordinate, and 50 caps
    // the number of results.
    EXPECT_EQ(OverpassSearch::query(filters, box),
              u"[out:json][timeout:10];(nwr[\"amenity\"=\"restaurant\"][\"cuisine\"=\"pizza\"]"
              u"(55.6000000,13.1000000,55.8000000,13.3000000););out center tags 50;"_s);
    // One word may stand for several filters. A word without filters gives an empty list, the case
    // in which pointsOfInterest() turns to the text search.
    EXPECT_EQ(PoiTags::filtersFor(u"arzt"_s).size(), 2);
    EXPECT_TRUE(PoiTags::filtersFor(u"Eisdiele"_s).isEmpty());
}

TEST(NominatimSearch, ReadsStringCoordinatesAndTheTownLine) {
    const std::optional<QList<MapPlace>> malmo = NominatimSearch::placesOf(fixture(u"nominatim-search-malmo.json"_s));
    ASSERT_TRUE(malmo);
    // Latitude and longitude arrive as JSON strings and have to come out as numbers.
    EXPECT_EQ(*malmo, (QList{MapPlace{u"Malmö"_s, {55.6052931, 13.0001566}, u"211 20 Malmö"_s}}));

    EXPECT_EQ(NominatimSearch::placesOf("[]"), QList<MapPlace>());
    // An entry whose latitude is no number is skipped, but the answer still counts as read. An
    // object in place of the array is a failure.
    EXPECT_EQ(NominatimSearch::placesOf(R"([{"lat": "north", "lon": "1"}])"), QList<MapPlace>());
    EXPECT_EQ(NominatimSearch::placesOf(R"({"error": "Unable to geocode"})"), std::nullopt);
}

TEST(OsrmDirections, TheFirstRouteOnlyWhenTheServiceFoundOne) {
    EXPECT_EQ(OsrmDirections::routeOf(fixture(u"osrm-route-lund-malmo.json"_s)), (DrivingRoute{20345.6, 1234.5}));
    EXPECT_EQ(OsrmDirections::routeOf(fixture(u"osrm-no-route.json"_s)), std::nullopt);
    // The code "Ok" is not enough: a distance that is no number leaves no route.
    EXPECT_EQ(OsrmDirections::routeOf(R"({"code": "Ok", "routes": [{"distance": "far"}]})"), std::nullopt);
    // OSRM expects longitude before latitude, so {55.5, 13.25} becomes 13.2500000,55.5000000 in
    // the path.
    EXPECT_EQ(OsrmDirections::url(QUrl(u"https://router.example.org/route/v1/driving"_s), {55.5, 13.25}, {55.6, 13.0}),
              QUrl(u"https://router.example.org/route/v1/driving/13.2500000,55.5000000;13.0000000,55.6000000"
                   u"?overview=false"_s));
}

class MapsOnLoopback : public ::testing::Test {
protected:
    // server must stay declared before services: members are initialised in this order, and
    // services is built from the server.
    FixtureServer server;
    MapServices services = loopbackWebServices(server).maps();
};

TEST_F(MapsOnLoopback, AKnownKindIsAskedOfOverpassAndAnyOtherTextOfTheBoundedSearch) {
    server.addRoute({.path = u"/api/interpreter"_s, .body = fixture(u"overpass-cafes-lund.json"_s)});
    server.addRoute({.path = u"/search"_s, .body = fixture(u"nominatim-search-lund.json"_s)});

    EXPECT_EQ(TestTasks::wait(Maps::pointsOfInterest(services, u"café"_s, lund, 20000)).size(), 7);
    // No filter is known for this text, so it goes to the search. It contains Overpass syntax on
    // purpose, and the check on q below shows that it arrives unchanged as plain text.
    EXPECT_EQ(TestTasks::wait(Maps::pointsOfInterest(services, u"Eisdiele \"]; out;"_s, lund, 20000)).size(), 1);

    const QList<FixtureRequest> requests = server.received();
    ASSERT_EQ(requests.size(), 2);
    // The southern edge is half of 0.17986 degrees below Lund: 55.7047 - 0.08993 is about
    // 55.61477, hence the leading 55.6147.
    EXPECT_TRUE(queryItem(requests[0], u"data"_s).contains(u"nwr[\"amenity\"=\"cafe\"](55.6147"_s))
        << queryItem(requests[0], u"data"_s).toStdString();
    EXPECT_EQ(requests[1].path, u"/search"_s);
    EXPECT_EQ(queryItem(requests[1], u"q"_s), u"Eisdiele \"]; out;"_s);
    EXPECT_EQ(queryItem(requests[1], u"bounded"_s), u"1"_s);
    // Three commas separate the four edges of the box.
    EXPECT_EQ(queryItem(requests[1], u"viewbox"_s).count(u','), 3);
}

TEST_F(MapsOnLoopback, FailedRequestsGiveNothing) {
    // The bodies would be readable answers, so the status 500 alone has to make each request fail.
    server.addRoute({.path = u"/api/interpreter"_s, .status = 500, .body = fixture(u"overpass-cafes-lund.json"_s)});
    server.addRoute({.path = u"/search"_s, .status = 500, .body = fixture(u"nominatim-search-lund.json"_s)});
    server.addRoute({.path = u"/route/v1/driving/13.1929449,55.7029296;13.0001566,55.6052931"_s, .status = 500,
                     .body = fixture(u"osrm-route-lund-malmo.json"_s)});

    EXPECT_TRUE(TestTasks::wait(Maps::pointsOfInterest(services, u"café"_s, lund, 20000)).isEmpty());
    EXPECT_EQ(TestTasks::wait(Maps::address(services, u"Lund"_s)), std::nullopt);
    EXPECT_EQ(TestTasks::wait(Maps::drive(services, {55.7029296, 13.1929449}, {55.6052931, 13.0001566})),
              std::nullopt);
    // One request per call: a failure is neither repeated nor passed on to the other search.
    EXPECT_EQ(server.received().size(), 3);
}

TEST_F(MapsOnLoopback, AnAddressIsTheFirstPlaceOfAnAddressSearch) {
    // The route is tied to the search text q as well as to the path.
    server.addRoute({.path = u"/search"_s, .query = {{u"q"_s, u"Malmö"_s}},
                     .body = fixture(u"nominatim-search-malmo.json"_s)});
    server.addRoute({.path = u"/route/v1/driving/13.1929449,55.7029296;13.0001566,55.6052931"_s,
                     .body = fixture(u"osrm-route-lund-malmo.json"_s)});

    const std::optional<MapPlace> malmo = TestTasks::wait(Maps::address(services, u"Malmö"_s));
    ASSERT_TRUE(malmo);
    EXPECT_EQ(malmo->coordinate, (GeoCoordinate{55.6052931, 13.0001566}));
    EXPECT_EQ(queryItem(server.received()[0], u"layer"_s), u"address"_s);
    EXPECT_EQ(queryItem(server.received()[0], u"limit"_s), u"1"_s);
    // The coordinate found by the search is the destination here, so it must keep all seven
    // decimals to match the path of the route above.
    EXPECT_EQ(TestTasks::wait(Maps::drive(services, {55.7029296, 13.1929449}, malmo->coordinate)),
              (DrivingRoute{20345.6, 1234.5}));
}
