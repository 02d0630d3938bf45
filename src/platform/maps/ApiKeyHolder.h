#pragma once

#include <mutex>
#include <string>

namespace peregra::platform::maps {

// One API key held in memory for the process, safe to reach from any thread, and never written
// anywhere. Each service of the map kit that needs a key of its own derives from it with its own
// type (ApiKeyHolder<MapServices>, ApiKeyHolder<PlacesClient>), and so keeps its own key.
template <class Service>
class ApiKeyHolder {
public:
    // Stores `key` for this process, replacing an earlier one.
    static void provideAPIKey(const std::string& key) {
        std::lock_guard lock(held().mutex);
        held().key = key;
    }
    static bool hasAPIKey() {
        std::lock_guard lock(held().mutex);
        return !held().key.empty();
    }
    // The key as provided, or empty. For the service's own requests only; never log it.
    static std::string apiKey() {
        std::lock_guard lock(held().mutex);
        return held().key;
    }

private:
    struct Held {
        std::mutex mutex;
        std::string key;
    };
    static Held& held() {
        static Held instance;
        return instance;
    }
};

}  // namespace peregra::platform::maps
