/*
 * Checks how the optional map and location settings are read from JSON text, and how the replay
 * log is named on the command line. Each settings case merges its own keys into a complete set of
 * required ones, so a refusal can only come from the keys under test. Parsing reports failure
 * through its result, and the tests look into the error text as well.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/MainInterface.h"
#include "shell/AppSettings.h"

namespace peregra {
namespace {

nlohmann::json withRequiredKeys(nlohmann::json extra) {
    nlohmann::json json{
        {"routeServerBaseURL", "https://routes.example.org"},
        {"mapKitAPIKey", "maps-key"},
        {"placesAPIKey", "places-key"},
        {"googleDirectionAPIKey", "directions-key"},
        {"directionsServiceBaseURL", "https://directions.example.org"},
        {"navigationLinkBaseURL", "https://navigate.example.org"},
    };
    // Keys in extra replace required ones of the same name. Anything but an object is skipped, as
    // update() throws on it.
    if (extra.is_object()) json.update(extra);
    return json;
}

TEST(MapSettingsTest, ReadsTheOptionalMapAndLocationKeys) {
    const auto settings = AppSettings::parse(
        withRequiredKeys({
                             {"mapCamera", {{"latitude", 43.7}, {"longitude", 7.4}, {"zoom", 14}}},
                             {"mapTileURLTemplate", "https://t.example.org/{z}/{x}/{y}.png"},
                             {"mapTileAttribution", "© Example"},
                             {"locationReplayFile", "../data/walk.nmea"},
                         })
            .dump(),
        "/etc/peregra/settings.json");
    ASSERT_TRUE(settings.ok()) << settings.error();
    ASSERT_TRUE(settings->mapCamera.has_value());
    EXPECT_DOUBLE_EQ(settings->mapCamera->latitude, 43.7);
    EXPECT_DOUBLE_EQ(settings->mapCamera->longitude, 7.4);
    // The JSON holds the integer 14, so whole numbers must be accepted for the zoom.
    EXPECT_FLOAT_EQ(settings->mapCamera->zoom, 14);
    EXPECT_EQ(settings->mapTileURLTemplate, "https://t.example.org/{z}/{x}/{y}.png");
    EXPECT_EQ(settings->mapTileAttribution, "© Example");
    // A relative path is taken from the settings file's directory and normalised:
    // /etc/peregra/../data/walk.nmea becomes /etc/data/walk.nmea. Paths compare by their text, so
    // a leftover ".." would fail.
    EXPECT_EQ(settings->locationReplayFile, std::filesystem::path("/etc/data/walk.nmea"));

    // Left-out keys are no error: the camera and replay file stay unset, and the tile template is
    // an empty string.
    const auto bare = AppSettings::parse(withRequiredKeys(nlohmann::json::object()).dump(), "s.json");
    ASSERT_TRUE(bare.ok());
    EXPECT_FALSE(bare->mapCamera.has_value());
    EXPECT_TRUE(bare->mapTileURLTemplate.empty());
    EXPECT_FALSE(bare->locationReplayFile.has_value());
}

TEST(MapSettingsTest, RefusesBadMapValuesNamingTheKey) {
    struct Case {
        nlohmann::json extra;
        std::string key;
    };
    // In order: no zoom, latitude 95 beyond 90, latitude as text, a camera that is no object, a
    // template without https, one without {y}, a template lacking its attribution, an empty file
    // name. The two bad templates carry an attribution so that only the template is at fault. Keep
    // the outer braces around a single pair: without them it becomes a two-element array, which
    // withRequiredKeys() drops.
    const std::vector<Case> cases{
        {{{"mapCamera", {{"latitude", 43.7}, {"longitude", 7.4}}}}, "mapCamera"},
        {{{"mapCamera", {{"latitude", 95}, {"longitude", 7.4}, {"zoom", 3}}}}, "mapCamera"},
        {{{"mapCamera", {{"latitude", "43.7"}, {"longitude", 7.4}, {"zoom", 3}}}}, "mapCamera"},
        {{{"mapCamera", "Monaco"}}, "mapCamera"},
        {{{"mapTileURLTemplate", "http://t.example.org/{z}/{x}/{y}.png"}, {"mapTileAttribution", "©"}},
         "mapTileURLTemplate"},
        {{{"mapTileURLTemplate", "https://t.example.org/{z}/{x}.png"}, {"mapTileAttribution", "©"}},
         "mapTileURLTemplate"},
        {{{"mapTileURLTemplate", "https://t.example.org/{z}/{x}/{y}.png"}}, "mapTileAttribution"},
        {{{"locationReplayFile", ""}}, "locationReplayFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.dump());
        const auto settings = AppSettings::parse(withRequiredKeys(c.extra).dump(), "s.json");
        ASSERT_FALSE(settings.ok());
        // The quotes are part of the search, so the message must hold the whole key name, as in
        // key "mapCamera".
        EXPECT_NE(settings.error().find("key \"" + c.key + "\""), std::string::npos) << settings.error();
    }
}

TEST(MapSettingsTest, TheCommandLineNamesAReplayLog) {
    // The first element is the program's name. Unlike the path in the settings file, this one is
    // kept as typed.
    const auto both = parseCommandLine({"peregra", "--location-replay", "walk.nmea"});
    ASSERT_TRUE(both.ok());
    EXPECT_EQ(both->locationReplay, std::filesystem::path("walk.nmea"));
    // The value may also follow an equals sign, and a space in it does not split it.
    const auto inline_ = parseCommandLine({"peregra", "--location-replay=a b.nmea"});
    ASSERT_TRUE(inline_.ok());
    EXPECT_EQ(inline_->locationReplay, std::filesystem::path("a b.nmea"));
    const auto missing = parseCommandLine({"peregra", "--location-replay"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "option --location-replay needs a file");
}

}  // namespace
}  // namespace peregra
