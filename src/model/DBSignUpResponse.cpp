/*
 * Instantiates both JSON codecs of DBSignUpResponse, with the headers of records nested as deep as
 * the corners of a route's bounds.
 */
#include "model/DBSignUpResponse.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/JsonCodecDefinitions.h"
#include "model/PlaceRoute.h"

namespace peregra {

template struct JsonCodec<DBSignUpResponse>;
template struct JsonTextCodec<DBSignUpResponse>;

}  // namespace peregra
