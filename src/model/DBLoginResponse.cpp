#include "model/DBLoginResponse.h"

#include <nlohmann/json.hpp>

#include "model/Json.h"

namespace peregra {

using platform::foundation::Result;

DBLoginResponse::DBLoginResponse(std::string id_, std::string auth_token_, std::int64_t expires_in_)
    : id(std::move(id_)), auth_token(std::move(auth_token_)), expires_in(expires_in_) {}

nlohmann::json DBLoginResponse::toJson() const { return encodeFields(*this); }

Result<std::shared_ptr<DBLoginResponse>> DBLoginResponse::fromJson(const nlohmann::json& json,
                                                                   std::string_view path) {
    return decodeFields<DBLoginResponse>(json, path);
}

}  // namespace peregra
