#include "model/DBRouteInfo.h"

#include <nlohmann/json.hpp>

#include "model/DBRoute.h"
#include "model/Json.h"
#include "model/TimestampFormatter.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBRouteInfo::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    setOptional(json, "id", id);
    setOptional(json, "rating", rating);
    setOptional(json, "access", access);
    setOptional(json, "dateTime", dateTime);
    json["description"] = description;
    setOptional(json, "tags", tags);
    setOptional(json, "userId", userId);
    json["numberOfPlaces"] = numberOfPlaces;
    json["feedbacks"] = feedbacks;
    return json;
}

Result<std::shared_ptr<DBRouteInfo>> DBRouteInfo::fromJson(const nlohmann::json& json,
                                                           std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto info = std::make_shared<DBRouteInfo>();
    info->id = reader.optionalString("id");
    info->rating = reader.optionalDouble("rating");
    info->access = reader.optionalBool("access");
    info->dateTime = reader.optionalString("dateTime");
    info->description = reader.requiredString("description");
    info->tags = reader.optionalString("tags");
    info->userId = reader.optionalString("userId");
    info->numberOfPlaces = reader.requiredInt64("numberOfPlaces");
    info->feedbacks = reader.requiredStringList("feedbacks");
    if (!reader.ok()) return reader.failure();
    return info;
}

std::shared_ptr<DBRouteInfo> DBRouteInfo::fromRoute(const DBRoute& route) {
    return fromRoute(route, std::chrono::system_clock::now());
}

std::shared_ptr<DBRouteInfo> DBRouteInfo::fromRoute(const DBRoute& route,
                                                    std::chrono::system_clock::time_point now) {
    auto info = std::make_shared<DBRouteInfo>();
    info->rating = route.rating;
    info->dateTime = timestampFormatter().string(now);
    info->description = "";
    info->numberOfPlaces = static_cast<std::int64_t>(route.route.size());
    return info;
}

}  // namespace peregra
