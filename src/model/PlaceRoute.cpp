#include "model/PlaceRoute.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/Json.h"
#include "model/PlaceTypes.h"
#include "platform/maps/PickedPlace.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json PlaceRoute::toJson() const {
    nlohmann::json json = encodeFields(*this);
    // A picked place has always been sent with its rating, 0 standing for none.
    if (!rating && placeType() == PlaceTypes::GooglePlace) json["rating"] = 0.0;
    return json;
}

Result<std::shared_ptr<PlaceRoute>> PlaceRoute::fromJson(const nlohmann::json& json, std::string_view path) {
    return decodeFields<PlaceRoute>(json, path);
}

void PlaceRoute::settleDecoded() {
    if (rating == 0.0 && placeType() == PlaceTypes::GooglePlace) rating.reset();
}

std::shared_ptr<PlaceRoute> PlaceRoute::fromPickedPlace(const platform::maps::PickedPlace& place) {
    auto stop = std::make_shared<PlaceRoute>();
    stop->coordinates = PlaceCoordinates(place.coordinate);
    stop->type = kPlaceStopKind;
    stop->id = stop->coordinates->text();
    stop->title = place.name;
    stop->address = place.formattedAddress;
    stop->contacts = place.phoneNumber;
    // The provider reports 0 when it has no rating.
    if (place.rating != 0.0F) stop->rating = static_cast<double>(place.rating);
    stop->trueType = toText(PlaceTypes::GooglePlace);
    stop->trueID = place.placeID;
    return stop;
}

namespace {

// A server place becomes a place stop the same way whether it came as a `DBPlace` or in a route
// or search answer: the fields every shape carries are copied, the stop's identities set; the
// server's key for the stop is the position's text as the server wrote it.
std::shared_ptr<PlaceRoute> serverPlaceStop(const PlaceFields& place, const std::optional<std::string>& id,
                                            const PlaceCoordinates& coordinates) {
    auto stop = std::make_shared<PlaceRoute>();
    static_cast<PlaceFields&>(*stop) = place;
    stop->type = kPlaceStopKind;
    stop->id = coordinates.text();
    stop->coordinates = coordinates;
    stop->trueType = toText(PlaceTypes::PlaceModel);
    stop->trueID = id.value_or(coordinates.text());
    return stop;
}

}  // namespace

std::shared_ptr<PlaceRoute> PlaceRoute::fromDBPlace(const DBPlace& place) {
    // Without a position the server cannot place the stop: the item is skipped.
    if (!place.coordinates) return nullptr;
    return serverPlaceStop(place, place.id, *place.coordinates);
}

std::shared_ptr<PlaceRoute> PlaceRoute::fromRouteResponse(const DBPlaceRouteResponse& place) {
    return serverPlaceStop(place, place.id, place.coordinates);
}

}  // namespace peregra
