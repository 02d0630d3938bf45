#include "model/DBUserLogin.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRouteLogin.h"
#include "model/Json.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBUserLogin::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    setOptional(json, "name", name);
    setOptional(json, "surname", surname);
    setOptional(json, "birthDate", birthDate);
    setOptional(json, "favoriteTags", favoriteTags);
    json["places"] = encodeArray(places);
    json["routes"] = encodeArray(routes);
    json["userName"] = userName;
    setOptional(json, "email", email);
    setOptional(json, "sex", sex);
    return json;
}

Result<std::shared_ptr<DBUserLogin>> DBUserLogin::fromJson(const nlohmann::json& json,
                                                           std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto login = std::make_shared<DBUserLogin>();
    login->name = reader.optionalString("name");
    login->surname = reader.optionalString("surname");
    login->birthDate = reader.optionalString("birthDate");
    login->favoriteTags = reader.optionalStringList("favoriteTags");
    login->places = reader.requiredList<std::shared_ptr<DBPlace>>("places", decodeRecord<DBPlace>);
    login->routes = reader.requiredList<std::shared_ptr<DBRouteLogin>>("routes", decodeRecord<DBRouteLogin>);
    login->userName = reader.requiredString("userName");
    login->email = reader.optionalString("email");
    login->sex = reader.optionalString("sex");
    if (!reader.ok()) return reader.failure();
    return login;
}

}  // namespace peregra
