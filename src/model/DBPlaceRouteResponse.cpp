#include "model/DBPlaceRouteResponse.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBPlaceRouteResponse::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBPlaceRouteResponse>> DBPlaceRouteResponse::fromJson(const nlohmann::json& json,
                                                                             std::string_view path) {
    return decodeFields<DBPlaceRouteResponse>(json, path);
}

}  // namespace peregra
