#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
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
struct PlaceRoute {
    std::string type;
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> address;
    std::optional<std::string> coordinates;
    std::optional<std::string> source;
    std::optional<std::string> tags;
    std::optional<std::string> englishTags;
    std::optional<std::string> description;
    std::optional<std::string> contacts;
    std::optional<double> rating;
    std::optional<std::string> limitations;
    std::optional<std::string> dateTime;
    std::optional<std::vector<std::string>> feedbacks;
    // A picture address, or for a tag the name of an image asset.
    std::optional<std::string> pictureLink;
    std::string trueType;
    std::string trueID;

    using Fields =
        RecordFields<Field<"type", &PlaceRoute::type>, Field<"id", &PlaceRoute::id>,
                     Field<"title", &PlaceRoute::title>, Field<"address", &PlaceRoute::address>,
                     Field<"coordinates", &PlaceRoute::coordinates>, Field<"source", &PlaceRoute::source>,
                     Field<"tags", &PlaceRoute::tags>, Field<"englishTags", &PlaceRoute::englishTags>,
                     Field<"description", &PlaceRoute::description>, Field<"contacts", &PlaceRoute::contacts>,
                     Field<"rating", &PlaceRoute::rating>, Field<"limitations", &PlaceRoute::limitations>,
                     Field<"dateTime", &PlaceRoute::dateTime>, Field<"feedbacks", &PlaceRoute::feedbacks>,
                     Field<"pictureLink", &PlaceRoute::pictureLink>, Field<"trueType", &PlaceRoute::trueType>,
                     Field<"trueID", &PlaceRoute::trueID>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<PlaceRoute>> fromJson(const nlohmann::json& json,
                                                                              std::string_view path = {});

    // Constructions of a stop. Each gives a new record, or nullptr when a source field it needs
    // is absent, so that callers skip the item.
    static std::shared_ptr<PlaceRoute> fromPickedPlace(const platform::maps::PickedPlace& place);
    // Needs `coordinates`; trueID is the id, or the coordinates text when the id is absent.
    static std::shared_ptr<PlaceRoute> fromDBPlace(const DBPlace& place);
    static std::shared_ptr<PlaceRoute> fromRouteResponse(const DBPlaceRouteResponse& place);

    // (latitude, longitude) read from `coordinates` (pieces split at spaces, empty pieces
    // dropped, further pieces ignored); nothing when absent, fewer than two pieces, or a piece
    // that is not wholly a decimal number.
    std::optional<std::pair<double, double>> coordinatePair() const;

    // What the stop really is, read from trueType; nothing for a text that names no kind.
    std::optional<PlaceTypes> placeType() const { return placeTypesFromText(trueType); }

    // Two stops are the same stop when type and trueID agree; no other field counts.
    bool operator==(const PlaceRoute& other) const { return type == other.type && trueID == other.trueID; }
};

}  // namespace peregra
