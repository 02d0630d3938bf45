/*
 * Passes each key call to one ApiKeyStore, a function-local static built on first use and shared
 * by all callers.
 */
#include "platform/maps/MapServices.h"

#include "platform/maps/ApiKeyStore.h"

namespace peregra::platform::maps {

namespace {
ApiKeyStore& store() {
    static ApiKeyStore keys;
    return keys;
}
}  // namespace

void MapServices::provideAPIKey(const std::string& key) { store().set(key); }

bool MapServices::hasAPIKey() { return store().has(); }

std::string MapServices::apiKey() { return store().get(); }

}  // namespace peregra::platform::maps
