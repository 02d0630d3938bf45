#pragma once

#include <optional>
#include <string_view>

namespace peregra::geo {

// A position in degrees (WGS 84).
struct LatLng {
    double lat = 0;
    double lng = 0;

    bool operator==(const LatLng&) const = default;
};

// Great-circle distance in metres (spherical Earth, mean radius 6,371,008.8 m).
double straightLineMetres(const LatLng& a, const LatLng& b);

// Initial bearing from `a` to `b` in radians, clockwise from north.
double bearingRadians(const LatLng& a, const LatLng& b);

// "lat,lng" as the directions request and the navigation link write a position (spaces around
// the numbers tolerated). Nothing when it is not two finite decimal numbers within
// [-90, 90] and [-180, 180].
std::optional<LatLng> parseCommaPosition(std::string_view text);

// "lat lng" (one or more spaces) as a route carries a place's coordinates text.
std::optional<LatLng> parseCoordinatesText(std::string_view text);

}  // namespace peregra::geo
