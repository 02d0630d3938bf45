/*
 * Instantiates the profile answer's JSON codec where the place and route records it nests are
 * complete.
 */
#include "model/DBUserLogin.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBUserLogin>;
template struct JsonTextCodec<DBUserLogin>;

}  // namespace peregra
