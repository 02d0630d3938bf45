/*
 * Instantiates the JSON codec of DBPlaceRouteResponse in this one source file.
 */
#include "model/DBPlaceRouteResponse.h"

#include <nlohmann/json.hpp>

#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBPlaceRouteResponse>;

}  // namespace peregra
