/*
 * Finds a stop's kind by comparing with toText's own output, so reading and writing share one
 * spelling.
 */
#include "model/PlaceTypes.h"

namespace peregra {

std::optional<PlaceTypes> placeTypesFromText(std::string_view text) {
    for (PlaceTypes type : {PlaceTypes::PlaceModel, PlaceTypes::GooglePlace, PlaceTypes::Tag}) {
        if (toText(type) == text) return type;
    }
    return std::nullopt;
}

}  // namespace peregra
