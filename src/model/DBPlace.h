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

struct PlaceRoute;

// A place as the route server stores it. Every field is optional.
struct DBPlace : PlaceFields, JsonCodec<DBPlace> {
    std::optional<std::string> id;
    std::optional<PlaceCoordinates> coordinates;

    using Fields =
        JoinedFields<RecordFields<Field<"id", &DBPlace::id>>, PlaceFields::Leading,
                     RecordFields<Field<"coordinates", &DBPlace::coordinates>>, PlaceFields::Trailing>;

    // The server form of a stop: id = the stop's trueID; type, id and trueType are dropped.
    static std::shared_ptr<DBPlace> fromPlaceRoute(const PlaceRoute& stop);
};

}  // namespace peregra
