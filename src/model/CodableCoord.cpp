#include "model/CodableCoord.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json CodableCoord::toJson() const {
    return nlohmann::json{{"latitude", latitude}, {"longitude", longitude}};
}

Result<std::shared_ptr<CodableCoord>> CodableCoord::fromJson(const nlohmann::json& json,
                                                             std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto coord = std::make_shared<CodableCoord>();
    coord->latitude = reader.requiredDouble("latitude");
    coord->longitude = reader.requiredDouble("longitude");
    if (!reader.ok()) return reader.failure();
    return coord;
}

}  // namespace peregra
