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

struct DBPlace;
struct DBRouteInfo;

// A favourite route as the route server returns it inside the profile.
struct DBRouteLogin {
    std::shared_ptr<DBRouteInfo> route;
    std::vector<std::shared_ptr<DBPlace>> places;

    using Fields = RecordFields<Field<"route", &DBRouteLogin::route>, Field<"places", &DBRouteLogin::places>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<DBRouteLogin>> fromJson(const nlohmann::json& json,
                                                                                std::string_view path = {});
    // Straight from JSON text in one pass; defined beside the nested records it reads.
    static platform::foundation::Result<std::shared_ptr<DBRouteLogin>> fromJsonText(std::string_view text);
};

}  // namespace peregra
