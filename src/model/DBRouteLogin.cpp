/*
 * Instantiates both JSON codecs of DBRouteLogin, with its nested record types complete.
 */
#include "model/DBRouteLogin.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBRouteLogin>;
template struct JsonTextCodec<DBRouteLogin>;

}  // namespace peregra
