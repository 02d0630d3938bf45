#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

namespace peregra::server {

// Reads a request body as JSON, more strictly than a lenient reader would: one value and nothing
// after it but white space, no NUL byte anywhere, valid UTF-8 in every string, no member name twice in one object (two
// readers could otherwise take different values), and nesting no deeper than `maxDepth`. The
// failure message says what is wrong and never quotes the body.
platform::foundation::Result<nlohmann::json> parseStrictJson(std::string_view text, int maxDepth = 32);

}  // namespace peregra::server
