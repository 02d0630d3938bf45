#include "model/DBLoginRequest.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

nlohmann::json DBLoginRequest::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBLoginRequest>> DBLoginRequest::fromJson(const nlohmann::json& json,
                                                                 std::string_view path) {
    return decodeFields<DBLoginRequest>(json, path);
}

}  // namespace peregra
