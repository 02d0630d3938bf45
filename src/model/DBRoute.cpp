#include "model/DBRoute.h"

#include <nlohmann/json.hpp>

#include "model/CoordinateBounds.h"
#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

DBRoute::DBRoute() = default;

DBRoute::DBRoute(std::vector<std::shared_ptr<PlaceRoute>> route_, std::optional<std::int64_t> ratingPriority_,
                 std::optional<std::int64_t> anglePriority_, std::optional<double> rating_,
                 std::optional<std::string> polylinePoints_, std::shared_ptr<CoordinateBounds> coordBounds_)
    : route(std::move(route_)),
      ratingPriority(ratingPriority_),
      anglePriority(anglePriority_),
      rating(rating_),
      polylinePoints(std::move(polylinePoints_)),
      coordBounds(std::move(coordBounds_)) {}

nlohmann::json DBRoute::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    json["route"] = encodeArray(route);
    setOptional(json, "ratingPriority", ratingPriority);
    setOptional(json, "anglePriority", anglePriority);
    setOptional(json, "rating", rating);
    setOptional(json, "polylinePoints", polylinePoints);
    if (coordBounds) json["coordBounds"] = coordBounds->toJson();
    return json;
}

Result<std::shared_ptr<DBRoute>> DBRoute::fromJson(const nlohmann::json& json, std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto route = std::make_shared<DBRoute>();
    route->route = reader.requiredList<std::shared_ptr<PlaceRoute>>("route", decodeRecord<PlaceRoute>);
    route->ratingPriority = reader.optionalInt64("ratingPriority");
    route->anglePriority = reader.optionalInt64("anglePriority");
    route->rating = reader.optionalDouble("rating");
    route->polylinePoints = reader.optionalString("polylinePoints");
    route->coordBounds =
        reader.optionalValue<std::shared_ptr<CoordinateBounds>>("coordBounds", decodeRecord<CoordinateBounds>)
            .value_or(nullptr);
    if (!reader.ok()) return reader.failure();
    return route;
}

std::shared_ptr<DBRoute> DBRoute::copyOf(const DBRoute& route) {
    auto copy = std::make_shared<DBRoute>();
    copy->copyFrom(route);
    return copy;
}

void DBRoute::copyFrom(const DBRoute& source) {
    if (&source == this) return;
    // Copying the vector copies the list; its shared pointers keep the stop objects shared.
    route = source.route;
    ratingPriority = source.ratingPriority;
    anglePriority = source.anglePriority;
    rating = source.rating;
    polylinePoints = source.polylinePoints;
    coordBounds = source.coordBounds;
}

void DBRoute::clear() {
    route.clear();
    ratingPriority.reset();
    anglePriority.reset();
    rating.reset();
    polylinePoints.reset();
    coordBounds.reset();
}

std::shared_ptr<DBRoute> DBRoute::fromRouteLogin(const DBRouteLogin& login) {
    auto result = std::make_shared<DBRoute>();
    for (const auto& place : login.places) {
        if (!place) continue;
        auto stop = PlaceRoute::fromDBPlace(*place);
        if (!stop) continue;
        // The server marks places that came from the map provider so.
        if (place->source == "trash") stop->trueType = toText(PlaceTypes::GooglePlace);
        result->route.push_back(std::move(stop));
    }
    if (login.route) result->rating = login.route->rating;
    return result;
}

}  // namespace peregra
