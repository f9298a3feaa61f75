#pragma once

#include "platform/maps/DrivingRoute.h"
#include "platform/maps/MapPlace.h"
#include "platform/maps/MapServices.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The map service: places near a point, addresses and driving routes. Nothing here throws;
// a failed request and a search without results both give nothing.
namespace Maps {
// Points of interest of the kind the query names (a category such as "café" or free text),
// inside the square of `span` metres around `centre`, in the service's order.
QCoro::Task<QList<MapPlace>> pointsOfInterest(MapServices services, QString query, GeoCoordinate centre, double span);
// The best address for a name, anywhere.
QCoro::Task<std::optional<MapPlace>> address(MapServices services, QString name);
QCoro::Task<std::optional<DrivingRoute>> drive(MapServices services, GeoCoordinate from, GeoCoordinate to);
}
