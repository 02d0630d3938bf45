/*
 * Joins a failure's key/value pairs into one bracketed text in stored order, copying keys and
 * values unescaped, so separators inside them stay ambiguous.
 */
#include "platform/objectstore/StoreError.h"

namespace peregra::platform::objectstore {

std::string describeUserInfo(const UserInfo& userInfo) {
    if (userInfo.empty()) return "[:]";
    std::string text = "[";
    bool first = true;
    for (const auto& [key, value] : userInfo) {
        if (!first) text += ", ";
        first = false;
        text += key;
        text += ": ";
        text += value;
    }
    text += "]";
    return text;
}

}  // namespace peregra::platform::objectstore
