#include "model/DBSignUpResponse.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBSignUpResponse::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBSignUpResponse>> DBSignUpResponse::fromJson(const nlohmann::json& json,
                                                                     std::string_view path) {
    return decodeFields<DBSignUpResponse>(json, path);
}

Result<std::shared_ptr<DBSignUpResponse>> DBSignUpResponse::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<DBSignUpResponse>>(text);
}

}  // namespace peregra
