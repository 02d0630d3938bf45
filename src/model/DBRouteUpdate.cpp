#include "model/DBRouteUpdate.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBUpdatePlace.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBRouteUpdate::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBRouteUpdate>> DBRouteUpdate::fromJson(const nlohmann::json& json,
                                                               std::string_view path) {
    return decodeFields<DBRouteUpdate>(json, path);
}

Result<std::shared_ptr<DBRouteUpdate>> DBRouteUpdate::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<DBRouteUpdate>>(text);
}

std::shared_ptr<DBRouteUpdate> DBRouteUpdate::fromRoute(const DBRoute& route) {
    auto update = std::make_shared<DBRouteUpdate>();
    update->route = DBRouteInfo::fromRoute(route);
    for (const auto& stop : route.route) {
        if (!stop) continue;
        auto place = DBPlace::fromPlaceRoute(*stop);
        auto entry = DBUpdatePlace::forPlace(place);
        // A place from the place picker has no identifier the server knows.
        if (stop->placeType() == PlaceTypes::GooglePlace) {
            place->id.reset();
            entry->type.reset();
        }
        update->places.push_back(std::move(entry));
    }
    return update;
}

}  // namespace peregra
