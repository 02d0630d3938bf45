#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/AppSettings.h"

namespace peregra::platform::net {
class HttpClient;
}
namespace peregra::platform::keychain {
class Keychain;
}
namespace peregra::platform::mapview {
class MapLayer;
}

namespace peregra {

class CoreDataManager;

// What the screens work with, built once by the main interface (a test builds its own) and
// handed to each screen it makes, which hands it on to the screens it makes in turn; screens hold
// it by std::shared_ptr<const AppServices>, so it lives as long as any of them. Two windows with
// contexts of their own reach their own route servers side by side.
struct AppServices {
    // The settings of this run; the route server's address among them is already checked.
    AppSettings settings;
    platform::net::HttpClient& http;
    platform::keychain::Keychain& keychain;
    CoreDataManager& store;
    // The base map of every map the screens show (null: the plain background).
    std::shared_ptr<platform::mapview::MapLayer> baseMap;
    // Hands a navigation link to the system; false when nothing could open it.
    std::function<bool(const std::string& link)> openLink;
};

}  // namespace peregra
