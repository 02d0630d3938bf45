#include "model/DBPlace.h"

#include <nlohmann/json.hpp>

#include "model/JsonCodecDefinitions.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"

namespace peregra {

template struct JsonCodec<DBPlace>;

std::shared_ptr<DBPlace> DBPlace::fromPlaceRoute(const PlaceRoute& stop) {
    auto place = std::make_shared<DBPlace>();
    // The stop's own id is the kind's key (a text, not the place's optional id): it is not copied.
    static_cast<PlaceFields&>(*place) = stop;
    place->id = stop.trueID;
    place->coordinates = stop.coordinates;
    // A picked place has always been sent with its rating, 0 standing for none.
    if (!place->rating && stop.placeType() == PlaceTypes::GooglePlace) place->rating = 0.0;
    return place;
}

}  // namespace peregra
