#pragma once

#include <optional>
#include <string_view>

namespace peregra {

// What a stop really is; the text forms are the values of PlaceRoute::trueType.
enum class PlaceTypes { PlaceModel, GooglePlace, Tag };

// "PlaceModel", "GooglePlace", "Tag".
constexpr std::string_view toText(PlaceTypes type) {
    switch (type) {
        case PlaceTypes::PlaceModel:
            return "PlaceModel";
        case PlaceTypes::GooglePlace:
            return "GooglePlace";
        case PlaceTypes::Tag:
            return "Tag";
    }
    return "PlaceModel";
}

std::optional<PlaceTypes> placeTypesFromText(std::string_view text);

// The kinds of stop the route server receives as PlaceRoute::type: a place, or a tag category
// that it resolves to a place.
inline constexpr std::string_view kPlaceStopKind = "unknown";
inline constexpr std::string_view kTagStopKind = "category";
// The trueID of every tag stop.
inline constexpr std::string_view kTagStopID = "None";

}  // namespace peregra
