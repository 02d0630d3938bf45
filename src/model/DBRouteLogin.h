#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Fields.h"
#include "model/JsonCodec.h"
#include "platform/foundation/Result.h"

namespace peregra {

struct DBPlace;
struct DBRouteInfo;

// A favourite route as the route server returns it inside the profile.
struct DBRouteLogin : JsonTextCodec<DBRouteLogin> {
    std::shared_ptr<DBRouteInfo> route;
    std::vector<std::shared_ptr<DBPlace>> places;

    using Fields = RecordFields<Field<"route", &DBRouteLogin::route>, Field<"places", &DBRouteLogin::places>>;
};

}  // namespace peregra
