#pragma once

#include <optional>
#include <string_view>

namespace peregra {

// A change of the favourite places; the text form is the last path segment of its endpoint.
enum class PlaceUpdate { addplace, removeplace };

// "addplace", "removeplace".
std::string_view toText(PlaceUpdate update);
std::optional<PlaceUpdate> placeUpdateFromText(std::string_view text);

}  // namespace peregra
