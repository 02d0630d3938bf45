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
#include "model/PlaceCoordinates.h"
#include "model/PlaceFields.h"
#include "platform/foundation/Result.h"

namespace peregra {

// A place in a route answer or a tag or title search. Only `coordinates` is required.
struct DBPlaceRouteResponse : PlaceFields, JsonCodec<DBPlaceRouteResponse> {
    std::optional<std::string> id;
    PlaceCoordinates coordinates;

    using Fields = JoinedFields<RecordFields<Field<"id", &DBPlaceRouteResponse::id>>, PlaceFields::Leading,
                                RecordFields<Field<"coordinates", &DBPlaceRouteResponse::coordinates>>,
                                PlaceFields::Trailing>;
};

}  // namespace peregra
