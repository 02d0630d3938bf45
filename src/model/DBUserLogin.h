/*
 * Describes the profile answer as a record whose field list drives its decoding, its encoding and
 * the copying of like-named fields into DBUser. Optional members may be missing from the JSON; for
 * the others a missing or null key fails the decode.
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
struct DBRouteLogin;

// The user as the profile endpoint returns it.
struct DBUserLogin : JsonTextCodec<DBUserLogin> {
    std::optional<std::string> name;
    std::optional<std::string> surname;
    std::optional<std::string> birthDate;
    std::optional<std::vector<std::string>> favoriteTags;
    // The element types here and in routes differ from DBUser's, so copyFieldsNamedAlike passes
    // both lists over and fromUserLogin converts them.
    std::vector<std::shared_ptr<DBPlace>> places;
    std::vector<std::shared_ptr<DBRouteLogin>> routes;
    std::string userName;
    std::optional<std::string> email;
    std::optional<std::string> sex;

    using Fields =
        RecordFields<Field<"name", &DBUserLogin::name>, Field<"surname", &DBUserLogin::surname>,
                     Field<"birthDate", &DBUserLogin::birthDate>,
                     Field<"favoriteTags", &DBUserLogin::favoriteTags>, Field<"places", &DBUserLogin::places>,
                     Field<"routes", &DBUserLogin::routes>, Field<"userName", &DBUserLogin::userName>,
                     Field<"email", &DBUserLogin::email>, Field<"sex", &DBUserLogin::sex>>;
};

}  // namespace peregra
