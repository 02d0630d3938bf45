/*
 * Record of a newly created account, with its JSON keys given by the Fields list. Members that can
 * be absent are optional, and the rest start from a default that decoding replaces. Routes and
 * places are held through shared pointers, so their types need only a forward declaration here.
 */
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

struct DBPlace;
struct DBRoute;

// The created account as the server returns it; only the success of decoding matters.
struct DBSignUpResponse : JsonTextCodec<DBSignUpResponse> {
    std::string userName;
    std::optional<std::string> name;
    std::optional<std::string> surname;
    // Seconds since 2001-01-01T00:00:00Z, as the JSON number the server sends.
    std::optional<double> birthDate;
    std::optional<std::string> tags;
    // Absent and empty are different states: no list at all, or a list with no routes. Test for
    // presence before going through it.
    std::optional<std::vector<std::shared_ptr<DBRoute>>> routes;
    // Can be absent, as the routes can.
    std::optional<std::vector<std::shared_ptr<DBPlace>>> userPlaces;
    // Plain text here, whereas the id of a DBPlace or DBRouteInfo is optional.
    std::string id;
    bool phoneNumberConfirmed = false;
    bool twoFactorEnabled = false;
    // Has three states: absent, false and true. Used as a condition, the optional tells whether a
    // value is present, not whether that value is true.
    std::optional<bool> lockoutEnd;
    bool lockoutEnabled = false;
    // The default 0 cannot be told apart from a decoded count of 0.
    std::int64_t accessFailedCount = 0;

    using Fields =
        RecordFields<Field<"userName", &DBSignUpResponse::userName>, Field<"name", &DBSignUpResponse::name>,
                     Field<"surname", &DBSignUpResponse::surname>,
                     Field<"birthDate", &DBSignUpResponse::birthDate>, Field<"tags", &DBSignUpResponse::tags>,
                     Field<"routes", &DBSignUpResponse::routes>,
                     Field<"userPlaces", &DBSignUpResponse::userPlaces>, Field<"id", &DBSignUpResponse::id>,
                     Field<"phoneNumberConfirmed", &DBSignUpResponse::phoneNumberConfirmed>,
                     Field<"twoFactorEnabled", &DBSignUpResponse::twoFactorEnabled>,
                     Field<"lockoutEnd", &DBSignUpResponse::lockoutEnd>,
                     Field<"lockoutEnabled", &DBSignUpResponse::lockoutEnabled>,
                     Field<"accessFailedCount", &DBSignUpResponse::accessFailedCount>>;
};

}  // namespace peregra
