#include "model/DBSignUpResponse.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/Json.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBSignUpResponse::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    json["userName"] = userName;
    setOptional(json, "name", name);
    setOptional(json, "surname", surname);
    setOptional(json, "birthDate", birthDate);
    setOptional(json, "tags", tags);
    if (routes) json["routes"] = encodeArray(*routes);
    if (userPlaces) json["userPlaces"] = encodeArray(*userPlaces);
    json["id"] = id;
    json["phoneNumberConfirmed"] = phoneNumberConfirmed;
    json["twoFactorEnabled"] = twoFactorEnabled;
    setOptional(json, "lockoutEnd", lockoutEnd);
    json["lockoutEnabled"] = lockoutEnabled;
    json["accessFailedCount"] = accessFailedCount;
    return json;
}

Result<std::shared_ptr<DBSignUpResponse>> DBSignUpResponse::fromJson(const nlohmann::json& json,
                                                                     std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto response = std::make_shared<DBSignUpResponse>();
    response->userName = reader.requiredString("userName");
    response->name = reader.optionalString("name");
    response->surname = reader.optionalString("surname");
    response->birthDate = reader.optionalDouble("birthDate");
    response->tags = reader.optionalString("tags");
    response->routes = reader.optionalList<std::shared_ptr<DBRoute>>("routes", decodeRecord<DBRoute>);
    response->userPlaces = reader.optionalList<std::shared_ptr<DBPlace>>("userPlaces", decodeRecord<DBPlace>);
    response->id = reader.requiredString("id");
    response->phoneNumberConfirmed = reader.requiredBool("phoneNumberConfirmed");
    response->twoFactorEnabled = reader.requiredBool("twoFactorEnabled");
    response->lockoutEnd = reader.optionalBool("lockoutEnd");
    response->lockoutEnabled = reader.requiredBool("lockoutEnabled");
    response->accessFailedCount = reader.requiredInt64("accessFailedCount");
    if (!reader.ok()) return reader.failure();
    return response;
}

}  // namespace peregra
