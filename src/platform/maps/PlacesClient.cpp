/*
 * Passes each key call to an ApiKeyStore object private to this source file, separate from the one
 * MapServices uses, built on first use.
 */
#include "platform/maps/PlacesClient.h"

#include "platform/maps/ApiKeyStore.h"

namespace peregra::platform::maps {

namespace {
ApiKeyStore& store() {
    static ApiKeyStore keys;
    return keys;
}
}  // namespace

void PlacesClient::provideAPIKey(const std::string& key) { store().set(key); }

bool PlacesClient::hasAPIKey() { return store().has(); }

std::string PlacesClient::apiKey() { return store().get(); }

}  // namespace peregra::platform::maps
