#include "model/DBUser.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/DBRouteLogin.h"
#include "model/DBUserLogin.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBUser::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    setOptional(json, "name", name);
    setOptional(json, "surname", surname);
    setOptional(json, "birthDate", birthDate);
    setOptional(json, "favoriteTags", favoriteTags);
    json["places"] = encodeArray(places);
    json["routes"] = encodeArray(routes);
    json["userName"] = userName;
    setOptional(json, "email", email);
    setOptional(json, "token", token);
    setOptional(json, "sex", sex);
    return json;
}

Result<std::shared_ptr<DBUser>> DBUser::fromJson(const nlohmann::json& json, std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto user = std::make_shared<DBUser>();
    user->name = reader.optionalString("name");
    user->surname = reader.optionalString("surname");
    user->birthDate = reader.optionalString("birthDate");
    user->favoriteTags = reader.optionalStringList("favoriteTags");
    user->places = reader.requiredList<std::shared_ptr<PlaceRoute>>("places", decodeRecord<PlaceRoute>);
    user->routes = reader.requiredList<std::shared_ptr<DBRoute>>("routes", decodeRecord<DBRoute>);
    user->userName = reader.requiredString("userName");
    user->email = reader.optionalString("email");
    user->token = reader.optionalString("token");
    user->sex = reader.optionalString("sex");
    if (!reader.ok()) return reader.failure();
    return user;
}

std::shared_ptr<DBUser> DBUser::fromUserLogin(const DBUserLogin& login) {
    auto user = std::make_shared<DBUser>();
    user->name = login.name;
    user->surname = login.surname;
    user->birthDate = login.birthDate;
    user->favoriteTags = login.favoriteTags;
    user->userName = login.userName;
    user->email = login.email;
    user->sex = login.sex;
    for (const auto& place : login.places) {
        if (!place) continue;
        if (auto stop = PlaceRoute::fromDBPlace(*place)) user->places.push_back(std::move(stop));
    }
    for (const auto& route : login.routes) {
        if (route) user->routes.push_back(DBRoute::fromRouteLogin(*route));
    }
    return user;
}

}  // namespace peregra
