/*
 * Turns a route into the favourites update sent to the server, and instantiates the JSON codecs of
 * that update.
 */
#include "model/DBRouteUpdate.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBUpdatePlace.h"
#include "model/JsonCodecDefinitions.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"

namespace peregra {

template struct JsonCodec<DBRouteUpdate>;
template struct JsonTextCodec<DBRouteUpdate>;

std::shared_ptr<DBRouteUpdate> DBRouteUpdate::fromRoute(const DBRoute& route) {
    auto update = std::make_shared<DBRouteUpdate>();
    update->route = DBRouteInfo::fromRoute(route);
    for (const auto& stop : route.route) {
        // Null entries are passed over, and the other stops keep their order.
        if (!stop) continue;
        auto place = DBPlace::fromPlaceRoute(*stop);
        auto entry = DBUpdatePlace::forPlace(place);
        // A place from the place picker has no identifier the server knows.
        if (stop->placeType() == PlaceTypes::GooglePlace) {
            // `entry` shares this place, so clearing its id here also clears it in the update. The
            // type is a separate copy of the id made by forPlace, hence the second reset.
            place->id.reset();
            entry->type.reset();
        }
        update->places.push_back(std::move(entry));
    }
    return update;
}

}  // namespace peregra
