/*
 * Both directions go through the generic encodeFields and decodeFields, so the JSON keys live only
 * in the Fields list of the header.
 */
#include "model/CodableCoord.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json CodableCoord::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<CodableCoord>> CodableCoord::fromJson(const nlohmann::json& json,
                                                             std::string_view path) {
    return decodeFields<CodableCoord>(json, path);
}

}  // namespace peregra
