#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
#include "platform/foundation/Result.h"

namespace peregra {

// One stop in a route request; `position` counts from 1.
struct DBPlaceRouteRequest {
    std::string type;
    std::string id;
    std::int64_t position = 0;

    using Fields =
        RecordFields<Field<"type", &DBPlaceRouteRequest::type>, Field<"id", &DBPlaceRouteRequest::id>,
                     Field<"position", &DBPlaceRouteRequest::position>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<DBPlaceRouteRequest>> fromJson(
        const nlohmann::json& json, std::string_view path = {});
};

}  // namespace peregra
