#include "model/DBSignUpRequest.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBSignUpRequest::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBSignUpRequest>> DBSignUpRequest::fromJson(const nlohmann::json& json,
                                                                   std::string_view path) {
    return decodeFields<DBSignUpRequest>(json, path);
}

}  // namespace peregra
