#include "model/DBSignUpRequest.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra {

using platform::foundation::JsonReader;
using platform::foundation::Result;

nlohmann::json DBSignUpRequest::toJson() const {
    return nlohmann::json{{"userName", userName},
                          {"password", password},
                          {"email", email},
                          {"name", name},
                          {"surname", surname}};
}

Result<std::shared_ptr<DBSignUpRequest>> DBSignUpRequest::fromJson(const nlohmann::json& json,
                                                                   std::string_view path) {
    JsonReader reader(json, std::string(path));
    auto request = std::make_shared<DBSignUpRequest>();
    request->userName = reader.requiredString("userName");
    request->password = reader.requiredString("password");
    request->email = reader.requiredString("email");
    request->name = reader.requiredString("name");
    request->surname = reader.requiredString("surname");
    if (!reader.ok()) return reader.failure();
    return request;
}

}  // namespace peregra
