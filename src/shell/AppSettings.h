#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QUrl>

#include "platform/foundation/Result.h"

namespace peregra {

// The deployment values the application reads: the addresses of the route server, the
// directions service and the navigation link (scheme and host, no trailing slash) and the three
// map provider keys. Nothing of this is built in; it comes from the settings file at start-up.
struct AppSettings {
    // The route server's address as the file writes it, and as the calls take it: checked and
    // parsed once, as the file is read.
    std::string routeServerBaseURL;
    QUrl routeServer;
    std::string mapKitAPIKey;
    std::string placesAPIKey;
    std::string googleDirectionAPIKey;
    std::string directionsServiceBaseURL;
    std::string navigationLinkBaseURL;

    // Optional values of the map, each absent when the file leaves it out.
    // Where the map looks before the user's position is known.
    struct MapCamera {
        double latitude = 0;
        double longitude = 0;
        float zoom = 15;
    };
    std::optional<MapCamera> mapCamera;
    // An https address of raster tiles with {z}, {x} and {y} in it, and the line that credits
    // them; without it the map draws the city of the local data.
    std::string mapTileURLTemplate;
    std::string mapTileAttribution;
    // An NMEA log replayed as the user's position; a relative path is read from the settings
    // file's folder.
    std::optional<std::filesystem::path> locationReplayFile;

    // Reads and checks a settings file: a JSON object holding the six keys as non-empty
    // strings, with the three addresses in https (plain http only for a loopback host) and
    // nothing after the host and port. A failure's message is one line that names the file and,
    // where one is at fault, the key; it never holds a value from the file. A file of more than
    // 1 MiB, or nested deeper than JSON from outside may be, is refused unread.
    static platform::foundation::Result<AppSettings> load(const std::filesystem::path& file);

    // The same checks on text already read; `file` only names the source in messages.
    static platform::foundation::Result<AppSettings> parse(std::string_view text,
                                                           const std::filesystem::path& file);

    // Which file to read: the one given on the command line, else the environment variable
    // PEREGRA_SETTINGS when set and not empty, else defaultFile().
    static std::filesystem::path settingsFile(const std::optional<std::filesystem::path>& flag);

    // "<user configuration directory>/peregra/settings.json".
    static std::filesystem::path defaultFile();

    // Checks one address value: empty when it is fit for use, else what is wrong with it.
    static std::string addressProblem(std::string_view address);
};

}  // namespace peregra
