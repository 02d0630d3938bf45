/*
 * Declares the summary record that travels with a stored route, both in what the server returns
 * and in what is sent to it. Optional members can be absent, while the plain ones hold a value in
 * every object, if only their default.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include "model/Fields.h"
#include "model/JsonCodec.h"
#include "platform/foundation/Result.h"

namespace peregra {

struct DBRoute;

// The summary of a stored route.
struct DBRouteInfo : JsonCodec<DBRouteInfo> {
    // Absent in a summary made by fromRoute, which has only the route itself to draw on.
    std::optional<std::string> id;
    std::optional<double> rating;
    std::optional<bool> access;
    // Kept as text, not as a time point; fromRoute writes it with timestampFormatter.
    std::optional<std::string> dateTime;
    // Not optional, so a summary without a description carries the empty text.
    std::string description;
    std::optional<std::string> tags;
    std::optional<std::string> userId;
    // Held separately from any list of stops: nothing here updates it when a route changes later,
    // so a new summary is needed then.
    std::int64_t numberOfPlaces = 0;
    std::vector<std::string> feedbacks;

    using Fields =
        RecordFields<Field<"id", &DBRouteInfo::id>, Field<"rating", &DBRouteInfo::rating>,
                     Field<"access", &DBRouteInfo::access>, Field<"dateTime", &DBRouteInfo::dateTime>,
                     Field<"description", &DBRouteInfo::description>, Field<"tags", &DBRouteInfo::tags>,
                     Field<"userId", &DBRouteInfo::userId>,
                     Field<"numberOfPlaces", &DBRouteInfo::numberOfPlaces>,
                     Field<"feedbacks", &DBRouteInfo::feedbacks>>;

    // rating and number of stops of `route`, dateTime = now by timestampFormatter, description
    // "", feedbacks empty, every other field absent.
    static std::shared_ptr<DBRouteInfo> fromRoute(const DBRoute& route);
    // As above, with the caller choosing the time that goes into dateTime.
    static std::shared_ptr<DBRouteInfo> fromRoute(const DBRoute& route,
                                                  std::chrono::system_clock::time_point now);
};

}  // namespace peregra
