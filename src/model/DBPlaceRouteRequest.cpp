/*
 * Instantiates the JSON codec of DBPlaceRouteRequest in this one source file.
 */
#include "model/DBPlaceRouteRequest.h"

#include <nlohmann/json.hpp>

#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBPlaceRouteRequest>;

}  // namespace peregra
