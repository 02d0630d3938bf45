/*
 * Instantiates the JSON codec of DBLoginResponse and defines the constructor that fills its three
 * fields.
 */
#include "model/DBLoginResponse.h"

#include <nlohmann/json.hpp>

#include "model/JsonCodecDefinitions.h"

namespace peregra {

// The strings are taken by value and moved, so a caller passing temporaries pays for no copy.
DBLoginResponse::DBLoginResponse(std::string id_, std::string auth_token_, std::int64_t expires_in_)
    : id(std::move(id_)), auth_token(std::move(auth_token_)), expires_in(expires_in_) {}

template struct JsonCodec<DBLoginResponse>;

}  // namespace peregra
