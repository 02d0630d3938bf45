#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
#include "model/JsonCodec.h"
#include "platform/foundation/Result.h"

namespace peregra {

// The answer of the log-in call. The keys keep the server's style.
struct DBLoginResponse : JsonCodec<DBLoginResponse> {
    std::string id;
    std::string auth_token;  // a secret, never shown or written to diagnostics
    std::int64_t expires_in = 0;

    using Fields =
        RecordFields<Field<"id", &DBLoginResponse::id>, Field<"auth_token", &DBLoginResponse::auth_token>,
                     Field<"expires_in", &DBLoginResponse::expires_in>>;

    DBLoginResponse() = default;
    DBLoginResponse(std::string id, std::string auth_token, std::int64_t expires_in);
};

}  // namespace peregra
