#pragma once

#include <string>
#include <string_view>

namespace peregra::server {

// UTF-8 text case-folded by Unicode rules ("Café" and "CAFÉ" fold alike), for comparing names and
// searching titles regardless of case.
std::string caseFolded(std::string_view text);

}  // namespace peregra::server
