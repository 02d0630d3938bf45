/*
 * Converts a rectangle to and from JSON through its Fields list. CodableCoord.h is included
 * because the header only forward declares the corner type, which decoding has to create.
 */
#include "model/CoordinateBounds.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json CoordinateBounds::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<CoordinateBounds>> CoordinateBounds::fromJson(const nlohmann::json& json,
                                                                     std::string_view path) {
    return decodeFields<CoordinateBounds>(json, path);
}

// Parses the text directly with record_parser; no nlohmann::json value is passed through here,
// unlike in fromJson.
Result<std::shared_ptr<CoordinateBounds>> CoordinateBounds::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<CoordinateBounds>>(text);
}

}  // namespace peregra
