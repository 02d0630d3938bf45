#pragma once

#include <string_view>

namespace peregra {

// Names of the values kept between runs. The token is kept in the secure credential storage
// under this name, never in plain preferences.
enum class UserDefaultsKeys { token };

// The key text: "token".
std::string_view toText(UserDefaultsKeys key);

}  // namespace peregra
