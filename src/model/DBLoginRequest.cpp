#include "model/DBLoginRequest.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBLoginRequest::toJson() const {
    return nlohmann::json{{"userName", userName}, {"password", password}};
}

Result<std::shared_ptr<DBLoginRequest>> DBLoginRequest::fromJson(const nlohmann::json& json,
                                                                 std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto request = std::make_shared<DBLoginRequest>();
    request->userName = reader.requiredString("userName");
    request->password = reader.requiredString("password");
    if (!reader.ok()) return reader.failure();
    return request;
}

}  // namespace peregra
