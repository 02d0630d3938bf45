/*
 * Plain record of two doubles whose Fields list ties each member to its JSON key. A member added
 * to the struct needs an entry in that list as well, since toJson and fromJson hand the whole
 * record to the generic codec.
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
#include "platform/foundation/Result.h"

namespace peregra {

// A position in degrees.
struct CodableCoord {
    double latitude = 0.0;
    double longitude = 0.0;

    using Fields = RecordFields<Field<"latitude", &CodableCoord::latitude>,
                                Field<"longitude", &CodableCoord::longitude>>;

    nlohmann::json toJson() const;
    static platform::foundation::Result<std::shared_ptr<CodableCoord>> fromJson(const nlohmann::json& json,
                                                                                std::string_view path = {});
};

}  // namespace peregra
