/*
 * Instantiates the JSON codec of DBSignUpRequest in this one source file.
 */
#include "model/DBSignUpRequest.h"

#include <nlohmann/json.hpp>

#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBSignUpRequest>;

}  // namespace peregra
