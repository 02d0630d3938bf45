#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/maps/Coordinate.h"

namespace peregra::platform::maps {

// A point of the Web Mercator plane, scaled so that the whole world is the unit square: x from
// 0 at 180° W to 1 at 180° E, y from 0 at the northern edge (about 85.05° N) to 1 at the
// southern one. At zoom z the world is 256 · 2^z points wide.
struct WorldPoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const WorldPoint&, const WorldPoint&) = default;
};

class WebMercator {
public:
    static constexpr double maxLatitude = 85.0511287798066;
    static constexpr double tileSize = 256.0;

    // Latitudes beyond the projection's edge are pinned to it.
    static WorldPoint project(const Coordinate& coordinate) {
        const double latitude = std::clamp(coordinate.latitude, -maxLatitude, maxLatitude);
        const double phi = latitude * std::numbers::pi / 180.0;
        return {(coordinate.longitude + 180.0) / 360.0,
                0.5 - std::log(std::tan(std::numbers::pi / 4.0 + phi / 2.0)) / (2.0 * std::numbers::pi)};
    }

    static Coordinate unproject(const WorldPoint& point) {
        const double n = std::numbers::pi * (1.0 - 2.0 * point.y);
        return {std::atan(std::sinh(n)) * 180.0 / std::numbers::pi, point.x * 360.0 - 180.0};
    }

    // Points per world unit at `zoom`.
    static double scale(double zoom) { return tileSize * std::exp2(zoom); }
};

}  // namespace peregra::platform::maps
