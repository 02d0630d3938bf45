#pragma once

#include "platform/maps/Coordinate.h"

namespace peregra::platform::mapview {

// Where a map looks: the coordinate in the middle of the view and the zoom level (0 shows the
// whole world in 256 points; each level doubles the scale).
struct CameraPosition {
    maps::Coordinate target;
    float zoom = 0.0F;

    static CameraPosition make(double latitude, double longitude, float zoom) {
        return CameraPosition{{latitude, longitude}, zoom};
    }

    friend bool operator==(const CameraPosition&, const CameraPosition&) = default;
};

}  // namespace peregra::platform::mapview
