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

struct DBRoute;
struct DBRouteInfo;
struct DBUpdatePlace;

// A favourite route as sent to the route server.
struct DBRouteUpdate : JsonTextCodec<DBRouteUpdate> {
    std::shared_ptr<DBRouteInfo> route;
    std::vector<std::shared_ptr<DBUpdatePlace>> places;

    using Fields =
        RecordFields<Field<"route", &DBRouteUpdate::route>, Field<"places", &DBRouteUpdate::places>>;

    // The summary of `route` and one update place per stop, in order; a stop picked in the place
    // picker ("GooglePlace") goes without any identifier (no type, no place id).
    static std::shared_ptr<DBRouteUpdate> fromRoute(const DBRoute& route);
};

}  // namespace peregra
