/*
 * Answers place, address and route queries over HTTP. Each function builds a URL with the helper
 * of the chosen service, awaits fetch and lets the same helper read the body. Failures shrink on
 * the way up: fetch turns them into an absent body, and the callers turn that into an empty list
 * or an absent value.
 */
#include "platform/maps/Maps.h"

#include "platform/maps/NominatimSearch.h"
#include "platform/maps/OsrmDirections.h"
#include "platform/maps/OverpassSearch.h"
#include "platform/maps/PoiTags.h"
#include "platform/net/HttpClient.h"

namespace {

// Applies to the text search alone; the Overpass query carries its own cap.
constexpr int freeTextLimit = 25;

// The body of a successful answer; none for every failure.
QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) {
    // Caps the answer at 2 MiB.
    const HttpRequest request{.url = url, .maxBytes = 2 * 1024 * 1024, .policy = AddressPolicy::trustedHosts()};
    auto getting = HttpClient::shared().get(request);
    const HttpResponse response = co_await getting;
    if (!response.ok())
        co_return std::nullopt;
    co_return std::optional(response.body);
}

// The reader is passed in because the services answer in different formats. An absent body and an
// unreadable answer both end as an empty list.
QCoro::Task<QList<MapPlace>> placesAt(QUrl url, std::optional<QList<MapPlace>> (*read)(const QByteArray&)) {
    auto fetching = fetch(url);
    const std::optional<QByteArray> body = co_await fetching;
    co_return body ? read(*body).value_or(QList<MapPlace>()) : QList<MapPlace>();
}

}

namespace Maps {

QCoro::Task<QList<MapPlace>> pointsOfInterest(MapServices services, QString query, GeoCoordinate centre, double span) {
    const GeoMath::Box box = GeoMath::boxAround(centre, span);
    const QList<PoiTags::Filter> filters = PoiTags::filtersFor(query);
    // A kind the tag table knows is asked of Overpass; anything else is searched as text.
    const QUrl url = filters.isEmpty()
                         ? NominatimSearch::url(services.nominatimSearch, query, box, false, freeTextLimit)
                         : OverpassSearch::url(services.overpass, filters, box);
    // The reader must match the service the URL was built for, so both choices test the same
    // filter list.
    auto searching = placesAt(url, filters.isEmpty() ? NominatimSearch::placesOf : OverpassSearch::placesOf);
    co_return co_await searching;
}

QCoro::Task<std::optional<MapPlace>> address(MapServices services, QString name) {
    // Asks for one result, without a box and from the address layer, so the first place is the
    // service's best match.
    auto searching = placesAt(NominatimSearch::url(services.nominatimSearch, name, std::nullopt, true, 1),
                              NominatimSearch::placesOf);
    const QList<MapPlace> places = co_await searching;
    if (places.isEmpty())
        co_return std::nullopt;
    co_return std::optional(places.first());
}

QCoro::Task<std::optional<DrivingRoute>> drive(MapServices services, GeoCoordinate from, GeoCoordinate to) {
    auto fetching = fetch(OsrmDirections::url(services.route, from, to));
    const std::optional<QByteArray> body = co_await fetching;
    co_return body ? OsrmDirections::routeOf(*body) : std::nullopt;
}

}
