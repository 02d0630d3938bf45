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

// The sign-up form. The password is a secret: never shown or written to diagnostics.
struct DBSignUpRequest : JsonCodec<DBSignUpRequest> {
    std::string userName;
    std::string password;
    std::string email;
    std::string name;
    std::string surname;

    using Fields =
        RecordFields<Field<"userName", &DBSignUpRequest::userName>,
                     Field<"password", &DBSignUpRequest::password>, Field<"email", &DBSignUpRequest::email>,
                     Field<"name", &DBSignUpRequest::name>, Field<"surname", &DBSignUpRequest::surname>>;
};

}  // namespace peregra
