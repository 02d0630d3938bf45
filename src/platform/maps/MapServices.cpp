#include "platform/maps/MapServices.h"

#include <mutex>

namespace peregra::platform::maps {

namespace {
std::mutex keyMutex;
std::string& storedKey() {
    static std::string key;
    return key;
}
}  // namespace

void MapServices::provideAPIKey(const std::string& key) {
    std::lock_guard lock(keyMutex);
    storedKey() = key;
}

bool MapServices::hasAPIKey() {
    std::lock_guard lock(keyMutex);
    return !storedKey().empty();
}

std::string MapServices::apiKey() {
    std::lock_guard lock(keyMutex);
    return storedKey();
}

}  // namespace peregra::platform::maps
