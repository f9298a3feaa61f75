#pragma once

#include "platform/location/LocationManager.h"

#include <QString>
#include <optional>

// A place the map service found: a point of interest or an address.
struct MapPlace {
    std::optional<QString> name;
    GeoCoordinate coordinate;
    // Street and town on one line, without region or country; none when the map has neither.
    std::optional<QString> address;

    bool operator==(const MapPlace&) const = default;
};
