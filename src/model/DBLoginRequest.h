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

// Log-in credentials. The password is a secret: never shown or written to diagnostics.
struct DBLoginRequest : JsonCodec<DBLoginRequest> {
    std::string userName;
    std::string password;

    using Fields = RecordFields<Field<"userName", &DBLoginRequest::userName>,
                                Field<"password", &DBLoginRequest::password>>;
};

}  // namespace peregra
