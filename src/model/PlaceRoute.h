#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
#include "model/PlaceCoordinates.h"
#include "model/PlaceFields.h"
#include "model/PlaceTypes.h"
#include "platform/foundation/Result.h"

namespace peregra::platform::maps {
struct PickedPlace;
}

namespace peregra {

struct DBPlace;
struct DBPlaceRouteResponse;

// One stop of a route. `type` and `id` are what the route server receives ("unknown" with the
// coordinates text for a place, "category" with the tag's id for a tag); `trueType` and
// `trueID` say what the stop is ("PlaceModel", "GooglePlace", "Tag") and which object it
// stands for.
struct PlaceRoute : PlaceFields {
    std::string type;
    std::string id;
    std::optional<PlaceCoordinates> coordinates;
    std::string trueType;
    std::string trueID;

    using Fields = JoinedFields<
        RecordFields<Field<"type", &PlaceRoute::type>, Field<"id", &PlaceRoute::id>>, PlaceFields::Leading,
        RecordFields<Field<"coordinates", &PlaceRoute::coordinates>>, PlaceFields::Trailing,
        RecordFields<Field<"trueType", &PlaceRoute::trueType>, Field<"trueID", &PlaceRoute::trueID>>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<PlaceRoute>> fromJson(const nlohmann::json& json,
                                                                              std::string_view path = {});

    // Constructions of a stop. Each gives a new record, or nullptr when a source field it needs
    // is absent, so that callers skip the item.
    static std::shared_ptr<PlaceRoute> fromPickedPlace(const platform::maps::PickedPlace& place);
    // Needs `coordinates`; trueID is the id, or the coordinates text when the id is absent.
    static std::shared_ptr<PlaceRoute> fromDBPlace(const DBPlace& place);
    static std::shared_ptr<PlaceRoute> fromRouteResponse(const DBPlaceRouteResponse& place);

    // The stop's position; nothing when it has none.
    std::optional<platform::maps::Coordinate> coordinatePair() const {
        return coordinates ? std::optional(coordinates->coordinate()) : std::nullopt;
    }

    // A place picked on the map writes "no rating" as 0; the stop holds none.
    void settleDecoded();

    // What the stop really is, read from trueType; nothing for a text that names no kind.
    std::optional<PlaceTypes> placeType() const { return placeTypesFromText(trueType); }

    // Two stops are the same stop when type and trueID agree; no other field counts.
    bool operator==(const PlaceRoute& other) const { return type == other.type && trueID == other.trueID; }
};

}  // namespace peregra
