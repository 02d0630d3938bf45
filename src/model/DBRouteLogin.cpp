#include "model/DBRouteLogin.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/Json.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBRouteLogin::toJson() const {
    return nlohmann::json{{"route", encodeRequired(route)}, {"places", encodeArray(places)}};
}

Result<std::shared_ptr<DBRouteLogin>> DBRouteLogin::fromJson(const nlohmann::json& json,
                                                             std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto login = std::make_shared<DBRouteLogin>();
    login->route = reader.requiredValue<std::shared_ptr<DBRouteInfo>>("route", decodeRecord<DBRouteInfo>);
    login->places = reader.requiredList<std::shared_ptr<DBPlace>>("places", decodeRecord<DBPlace>);
    if (!reader.ok()) return reader.failure();
    return login;
}

}  // namespace peregra
