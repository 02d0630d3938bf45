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

// One place in a favourites update; `type` carries the place's id.
struct DBUpdatePlace : JsonTextCodec<DBUpdatePlace> {
    std::optional<std::string> type;
    std::shared_ptr<DBPlace> place;  // required

    using Fields = RecordFields<Field<"type", &DBUpdatePlace::type>, Field<"place", &DBUpdatePlace::place>>;

    // type = the place's id (absent when it is absent), place = the place itself (shared).
    static std::shared_ptr<DBUpdatePlace> forPlace(std::shared_ptr<DBPlace> place);
};

}  // namespace peregra
