#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Result.h"

class QUrl;

namespace peregra::callSupport {

// The JSON text of a request body in UTF-8. Fails, rather than writing something else, when a
// text is not valid UTF-8 or a number is not finite (JSON has no NaN or infinity).
platform::foundation::Result<std::string> encodeBody(const nlohmann::json& body);

// The texts of `key` joined with "\n", from an error body that is a non-empty JSON object whose
// every value is a list of texts. Nothing for any other body (not JSON, another shape, the key
// missing, its list empty).
std::optional<std::string> joinedErrorTexts(std::string_view body, std::string_view key);

// A server's address given as text, as a settings file writes it.
QUrl serverAddress(const std::string& text);

// The address of a call: the server's address with `path` appended character for character (a
// path may begin with two slashes, which resolving against the address would lose).
std::string address(const QUrl& server, std::string_view path);

inline std::pair<std::string, std::string> bearer(const std::string& token) {
    return {"Authorization", "Bearer " + token};
}

}  // namespace peregra::callSupport
