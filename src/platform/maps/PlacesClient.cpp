#include "platform/maps/PlacesClient.h"

#include <mutex>

namespace peregra::platform::maps {

namespace {
std::mutex keyMutex;
std::string& storedKey() {
    static std::string key;
    return key;
}
}  // namespace

void PlacesClient::provideAPIKey(const std::string& key) {
    std::lock_guard lock(keyMutex);
    storedKey() = key;
}

bool PlacesClient::hasAPIKey() {
    std::lock_guard lock(keyMutex);
    return !storedKey().empty();
}

std::string PlacesClient::apiKey() {
    std::lock_guard lock(keyMutex);
    return storedKey();
}

}  // namespace peregra::platform::maps
