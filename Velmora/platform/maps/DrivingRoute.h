#pragma once

// A route by car as the directions service computed it.
struct DrivingRoute {
    double metres = 0;
    double seconds = 0;  // expected travel time

    bool operator==(const DrivingRoute&) const = default;
};
