#include "model/DBPlaceRouteRequest.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBPlaceRouteRequest::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBPlaceRouteRequest>> DBPlaceRouteRequest::fromJson(const nlohmann::json& json,
                                                                           std::string_view path) {
    return decodeFields<DBPlaceRouteRequest>(json, path);
}

}  // namespace peregra
