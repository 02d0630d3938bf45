/*
 * Builds, copies and empties routes, and instantiates their JSON codecs. A change made through
 * copyFrom or clear replaces the whole value by assignment and then calls didChange, which reaches
 * the listener of the object that was changed. The headers of the nested records are included
 * because DBRoute.h only forward declares them.
 */
#include "model/DBRoute.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/JsonCodecDefinitions.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"

namespace peregra {

DBRoute::DBRoute() = default;

// The legs have no parameter and start absent.
DBRoute::DBRoute(std::vector<std::shared_ptr<PlaceRoute>> route_, std::optional<std::int64_t> ratingPriority_,
                 std::optional<std::int64_t> anglePriority_, std::optional<double> rating_,
                 std::optional<std::string> polylinePoints_, std::shared_ptr<CoordinateBounds> coordBounds_)
    : route(std::move(route_)),
      ratingPriority(ratingPriority_),
      anglePriority(anglePriority_),
      rating(rating_),
      polylinePoints(std::move(polylinePoints_)),
      coordBounds(std::move(coordBounds_)) {}

template struct JsonCodec<DBRoute>;
template struct JsonTextCodec<DBRoute>;

std::shared_ptr<DBRoute> DBRoute::copyOf(const DBRoute& route) {
    // The new object has no listener yet, so the didChange inside copyFrom notifies nobody.
    auto copy = std::make_shared<DBRoute>();
    copy->copyFrom(route);
    return copy;
}

// Copying a route onto itself returns early, without a call to the listener.
void DBRoute::copyFrom(const DBRoute& source) {
    // Copying the vector copies the list; its shared pointers keep the stop objects shared.
    if (&source == this) return;
    *this = source;
    // The assignment left changeListener_ as it was, so this tells the listener of the overwritten
    // route, not that of `source`.
    didChange();
}

void DBRoute::clear() {
    *this = DBRoute{};
    // Assigning the empty route does not remove the listener, which is why it can still be told
    // here.
    didChange();
}

// Const because it alters no field; without a listener it does nothing.
void DBRoute::didChange() const {
    if (changeListener_.call) changeListener_.call();
}

std::shared_ptr<DBRoute> DBRoute::fromRouteLogin(const DBRouteLogin& login) {
    auto result = std::make_shared<DBRoute>();
    for (const auto& place : login.places) {
        if (!place) continue;
        auto stop = PlaceRoute::fromDBPlace(*place);
        // Skipped places leave no gap: of three places with the second one skipped, the route gets
        // two stops, the first and the third.
        if (!stop) continue;
        // The server marks places that came from the map provider so.
        if (place->source == "trash") stop->trueType = toText(PlaceTypes::GooglePlace);
        result->route.push_back(std::move(stop));
    }
    // Without a summary the rating stays absent rather than 0.
    if (login.route) result->rating = login.route->rating;
    return result;
}

}  // namespace peregra
