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

// One place in a favourites update; `type` carries the place's id.
struct DBUpdatePlace {
    std::optional<std::string> type;
    std::shared_ptr<DBPlace> place;  // required

    using Fields = RecordFields<Field<"type", &DBUpdatePlace::type>, Field<"place", &DBUpdatePlace::place>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<DBUpdatePlace>> fromJson(const nlohmann::json& json,
                                                                                 std::string_view path = {});
    // Straight from JSON text in one pass; defined beside the nested records it reads.
    static platform::foundation::Result<std::shared_ptr<DBUpdatePlace>> fromJsonText(std::string_view text);

    // type = the place's id (absent when it is absent), place = the place itself (shared).
    static std::shared_ptr<DBUpdatePlace> forPlace(std::shared_ptr<DBPlace> place);
};

}  // namespace peregra
