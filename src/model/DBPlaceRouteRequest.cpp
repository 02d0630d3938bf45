#include "model/DBPlaceRouteRequest.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBPlaceRouteRequest::toJson() const {
    return nlohmann::json{{"type", type}, {"id", id}, {"position", position}};
}

Result<std::shared_ptr<DBPlaceRouteRequest>> DBPlaceRouteRequest::fromJson(const nlohmann::json& json,
                                                                           std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto request = std::make_shared<DBPlaceRouteRequest>();
    request->type = reader.requiredString("type");
    request->id = reader.requiredString("id");
    request->position = reader.requiredInt64("position");
    if (!reader.ok()) return reader.failure();
    return request;
}

}  // namespace peregra
