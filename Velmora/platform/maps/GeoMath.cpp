/*
 * Computes haversine distances and latitude/longitude boxes. Both functions take degrees and
 * metres and share one earth radius.
 */
#include "platform/maps/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double earthRadius = 6371008.8;  // mean radius in metres

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double degreesOfArc(double metres) {
    return metres / earthRadius * 180.0 / std::numbers::pi;
}

}

namespace GeoMath {

double metres(GeoCoordinate from, GeoCoordinate to) {
    const double dLat = radians(to.latitude - from.latitude);
    const double dLon = radians(to.longitude - from.longitude);
    const double a = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(radians(from.latitude)) * std::cos(radians(to.latitude)) * std::pow(std::sin(dLon / 2), 2);
    // Rounding can push the root just above 1 for opposite points, where asin would give NaN.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

Box boxAround(GeoCoordinate centre, double span) {
    // Half the span goes to each side. For 2000 m at latitude 60, halfLat is about 0.009 degrees
    // and halfLon about 0.018, as the cosine is 0.5.
    const double halfLat = degreesOfArc(span / 2);
    // Near the poles a degree of longitude shrinks to nothing; the whole circle is then inside.
    const double shrink = std::max(std::cos(radians(centre.latitude)), 1e-6);
    const double halfLon = std::min(degreesOfArc(span / 2) / shrink, 180.0);
    // Clamping keeps the edges in the valid ranges.
    return Box{std::max(centre.latitude - halfLat, -90.0), std::max(centre.longitude - halfLon, -180.0),
               std::min(centre.latitude + halfLat, 90.0), std::min(centre.longitude + halfLon, 180.0)};
}

}
