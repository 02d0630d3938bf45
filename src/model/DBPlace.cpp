#include "model/DBPlace.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "model/PlaceRoute.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBPlace::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBPlace>> DBPlace::fromJson(const nlohmann::json& json, std::string_view path) {
    return decodeFields<DBPlace>(json, path);
}

std::shared_ptr<DBPlace> DBPlace::fromPlaceRoute(const PlaceRoute& stop) {
    auto place = std::make_shared<DBPlace>();
    // The stop's own id is the kind's key (a text, not the place's optional id): it is not copied.
    copyFieldsNamedAlike(stop, *place);
    place->id = stop.trueID;
    return place;
}

}  // namespace peregra
