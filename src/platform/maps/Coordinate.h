#pragma once

namespace peregra::platform::maps {

// A position on the earth in degrees (WGS 84): latitude first, as the map kit hands it out.
struct Coordinate {
    double latitude = 0.0;
    double longitude = 0.0;

    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

}  // namespace peregra::platform::maps
