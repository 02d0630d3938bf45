#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LatLng.h"

namespace peregra::geo {

// The encoded polyline format: each coordinate rounded to 1e-5 degrees, written as the
// difference from the previous point (latitude, then longitude), zig-zag signed, in 5-bit chunks
// from the lowest, each chunk but the last or-ed with 0x20, plus 63.
std::string encodePolyline(const std::vector<LatLng>& points);

// The reverse; nothing when the text is cut short or holds a character outside '?'..'~'.
std::optional<std::vector<LatLng>> decodePolyline(std::string_view text);

}  // namespace peregra::geo
