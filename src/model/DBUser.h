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

struct PlaceRoute;
struct DBRoute;
struct DBUserLogin;

// The signed-in user, one instance shared by every screen that shows or changes it.
struct DBUser : JsonTextCodec<DBUser> {
    std::optional<std::string> name;
    std::optional<std::string> surname;
    // The server's "yyyy-MM-dd'T'HH:mm:ss" form or the profile editor's display form.
    std::optional<std::string> birthDate;
    std::optional<std::vector<std::string>> favoriteTags;
    std::vector<std::shared_ptr<PlaceRoute>> places;
    std::vector<std::shared_ptr<DBRoute>> routes;
    std::string userName;
    std::optional<std::string> email;
    // The bearer token of the current log-in: a secret, never shown or written to diagnostics.
    std::optional<std::string> token;
    std::optional<std::string> sex;

    using Fields =
        RecordFields<Field<"name", &DBUser::name>, Field<"surname", &DBUser::surname>,
                     Field<"birthDate", &DBUser::birthDate>, Field<"favoriteTags", &DBUser::favoriteTags>,
                     Field<"places", &DBUser::places>, Field<"routes", &DBUser::routes>,
                     Field<"userName", &DBUser::userName>, Field<"email", &DBUser::email>,
                     Field<"token", &DBUser::token>, Field<"sex", &DBUser::sex>>;

    // Texts copied; places by PlaceRoute::fromDBPlace and routes by DBRoute::fromRouteLogin, in
    // order (a place without coordinates is skipped); token empty.
    static std::shared_ptr<DBUser> fromUserLogin(const DBUserLogin& login);
};

}  // namespace peregra
