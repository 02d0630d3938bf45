#pragma once

#include <cstddef>
#include <vector>

#include "platform/maps/WebMercator.h"

namespace peregra::platform::maps {

// Douglas–Peucker simplification of a line in the plane: keeps the first and last point and
// every point farther than `tolerance` from the line through the points kept around it.
// Returns the indices of the points kept, ascending. Iterative, so long lines cannot overflow
// the stack.
std::vector<std::size_t> simplifyPath(const std::vector<WorldPoint>& points, double tolerance);

}  // namespace peregra::platform::maps
