#pragma once

#include <string>

namespace peregra::platform::maps {

// The map kit's places client: holds the API key that the place picker needs. The key must be
// provided before the picker is opened. It is kept in memory only and never written anywhere.
class PlacesClient {
public:
    // Stores `key` for the place picker of this process, replacing an earlier one.
    static void provideAPIKey(const std::string& key);
    static bool hasAPIKey();
    // The key as provided, or empty. For the places service's own requests only; never log it.
    static std::string apiKey();
};

}  // namespace peregra::platform::maps
