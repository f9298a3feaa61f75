#pragma once

#include "platform/location/LocationManager.h"

// Distances and areas on the earth, taken as a sphere.
namespace GeoMath {

struct Box {
    double south = 0;
    double west = 0;
    double north = 0;
    double east = 0;

    bool operator==(const Box&) const = default;
};

// Great-circle distance.
double metres(GeoCoordinate from, GeoCoordinate to);
// The box centred on `centre` that is `span` metres from north to south and from west to east.
Box boxAround(GeoCoordinate centre, double span);

}
