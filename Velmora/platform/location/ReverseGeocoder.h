#pragma once

#include "platform/location/LocationManager.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// What a map service knows about a coordinate.
struct MapItem {
    std::optional<QString> cityName;
    std::optional<QString> name;

    bool operator==(const MapItem&) const = default;
};

class ReverseGeocoder {
public:
    virtual ~ReverseGeocoder() = default;
    // The map items at the coordinate, best first; empty when there are none or the look-up failed.
    virtual QCoro::Task<QList<MapItem>> mapItems(GeoCoordinate coordinate) = 0;
};
