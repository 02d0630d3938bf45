#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Result.h"

namespace peregra::platform::keychain {

// Named secrets kept in one file that only its owner may read: a JSON object of texts in a
// directory of mode 0700, the file itself 0600, each change written to a temporary file beside it
// and renamed over it, so that a reader sees the old contents or the new, never half of them.
// A file that is not a regular file, belongs to another user, is open to other users or does
// not hold a JSON object of texts is refused, never read or replaced.
class OwnerOnlyFile {
public:
    explicit OwnerOnlyFile(std::filesystem::path file);

    const std::filesystem::path& path() const { return file_; }

    // The item `name`, or nothing when there is none (no file at all included).
    foundation::Result<std::optional<std::string>> read(const std::string& name) const;
    foundation::Result<std::monostate> write(const std::string& name, const std::string& value) const;
    // Removing an item that is not there succeeds.
    foundation::Result<std::monostate> remove(const std::string& name) const;

private:
    using Items = std::map<std::string, std::string>;
    foundation::Result<Items> load() const;
    foundation::Result<std::monostate> save(const Items& items) const;

    std::filesystem::path file_;
};

}  // namespace peregra::platform::keychain
