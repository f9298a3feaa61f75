#pragma once

#include "platform/location/LocationManager.h"
#include "platform/maps/DrivingRoute.h"

#include <QByteArray>
#include <QUrl>
#include <optional>

// Driving routes through an OSRM instance.
namespace OsrmDirections {
// `endpoint` is the "/route/v1/driving" address; the coordinates follow it in the path.
QUrl url(const QUrl& endpoint, GeoCoordinate from, GeoCoordinate to);
// The first route of an answer; none when the service found none or the answer is unreadable.
std::optional<DrivingRoute> routeOf(const QByteArray& answer);
}
