#include <gtest/gtest.h>

#include <QStandardPaths>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/CallSupport.h"
#include "api/RouteServerAddress.h"
#include "model/DBRoute.h"
#include "shell/AppSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace peregra {
namespace {

using test::ScopedEnvironment;

namespace fs = std::filesystem;

// Every key value differs from the others and from all message texts, so that a message that
// leaks one is caught.
nlohmann::json goodSettings() {
    return {
        {"routeServerBaseURL", "https://routes.example.org"},
        {"mapKitAPIKey", "MAPKEY-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"placesAPIKey", "PLACESKEY-bbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {"googleDirectionAPIKey", "DIRKEY-ccccccccccccccccccccccccccccccc"},
        {"directionsServiceBaseURL", "https://directions.example.org"},
        {"navigationLinkBaseURL", "https://navigate.example.org:8443"},
    };
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(AppSettingsTest, ReadsEveryValueOfAGoodFile) {
    test::TempDir dir;
    const fs::path file = dir.file("settings.json");
    nlohmann::json json = goodSettings();
    json["unrelated"] = 5;  // other keys are left alone
    writeFile(file, json.dump(2));

    const auto settings = AppSettings::load(file);
    ASSERT_TRUE(settings.ok()) << settings.error();
    EXPECT_EQ(settings->routeServerBaseURL, "https://routes.example.org");
    EXPECT_EQ(settings->mapKitAPIKey, "MAPKEY-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(settings->placesAPIKey, "PLACESKEY-bbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(settings->googleDirectionAPIKey, "DIRKEY-ccccccccccccccccccccccccccccccc");
    EXPECT_EQ(settings->directionsServiceBaseURL, "https://directions.example.org");
    EXPECT_EQ(settings->navigationLinkBaseURL, "https://navigate.example.org:8443");
}

// The route server's address is parsed once, as the file is read; every call's address is then
// that address with the call's path appended as it is, so what the file says is what is asked.
TEST(AppSettingsTest, TheRouteServersAddressIsParsedOnceAndCallsKeepItAsWritten) {
    struct Case {
        const char* address;
        const char* host;
        int port;
    };
    for (const Case& c :
         {Case{"https://routes.example.org", "routes.example.org", -1},
          Case{"https://routes.example.org:8443", "routes.example.org", 8443},
          Case{"http://127.0.0.1:8080", "127.0.0.1", 8080}, Case{"http://[::1]:8080", "::1", 8080},
          Case{"http://localhost:9", "localhost", 9}}) {
        SCOPED_TRACE(c.address);
        nlohmann::json json = goodSettings();
        json["routeServerBaseURL"] = c.address;
        const auto settings = AppSettings::parse(json.dump(), "settings.json");
        ASSERT_TRUE(settings.ok()) << settings.error();
        EXPECT_TRUE(settings->routeServer.isValid());
        EXPECT_EQ(settings->routeServer.host().toStdString(), c.host);
        EXPECT_EQ(settings->routeServer.port(), c.port);
        EXPECT_EQ(callSupport::address(settings->routeServer, routeServerPath::login),
                  std::string(c.address) + "/api/auth/login");
        // The route call's path begins with two slashes, which resolving would have lost.
        EXPECT_EQ(callSupport::address(settings->routeServer, routeServerPath::route(DBRoute{})),
                  std::string(c.address) + "//api/route");
    }
}

struct FileCase {
    const char* name;
    // Prepares the settings file (or what stands at its path).
    std::function<void(const fs::path&)> prepare;
    std::optional<std::string> key;  // the key the message must name, if any
    std::string problem;             // a piece of the message
};

TEST(AppSettingsTest, BadFilesFailWithAMessageNamingFileAndKeyButNoValue) {
    const auto withValue = [](const char* key, nlohmann::json value) {
        return [key, value](const fs::path& path) {
            nlohmann::json json = goodSettings();
            json[key] = value;
            writeFile(path, json.dump());
        };
    };
    const std::vector<FileCase> cases = {
        {"missing file", [](const fs::path&) {}, std::nullopt, "does not exist"},
        {"unreadable (a directory)", [](const fs::path& path) { fs::create_directory(path); }, std::nullopt,
         "cannot be read"},
        {"invalid JSON quoting a key",
         [](const fs::path& path) {
             writeFile(path, "{\"mapKitAPIKey\": \"MAPKEY-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" oops}");
         },
         std::nullopt, "not valid JSON (error at line 1"},
        {"empty file", [](const fs::path& path) { writeFile(path, ""); }, std::nullopt, "not valid JSON"},
        {"top level array", [](const fs::path& path) { writeFile(path, "[1, 2]"); }, std::nullopt,
         "not a JSON object"},
        {"missing key",
         [](const fs::path& path) {
             nlohmann::json json = goodSettings();
             json.erase("placesAPIKey");
             writeFile(path, json.dump());
         },
         "placesAPIKey", "missing"},
        {"number instead of text", withValue("googleDirectionAPIKey", 42), "googleDirectionAPIKey",
         "not a string"},
        {"null instead of text", withValue("routeServerBaseURL", nullptr), "routeServerBaseURL",
         "not a string"},
        {"empty key", withValue("mapKitAPIKey", ""), "mapKitAPIKey", "empty value"},
        {"empty address", withValue("navigationLinkBaseURL", ""), "navigationLinkBaseURL", "empty value"},
        {"plain http to a remote host", withValue("routeServerBaseURL", "http://example.com"),
         "routeServerBaseURL", "plain http is accepted only for a loopback host"},
        {"http to a name that only begins like loopback",
         withValue("directionsServiceBaseURL", "http://127.0.0.1.example.com"), "directionsServiceBaseURL",
         "loopback"},
        {"http to localhost as a subdomain",
         withValue("navigationLinkBaseURL", "http://localhost.example.com"), "navigationLinkBaseURL",
         "loopback"},
        {"http just outside 127/8", withValue("routeServerBaseURL", "http://128.0.0.1:8080"),
         "routeServerBaseURL", "loopback"},
        {"ftp", withValue("directionsServiceBaseURL", "ftp://files.example.com"), "directionsServiceBaseURL",
         "must begin with https://"},
        {"no scheme", withValue("routeServerBaseURL", "routes.example.org"), "routeServerBaseURL",
         "must begin with https://"},
        {"trailing slash", withValue("routeServerBaseURL", "https://routes.example.org/"),
         "routeServerBaseURL", "must not end with a slash"},
        {"path", withValue("navigationLinkBaseURL", "https://navigate.example.org/maps"),
         "navigationLinkBaseURL", "no path, query or fragment"},
        {"query", withValue("directionsServiceBaseURL", "https://directions.example.org?x=1"),
         "directionsServiceBaseURL", "no path, query or fragment"},
        {"user and password", withValue("routeServerBaseURL", "https://user:secret@routes.example.org"),
         "routeServerBaseURL", "user name or password"},
        {"port out of range", withValue("routeServerBaseURL", "https://routes.example.org:70000"),
         "routeServerBaseURL", "invalid port"},
        {"empty port", withValue("routeServerBaseURL", "https://routes.example.org:"), "routeServerBaseURL",
         "invalid port"},
        {"no host", withValue("routeServerBaseURL", "https://:443"), "routeServerBaseURL", "no host"},
        {"port zero", withValue("routeServerBaseURL", "https://routes.example.org:0"), "routeServerBaseURL",
         "invalid port"},
        {"empty user", withValue("routeServerBaseURL", "https://@routes.example.org"), "routeServerBaseURL",
         "user name or password"},
        {"unclosed bracket", withValue("routeServerBaseURL", "https://[::1"), "routeServerBaseURL",
         "invalid host"},
        {"fragment", withValue("routeServerBaseURL", "https://routes.example.org#top"), "routeServerBaseURL",
         "no path, query or fragment"},
        {"no slashes", withValue("routeServerBaseURL", "https:routes.example.org"), "routeServerBaseURL",
         "must begin with https://"},
        {"blank inside", withValue("routeServerBaseURL", "https://routes example.org"), "routeServerBaseURL",
         "blank"},
        // The library throws for a number beyond a double, and its message quotes the number.
        {"number beyond a double",
         [](const fs::path& path) {
             std::string text = goodSettings().dump();
             text.insert(1, "\"mapKitAPIKey\": 1e400, ");
             writeFile(path, text);
         },
         std::nullopt, "not valid JSON"},
        {"anything after a NUL byte",
         [](const fs::path& path) { writeFile(path, goodSettings().dump() + std::string("\0[", 2)); },
         std::nullopt, "not valid JSON (error at line 1"},
        {"nested without end", [](const fs::path& path) { writeFile(path, std::string(500'000, '[')); },
         std::nullopt, "nested too deeply"},
        {"far too large",
         [](const fs::path& path) {
             std::string text = goodSettings().dump();
             text.insert(1, std::string(2 * 1024 * 1024, ' '));
             writeFile(path, text);
         },
         std::nullopt, "too large"},
    };

    const nlohmann::json good = goodSettings();
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.file("peregra-settings.json");
        c.prepare(file);

        const auto settings = AppSettings::load(file);
        ASSERT_FALSE(settings.ok());
        const std::string& message = settings.error();
        std::string expectedStart = "settings file " + file.string() + ": ";
        if (c.key) expectedStart += "key \"" + *c.key + "\": ";
        EXPECT_EQ(message.rfind(expectedStart, 0), 0u) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        for (const auto& [key, value] : good.items()) {
            EXPECT_EQ(message.find(value.get<std::string>()), std::string::npos)
                << "message shows the value of " << key << ": " << message;
        }
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(AppSettingsTest, APathWithALineBreakStaysOneLine) {
    test::TempDir dir;
    const fs::path file = dir.file("two\nlines\x7f.json");
    const auto settings = AppSettings::load(file);
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error(),
              "settings file " + dir.path().string() + "/two\\nlines\\x7f.json: does not exist");
}

TEST(AppSettingsTest, AcceptsHttpsAnywhereAndPlainHttpOnLoopbackOnly) {
    const std::vector<std::string> accepted = {
        "https://routes.example.org", "https://routes.example.org:8443",
        "HTTPS://Routes.Example.org", "https://[2001:db8::1]:443",
        "http://127.0.0.1:8080",      "http://127.20.30.40",
        "http://localhost:9000",      "http://[::1]:8081",
    };
    for (const std::string& address : accepted) {
        SCOPED_TRACE(address);
        EXPECT_EQ(AppSettings::addressProblem(address), "");
    }
}

TEST(AppSettingsTest, KeysOfAnyNonEmptyLengthAreAccepted) {
    // Keys are described as 39 characters, but deployers' keys vary: only emptiness is wrong.
    for (const std::string& key : {std::string("k"), std::string(39, 'x'), std::string(120, 'y')}) {
        SCOPED_TRACE(key.size());
        nlohmann::json json = goodSettings();
        json["mapKitAPIKey"] = key;
        json["placesAPIKey"] = key;
        json["googleDirectionAPIKey"] = key;
        const auto settings = AppSettings::parse(json.dump(), "inline.json");
        ASSERT_TRUE(settings.ok()) << settings.error();
        EXPECT_EQ(settings->placesAPIKey, key);
    }
}

TEST(AppSettingsTest, FileIsChosenByFlagThenEnvironmentThenConfigurationDirectory) {
    test::TempDir config;
    ScopedEnvironment home("XDG_CONFIG_HOME", config.path().string());
    const fs::path fallback = config.path() / "peregra" / "settings.json";
    {
        ScopedEnvironment environment("PEREGRA_SETTINGS", std::nullopt);
        EXPECT_EQ(AppSettings::defaultFile(), fallback);
        EXPECT_EQ(AppSettings::settingsFile(std::nullopt), fallback);
        EXPECT_EQ(AppSettings::settingsFile(fs::path("/flag.json")), "/flag.json");
    }
    {
        ScopedEnvironment environment("PEREGRA_SETTINGS", "");  // empty counts as unset
        EXPECT_EQ(AppSettings::settingsFile(std::nullopt), fallback);
    }
    {
        ScopedEnvironment environment("PEREGRA_SETTINGS", "/from/environment.json");
        EXPECT_EQ(AppSettings::settingsFile(std::nullopt), "/from/environment.json");
        EXPECT_EQ(AppSettings::settingsFile(fs::path("/flag.json")), "/flag.json");
    }
}

}  // namespace
}  // namespace peregra
