#pragma once

#include <string_view>

namespace peregra::platform::objectstore {

// A misuse that only a code change can fix (an unknown entity or attribute): one diagnostic line,
// then the process ends. Internal to the object store.
[[noreturn]] void programmingError(std::string_view message);

}  // namespace peregra::platform::objectstore
