/*
 * Record for one stop of a route request, with its JSON keys given by the Fields list.
 */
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

// One stop in a route request; `position` counts from 1.
struct DBPlaceRouteRequest : JsonCodec<DBPlaceRouteRequest> {
    std::string type;
    std::string id;
    // The default 0 lies outside the 1-based range, so code that builds a request has to set it: 1
    // for the first stop.
    std::int64_t position = 0;

    using Fields =
        RecordFields<Field<"type", &DBPlaceRouteRequest::type>, Field<"id", &DBPlaceRouteRequest::id>,
                     Field<"position", &DBPlaceRouteRequest::position>>;
};

}  // namespace peregra
