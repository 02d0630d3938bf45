#pragma once

#include <filesystem>

namespace peregra::platform::foundation {

// The directory where persistent containers and other application data live. By default the
// per-user application data location of the platform; a program (or a test) may point it
// elsewhere before first use, so that a second instance never touches the user's files.
std::filesystem::path applicationDataDirectory();
void setApplicationDataDirectory(std::filesystem::path directory);

}  // namespace peregra::platform::foundation
