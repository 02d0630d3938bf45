/*
 * Builds the summary of a route and instantiates its JSON codec. Both forms of fromRoute end in
 * the one that takes the time, so the clock is read in a single place.
 */
#include "model/DBRouteInfo.h"

#include <nlohmann/json.hpp>

#include "model/DBRoute.h"
#include "model/JsonCodecDefinitions.h"
#include "model/TimestampFormatter.h"
#include "platform/foundation/DateFormatter.h"

namespace peregra {

template struct JsonCodec<DBRouteInfo>;

std::shared_ptr<DBRouteInfo> DBRouteInfo::fromRoute(const DBRoute& route) {
    return fromRoute(route, std::chrono::system_clock::now());
}

// With `now` passed in, the same route and time give the same summary.
std::shared_ptr<DBRouteInfo> DBRouteInfo::fromRoute(const DBRoute& route,
                                                    std::chrono::system_clock::time_point now) {
    auto info = std::make_shared<DBRouteInfo>();
    info->rating = route.rating;
    info->dateTime = timestampFormatter().string(now);
    info->description = "";
    // Counts the entries of the list, null pointers included; an empty route gives 0.
    info->numberOfPlaces = static_cast<std::int64_t>(route.route.size());
    return info;
}

}  // namespace peregra
