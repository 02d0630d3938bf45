#include "model/DBUpdatePlace.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBUpdatePlace::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBUpdatePlace>> DBUpdatePlace::fromJson(const nlohmann::json& json,
                                                               std::string_view path) {
    return decodeFields<DBUpdatePlace>(json, path);
}

Result<std::shared_ptr<DBUpdatePlace>> DBUpdatePlace::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<DBUpdatePlace>>(text);
}

std::shared_ptr<DBUpdatePlace> DBUpdatePlace::forPlace(std::shared_ptr<DBPlace> place) {
    auto update = std::make_shared<DBUpdatePlace>();
    if (place) update->type = place->id;
    update->place = std::move(place);
    return update;
}

}  // namespace peregra
