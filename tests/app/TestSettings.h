#pragma once

#include <string>

#include "shell/AppSettings.h"

namespace peregra::test {

// Settings with loopback addresses where nothing listens and keys named after `use`, so a test
// can tell which key went where and a leaked key is easy to spot.
inline AppSettings loopbackSettings(const std::string& use) {
    AppSettings settings;
    settings.routeServerBaseURL = "http://127.0.0.1:9";
    settings.mapKitAPIKey = "maps-key-for-the-" + use;
    settings.placesAPIKey = "places-key-for-the-" + use;
    settings.googleDirectionAPIKey = "directions-key-for-the-" + use;
    settings.directionsServiceBaseURL = "http://127.0.0.1:10";
    settings.navigationLinkBaseURL = "http://127.0.0.1:11";
    return settings;
}

}  // namespace peregra::test
