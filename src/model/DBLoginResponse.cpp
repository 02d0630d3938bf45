#include "model/DBLoginResponse.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

DBLoginResponse::DBLoginResponse(std::string id_, std::string auth_token_, std::int64_t expires_in_)
    : id(std::move(id_)), auth_token(std::move(auth_token_)), expires_in(expires_in_) {}

nlohmann::json DBLoginResponse::toJson() const {
    return nlohmann::json{{"id", id}, {"auth_token", auth_token}, {"expires_in", expires_in}};
}

Result<std::shared_ptr<DBLoginResponse>> DBLoginResponse::fromJson(const nlohmann::json& json,
                                                                   std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto response = std::make_shared<DBLoginResponse>();
    response->id = reader.requiredString("id");
    response->auth_token = reader.requiredString("auth_token");
    response->expires_in = reader.requiredInt64("expires_in");
    if (!reader.ok()) return reader.failure();
    return response;
}

}  // namespace peregra
