#include "model/PlaceTypes.h"

namespace peregra {

std::string_view toText(PlaceTypes type) {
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

std::optional<PlaceTypes> placeTypesFromText(std::string_view text) {
    for (PlaceTypes type : {PlaceTypes::PlaceModel, PlaceTypes::GooglePlace, PlaceTypes::Tag}) {
        if (toText(type) == text) return type;
    }
    return std::nullopt;
}

}  // namespace peregra
