#pragma once

// The records the tests build by hand: stops of every kind and routes of them. Header-only, for
// the test executables that link the records.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"

namespace peregra::test {

// A stop with its four identity fields and nothing else.
inline std::shared_ptr<PlaceRoute> stop(std::string type, std::string id, std::string trueType,
                                        std::string trueID) {
    auto place = std::make_shared<PlaceRoute>();
    place->type = std::move(type);
    place->id = std::move(id);
    place->trueType = std::move(trueType);
    place->trueID = std::move(trueID);
    return place;
}

// A place as a stop: sent as "unknown" with its coordinates; `trueType` says whose place it is
// (the server's, or one picked on the map). The title is also its true id unless one is given.
inline std::shared_ptr<PlaceRoute> placeStop(const std::string& title,
                                             PlaceTypes trueType = PlaceTypes::PlaceModel,
                                             const std::string& coordinates = "55.75 37.61",
                                             std::optional<std::string> trueID = std::nullopt) {
    auto place = stop("unknown", coordinates, std::string(toText(trueType)), trueID.value_or(title));
    place->title = title;
    place->coordinates = PlaceCoordinates::fromText(coordinates);
    return place;
}

// A tag as a stop: sent as "category" with the tag's id; every tag stop's true id is "None".
inline std::shared_ptr<PlaceRoute> tagStop(const std::string& id,
                                           std::optional<std::string> title = std::nullopt) {
    auto tag = stop("category", id, std::string(toText(PlaceTypes::Tag)), "None");
    tag->title = title;
    return tag;
}

// A route of `stops`, in their order.
inline std::shared_ptr<DBRoute> routeOf(std::vector<std::shared_ptr<PlaceRoute>> stops,
                                        std::optional<double> rating = std::nullopt) {
    auto route = std::make_shared<DBRoute>();
    route->route = std::move(stops);
    route->rating = rating;
    return route;
}

}  // namespace peregra::test
