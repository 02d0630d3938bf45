#include "model/CoordinateBounds.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/Json.h"
#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json CoordinateBounds::toJson() const {
    return nlohmann::json{{"northeast", encodeRequired(northeast)}, {"southwest", encodeRequired(southwest)}};
}

Result<std::shared_ptr<CoordinateBounds>> CoordinateBounds::fromJson(const nlohmann::json& json,
                                                                     std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto bounds = std::make_shared<CoordinateBounds>();
    bounds->northeast =
        reader.requiredValue<std::shared_ptr<CodableCoord>>("northeast", decodeRecord<CodableCoord>);
    bounds->southwest =
        reader.requiredValue<std::shared_ptr<CodableCoord>>("southwest", decodeRecord<CodableCoord>);
    if (!reader.ok()) return reader.failure();
    return bounds;
}

}  // namespace peregra
