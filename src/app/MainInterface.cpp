#include "app/MainInterface.h"

#include <QCoreApplication>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/MainScreens.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"

namespace peregra {

namespace fs = std::filesystem;
using platform::foundation::Result;

namespace {

constexpr int badUsageStatus = 2;

// Qt's own command-line options (Gui and Widgets), without their leading dash. Qt takes them
// with one dash or two.
constexpr std::array qtOptionsWithValue{
    std::string_view("platform"),
    std::string_view("platformpluginpath"),
    std::string_view("platformtheme"),
    std::string_view("plugin"),
    std::string_view("qwindowgeometry"),
    std::string_view("geometry"),
    std::string_view("qwindowtitle"),
    std::string_view("title"),
    std::string_view("qwindowicon"),
    std::string_view("icon"),
    std::string_view("session"),
    std::string_view("display"),
    std::string_view("name"),
    std::string_view("style"),
    std::string_view("stylesheet"),
};
constexpr std::array qtFlags{
    std::string_view("reverse"), std::string_view("widgetcount"), std::string_view("nograb"),
    std::string_view("dograb"),  std::string_view("sync"),        std::string_view("testability"),
};
// Options that Qt also reads in the form "-option=value".
constexpr std::array qtOptionsWithInlineValue{
    std::string_view("style"),
    std::string_view("stylesheet"),
    std::string_view("qmljsdebugger"),
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view candidate : names) {
        if (candidate == name) return true;
    }
    return false;
}

std::optional<fs::path> environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

}  // namespace

Result<StartupOptions> parseCommandLine(const std::vector<std::string>& arguments) {
    StartupOptions options;
    options.platformArguments.push_back(arguments.empty() ? std::string("peregra") : arguments[0]);

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];

        // Our own options: --name VALUE or --name=VALUE.
        enum class Match { other, taken, missingValue };
        const auto ownOption = [&](std::string_view name, std::optional<fs::path>& target) {
            const std::string flag = "--" + std::string(name);
            std::string value;
            if (argument == flag) {
                if (i + 1 >= arguments.size()) return Match::missingValue;
                value = arguments[++i];
            } else if (argument.rfind(flag + "=", 0) == 0) {
                value = argument.substr(flag.size() + 1);
            } else {
                return Match::other;
            }
            if (value.empty()) return Match::missingValue;
            target = fs::path(value);
            return Match::taken;
        };
        const Match settings = ownOption("settings", options.settingsFile);
        if (settings == Match::missingValue) {
            return Result<StartupOptions>::failure("option --settings needs a file");
        }
        if (settings == Match::taken) continue;
        const Match dataDirectory = ownOption("data-dir", options.dataDirectory);
        if (dataDirectory == Match::missingValue) {
            return Result<StartupOptions>::failure("option --data-dir needs a directory");
        }
        if (dataDirectory == Match::taken) continue;
        const Match replay = ownOption("location-replay", options.locationReplay);
        if (replay == Match::missingValue) {
            return Result<StartupOptions>::failure("option --location-replay needs a file");
        }
        if (replay == Match::taken) continue;
        if (argument == "--help" || argument == "-h") {
            options.showHelp = true;
            continue;
        }

        if (argument.size() > 1 && argument[0] == '-') {
            std::string_view name(argument);
            name.remove_prefix(name.rfind("--", 0) == 0 ? 2 : 1);
            const std::size_t equals = name.find('=');
            if (equals != std::string_view::npos &&
                contains(qtOptionsWithInlineValue, name.substr(0, equals))) {
                options.platformArguments.push_back(argument);
                continue;
            }
            if (contains(qtFlags, name)) {
                options.platformArguments.push_back(argument);
                continue;
            }
            if (contains(qtOptionsWithValue, name)) {
                if (i + 1 >= arguments.size()) {
                    return Result<StartupOptions>::failure("option " + argument + " needs a value");
                }
                options.platformArguments.push_back(argument);
                options.platformArguments.push_back(arguments[++i]);
                continue;
            }
            return Result<StartupOptions>::failure("unknown option " + argument);
        }
        return Result<StartupOptions>::failure("unexpected argument " + argument);
    }
    return options;
}

std::string usageText() {
    return "Usage: peregra [--settings FILE] [--data-dir DIR] [--location-replay FILE] [Qt options]\n"
           "\n"
           "  --settings FILE  read the settings from FILE; without it from $PEREGRA_SETTINGS,\n"
           "                   else from " +
           AppSettings::defaultFile().string() +
           "\n"
           "  --data-dir DIR   keep the local store in DIR; without it in $PEREGRA_DATA_DIR,\n"
           "                   else in the user's data directory\n"
           "  --location-replay FILE\n"
           "                   replay the NMEA log FILE as the user's position; without it\n"
           "                   $PEREGRA_LOCATION_REPLAY, else the settings' locationReplayFile,\n"
           "                   else the system's location service\n"
           "  --help           show this text\n"
           "\n"
           "Qt's own options (-platform NAME, -style NAME, -reverse, ...) go to Qt.\n";
}

int runApplication(int argc, char** argv) {
    // Fixed before any standard path is asked for, so that the user's directories are the same
    // whatever the executable is called. The organisation stays empty: the directories are then
    // plain ".../peregra" ones, next to the default settings file.
    QCoreApplication::setApplicationName(QStringLiteral("peregra"));

    const std::vector<std::string> arguments(argv, argv + argc);
    Result<StartupOptions> parsed = parseCommandLine(arguments);
    if (!parsed.ok()) {
        std::fprintf(stderr, "peregra: %s\nTry 'peregra --help'.\n", parsed.error().c_str());
        return badUsageStatus;
    }
    StartupOptions& options = parsed.value();
    if (options.showHelp) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    const fs::path settingsFile = AppSettings::settingsFile(options.settingsFile);
    Result<AppSettings> settings = AppSettings::load(settingsFile);
    if (!settings.ok()) {
        std::fprintf(stderr, "peregra: %s\n", settings.error().c_str());
        return badUsageStatus;
    }
    AppSettings::setCurrent(std::move(settings).value());

    // Before anything can open the store.
    if (!options.dataDirectory) options.dataDirectory = environmentPath("PEREGRA_DATA_DIR");
    if (options.dataDirectory) {
        platform::foundation::setApplicationDataDirectory(*options.dataDirectory);
    }

    if (!options.locationReplay) options.locationReplay = environmentPath("PEREGRA_LOCATION_REPLAY");
    if (!options.locationReplay) options.locationReplay = AppSettings::current().locationReplayFile;
    if (options.locationReplay) platform::location::LocationManager::useReplay(*options.locationReplay);

    // Qt keeps argc and argv for the life of its application object: both live to the end of
    // this function, past the application loop.
    std::vector<char*> platformArgv;
    for (std::string& argument : options.platformArguments) platformArgv.push_back(argument.data());
    int platformArgc = static_cast<int>(platformArgv.size());
    platformArgv.push_back(nullptr);

    return platform::ui::applicationMain(
        platformArgc, platformArgv.data(),
        [] { return std::make_unique<AppDelegate>(AppSettings::current()); }, loadMainInterface);
}

}  // namespace peregra
