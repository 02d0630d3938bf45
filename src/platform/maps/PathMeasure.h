#pragma once

#include <vector>

#include "platform/maps/Coordinate.h"

namespace peregra::platform::maps {

// Lengths along a path on the earth, taken as a sphere of the mean radius.
class PathMeasure {
public:
    static constexpr double earthRadiusMetres = 6371008.8;

    // The great-circle distance between two coordinates.
    static double metresBetween(const Coordinate& a, const Coordinate& b);
    // The sum of the great-circle distances between consecutive points.
    static double length(const std::vector<Coordinate>& path);

    // The path cut into one piece per pair of consecutive `stops` and the metres of each piece:
    // the first piece starts at the path's start, the last ends at its end, and every stop in
    // between cuts the path where it passes nearest to it, the cuts kept in the stops' order
    // (the cuts together as near to their stops as that order allows). The pieces add up to
    // length(path). Nothing for fewer than two stops or an empty path.
    static std::vector<double> pieceLengths(const std::vector<Coordinate>& path,
                                            const std::vector<Coordinate>& stops);
};

}  // namespace peregra::platform::maps
