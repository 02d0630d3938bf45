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

struct CodableCoord;

// A rectangle on the map; both corners are required.
struct CoordinateBounds {
    std::shared_ptr<CodableCoord> northeast;
    std::shared_ptr<CodableCoord> southwest;

    using Fields = RecordFields<Field<"northeast", &CoordinateBounds::northeast>,
                                Field<"southwest", &CoordinateBounds::southwest>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<CoordinateBounds>> fromJson(
        const nlohmann::json& json, std::string_view path = {});
    // Straight from JSON text in one pass; defined beside the nested records it reads.
    static platform::foundation::Result<std::shared_ptr<CoordinateBounds>> fromJsonText(
        std::string_view text);
};

}  // namespace peregra
