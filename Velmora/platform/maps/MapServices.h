#pragma once

#include <QUrl>

// The endpoints of the map services, without their queries.
struct MapServices {
    QUrl nominatimSearch;  // "/search"
    QUrl overpass;         // "/api/interpreter"
    QUrl route;            // "/route/v1/driving"

    bool operator==(const MapServices&) const = default;
};
