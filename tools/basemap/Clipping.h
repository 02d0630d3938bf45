#pragma once

#include <vector>

#include "platform/maps/BaseMapFile.h"

namespace peregra::basemap {

using platform::maps::WorldPoint;
using platform::maps::WorldRect;

// The parts of a line that lie in `rect`, each a line of its own. Points inside stay as they
// are; a part starts and ends where the line crosses the rectangle's edge.
std::vector<std::vector<WorldPoint>> clipLine(const std::vector<WorldPoint>& line, const WorldRect& rect);

// The part of a ring that lies in `rect`, as one closed ring (first point repeated at the end):
// inside the rectangle it covers the same points as the ring, filled even-odd together with
// the other rings of its area clipped the same way. Pieces of the result may run along the
// rectangle's edge. Empty when nothing of the ring's inside lies in the rectangle.
std::vector<WorldPoint> clipRing(const std::vector<WorldPoint>& ring, const WorldRect& rect);

}  // namespace peregra::basemap
