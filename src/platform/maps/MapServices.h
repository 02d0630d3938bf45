#pragma once

#include <string>

namespace peregra::platform::maps {

// The map kit's map services: holds the API key that map views need. The key must be provided
// before the first map view is created. It is kept in memory only and never written anywhere.
class MapServices {
public:
    // Stores `key` for the map views of this process, replacing an earlier one.
    static void provideAPIKey(const std::string& key);
    static bool hasAPIKey();
    // The key as provided, or empty. For the map kit's own requests only; never log it.
    static std::string apiKey();
};

}  // namespace peregra::platform::maps
