/*
 * Instantiates the JSON codec of DBLoginRequest in this one source file.
 */
#include "model/DBLoginRequest.h"

#include <nlohmann/json.hpp>

#include "model/JsonCodecDefinitions.h"

namespace peregra {

template struct JsonCodec<DBLoginRequest>;

}  // namespace peregra
