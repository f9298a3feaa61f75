/*
 * Builds an OSRM route request and takes distance and duration from the first route of the answer.
 */
#include "platform/maps/OsrmDirections.h"

#include "platform/net/UrlQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// OSRM wants longitude first, the reverse of GeoCoordinate's order: latitude 52.52 and longitude
// 13.405 become "13.4050000,52.5200000".
QString point(GeoCoordinate coordinate) {
    return QString::number(coordinate.longitude, 'f', 7) + u","_s + QString::number(coordinate.latitude, 'f', 7);
}

bool isMeasure(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= 0;
}

}

namespace OsrmDirections {

QUrl url(const QUrl& endpoint, GeoCoordinate from, GeoCoordinate to) {
    QUrl address = endpoint;
    address.setPath(endpoint.path() + u"/"_s + point(from) + u";"_s + point(to));
    // Leaves out the route's geometry, which routeOf does not read.
    return UrlQuery::withItems(address, {{u"overview"_s, u"false"_s}});
}

std::optional<DrivingRoute> routeOf(const QByteArray& answer) {
    // Bytes that aren't a JSON object give an empty one, so the check of the code below rejects
    // them too.
    const QJsonObject root = QJsonDocument::fromJson(answer).object();
    const QJsonArray routes = root.value(u"routes"_s).toArray();
    if (root.value(u"code"_s).toString() != u"Ok"_s || routes.isEmpty())
        return std::nullopt;
    const QJsonObject first = routes.first().toObject();
    const QJsonValue distance = first.value(u"distance"_s);
    const QJsonValue duration = first.value(u"duration"_s);
    // Both measures must be finite and not negative; a route with just one of them is refused
    // rather than filled with 0.
    if (!isMeasure(distance) || !isMeasure(duration))
        return std::nullopt;
    return DrivingRoute{distance.toDouble(), duration.toDouble()};
}

}
