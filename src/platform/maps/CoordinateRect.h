#pragma once

#include <algorithm>

#include "platform/maps/Coordinate.h"

namespace peregra::platform::maps {

// The rectangle of latitudes and longitudes spanned by two corners, given in either order.
struct CoordinateRect {
    Coordinate northEast;
    Coordinate southWest;

    CoordinateRect() = default;
    CoordinateRect(const Coordinate& a, const Coordinate& b)
        : northEast{std::max(a.latitude, b.latitude), std::max(a.longitude, b.longitude)},
          southWest{std::min(a.latitude, b.latitude), std::min(a.longitude, b.longitude)} {}

    // The smallest rectangle holding every coordinate of `path`; a default one for none.
    template <class Path>
    static CoordinateRect enclosing(const Path& path) {
        if (path.empty()) return {};
        CoordinateRect rect(path.front(), path.front());
        for (const Coordinate& c : path) {
            rect.northEast.latitude = std::max(rect.northEast.latitude, c.latitude);
            rect.northEast.longitude = std::max(rect.northEast.longitude, c.longitude);
            rect.southWest.latitude = std::min(rect.southWest.latitude, c.latitude);
            rect.southWest.longitude = std::min(rect.southWest.longitude, c.longitude);
        }
        return rect;
    }
};

}  // namespace peregra::platform::maps
