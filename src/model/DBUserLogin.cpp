#include "model/DBUserLogin.h"

#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBUserLogin::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBUserLogin>> DBUserLogin::fromJson(const nlohmann::json& json,
                                                           std::string_view path) {
    return decodeFields<DBUserLogin>(json, path);
}

Result<std::shared_ptr<DBUserLogin>> DBUserLogin::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<DBUserLogin>>(text);
}

}  // namespace peregra
