/*
 * Wraps a place for a favourites update and instantiates the JSON codecs of the wrapper.
 */
#include "model/DBUpdatePlace.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBUpdatePlace>;
template struct JsonTextCodec<DBUpdatePlace>;

std::shared_ptr<DBUpdatePlace> DBUpdatePlace::forPlace(std::shared_ptr<DBPlace> place) {
    auto update = std::make_shared<DBUpdatePlace>();
    // The id has to be read before the move below empties `place`. A null place leaves both
    // members unset.
    if (place) update->type = place->id;
    update->place = std::move(place);
    return update;
}

}  // namespace peregra
