#pragma once

#include <optional>
#include <string_view>

namespace peregra {

// What a stop really is; the text forms are the values of PlaceRoute::trueType.
enum class PlaceTypes { PlaceModel, GooglePlace, Tag };

// "PlaceModel", "GooglePlace", "Tag".
std::string_view toText(PlaceTypes type);
std::optional<PlaceTypes> placeTypesFromText(std::string_view text);

}  // namespace peregra
