#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/maps/Coordinate.h"

namespace peregra::platform::maps {

// The encoded polyline format of map services: each coordinate is latitude then longitude in
// units of 1e-5 degree, each after the first written as the difference from the one before.
// A value is zig-zag signed (shifted left by one, inverted when negative), cut into 5-bit
// chunks from the lowest, each chunk but the last carrying the continuation bit 0x20, and every
// chunk written as the character 63 + chunk.
class EncodedPath {
public:
    // The coordinates `text` encodes. A failure, with where the text went wrong, for an empty
    // text, a character outside '?' (63) to '~' (126), a value cut off at the end, a value too
    // long for 32 bits, or a latitude without its longitude.
    static foundation::Result<std::vector<Coordinate>> decode(std::string_view text);

    // The text that decodes to `path` rounded to five decimals (halves away from zero); empty
    // for an empty path.
    static std::string encode(const std::vector<Coordinate>& path);
};

}  // namespace peregra::platform::maps
