#pragma once

#include <string>
#include <utility>
#include <vector>

namespace peregra::platform::objectstore {

// Extra facts about a failure, as key/value pairs in the order they were added (a dictionary
// that prints in a stable order).
using UserInfo = std::vector<std::pair<std::string, std::string>>;

// "[key: value, key: value]", or "[:]" when there is nothing in it.
std::string describeUserInfo(const UserInfo& userInfo);

// A failure of the object store: loading a store, fetching or saving.
struct StoreError {
    std::string description;
    UserInfo userInfo;

    std::string userInfoDescription() const { return describeUserInfo(userInfo); }
};

}  // namespace peregra::platform::objectstore
