#pragma once

#include <optional>
#include <string>

#include "platform/maps/Coordinate.h"

namespace peregra::platform::maps {

// One place chosen in the place picker. The texts the provider may not know are optional; the
// rating is the provider's 32-bit figure, 0 when it has none.
struct PickedPlace {
    std::optional<std::string> name;
    std::optional<std::string> formattedAddress;
    std::optional<std::string> phoneNumber;
    float rating = 0.0F;
    std::string placeID;
    Coordinate coordinate;
};

}  // namespace peregra::platform::maps
