/*
 * Converts a place update to its text and back; the reader compares against toText, so a text must
 * match exactly, case included, or nothing is returned.
 */
#include "model/PlaceUpdate.h"

namespace peregra {

std::string_view toText(PlaceUpdate update) {
    switch (update) {
        case PlaceUpdate::addplace:
            return "addplace";
        case PlaceUpdate::removeplace:
            return "removeplace";
    }
    return "addplace";
}

std::optional<PlaceUpdate> placeUpdateFromText(std::string_view text) {
    for (PlaceUpdate update : {PlaceUpdate::addplace, PlaceUpdate::removeplace}) {
        if (toText(update) == text) return update;
    }
    return std::nullopt;
}

}  // namespace peregra
