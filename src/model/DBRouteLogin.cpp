#include "model/DBRouteLogin.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBRouteLogin::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBRouteLogin>> DBRouteLogin::fromJson(const nlohmann::json& json,
                                                             std::string_view path) {
    return decodeFields<DBRouteLogin>(json, path);
}

Result<std::shared_ptr<DBRouteLogin>> DBRouteLogin::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<DBRouteLogin>>(text);
}

}  // namespace peregra
