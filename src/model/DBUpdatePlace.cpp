#include "model/DBUpdatePlace.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/Json.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBUpdatePlace::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    setOptional(json, "type", type);
    json["place"] = encodeRequired(place);
    return json;
}

Result<std::shared_ptr<DBUpdatePlace>> DBUpdatePlace::fromJson(const nlohmann::json& json,
                                                               std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto update = std::make_shared<DBUpdatePlace>();
    update->type = reader.optionalString("type");
    update->place = reader.requiredValue<std::shared_ptr<DBPlace>>("place", decodeRecord<DBPlace>);
    if (!reader.ok()) return reader.failure();
    return update;
}

std::shared_ptr<DBUpdatePlace> DBUpdatePlace::forPlace(std::shared_ptr<DBPlace> place) {
    auto update = std::make_shared<DBUpdatePlace>();
    if (place) update->type = place->id;
    update->place = std::move(place);
    return update;
}

}  // namespace peregra
