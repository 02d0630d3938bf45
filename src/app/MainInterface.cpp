#include "app/MainInterface.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/MainScreens.h"
#include "app/Translations.h"
#include "app/WindowPlacement.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "store/CoreDataManager.h"

namespace peregra {

namespace fs = std::filesystem;
using platform::foundation::Result;

namespace {

constexpr int badUsageStatus = 2;

std::optional<fs::path> environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

}  // namespace

namespace {

// An option that takes a value, with what the value is, for the message when it is missing.
struct ValueOption {
    QCommandLineOption option;
    const char* value;
};

// The word of `words` (the program first) naming the option `name` as the user wrote it, with
// its dashes and without a value; null when there is none before a "--".
const QString* writtenOption(const QStringList& words, const QString& name) {
    for (auto word = words.begin() + 1; word != words.end() && *word != QLatin1String("--"); ++word) {
        const QString option = word->section('=', 0, 0);
        if (option == "-" + name || option == "--" + name) return &*word;
    }
    return nullptr;
}

// Why the parser refused `words`, told from what was written and the options' definitions: an
// unknown option, an option without its value, or else the parser's own words.
std::string refusal(const QCommandLineParser& parser, const QStringList& words,
                    const std::vector<ValueOption>& valueOptions) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().front();
        const QString* written = writtenOption(words, name);
        return "unknown option " + (written ? written->section('=', 0, 0) : "--" + name).toStdString();
    }
    // The parser takes the next word as the value, so only an option last of all, without "=",
    // can lack one.
    const QString& last = words.back();
    for (const ValueOption& valueOption : valueOptions) {
        const QString name = valueOption.option.names().front();
        if (words.size() > 1 && (last == "-" + name || last == "--" + name)) {
            return "option --" + name.toStdString() + " needs " + valueOption.value;
        }
    }
    return parser.errorText().toStdString();
}

}  // namespace

Result<StartupOptions> parseCommandLine(const std::vector<std::string>& arguments) {
    QStringList words;
    for (const std::string& argument : arguments) words << QString::fromStdString(argument);
    if (words.isEmpty()) words << QStringLiteral("peregra");

    QCommandLineParser parser;
    // "-x" is the option "x", not the letters x: Qt's own single-dash options are gone by now.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("FILE"));
    const QCommandLineOption dataDirectory(QStringLiteral("data-dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption replay(QStringLiteral("location-replay"), {}, QStringLiteral("FILE"));
    const QCommandLineOption simulatedKeyboard(QStringLiteral("simulated-keyboard"));
    parser.addOptions({settings, dataDirectory, replay, simulatedKeyboard});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const std::vector<ValueOption> valueOptions{
        {settings, "a file"}, {dataDirectory, "a directory"}, {replay, "a file"}};

    const auto failure = [](const std::string& message) { return Result<StartupOptions>::failure(message); };
    if (!parser.parse(words)) return failure(refusal(parser, words, valueOptions));
    if (!parser.positionalArguments().isEmpty()) {
        return failure("unexpected argument " + parser.positionalArguments().front().toStdString());
    }

    StartupOptions options;
    options.showHelp = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    options.showVersion = parser.isSet(version);
    options.simulatedKeyboard = parser.isSet(simulatedKeyboard);
    // An empty value ("--settings=") is no value either.
    std::optional<fs::path>* paths[] = {&options.settingsFile, &options.dataDirectory,
                                        &options.locationReplay};
    for (std::size_t i = 0; i < valueOptions.size(); ++i) {
        const QCommandLineOption& option = valueOptions[i].option;
        if (!parser.isSet(option)) continue;
        const QString value = parser.value(option);
        if (value.isEmpty()) {
            return failure("option --" + option.names().front().toStdString() + " needs " +
                           valueOptions[i].value);
        }
        *paths[i] = fs::path(value.toStdString());
    }
    return options;
}

std::string usageText() {
    return QCoreApplication::translate(
               "peregra::MainInterface",
               "Usage: peregra [--settings FILE] [--data-dir DIR] [--location-replay FILE]\n"
               "               [--simulated-keyboard] [Qt options]\n"
               "\n"
               "  --settings FILE  read the settings from FILE; without it from $PEREGRA_SETTINGS,\n"
               "                   else from %1\n"
               "  --data-dir DIR   keep the local store in DIR; without it in $PEREGRA_DATA_DIR,\n"
               "                   else in the user's data directory\n"
               "  --location-replay FILE\n"
               "                   replay the NMEA log FILE as the user's position; without it\n"
               "                   $PEREGRA_LOCATION_REPLAY, else the settings' locationReplayFile,\n"
               "                   else the system's location service\n"
               "  --simulated-keyboard\n"
               "                   draw a keyboard in the window while a field is edited, in\n"
               "                   place of the platform's own on-screen keyboard\n"
               "  --help           show this text\n"
               "  --version        show the version\n"
               "\n"
               "Qt's own options (-platform NAME, -style NAME, -reverse, ...) go to Qt.\n")
        .arg(QString::fromStdString(AppSettings::defaultFile().string()))
        .toStdString();
}

int runApplication(int argc, char** argv) {
    // Fixed before any standard path is asked for, so that the user's directories are the same
    // whatever the executable is called. The organisation stays empty: the directories are then
    // plain ".../peregra" ones, next to the default settings file.
    QCoreApplication::setApplicationName(QStringLiteral("peregra"));

    // Qt takes its own options out of argc and argv; it keeps both for the life of the loop.
    platform::ui::ApplicationLoop loop(argc, argv);
    // The texts follow the system's locale (LANG, LC_ALL, LC_MESSAGES), from --help on.
    installTranslations();
    Result<StartupOptions> parsed = parseCommandLine(loop.arguments());
    if (!parsed.ok()) {
        std::fprintf(stderr, "peregra: %s\nTry 'peregra --help'.\n", parsed.error().c_str());
        return badUsageStatus;
    }
    StartupOptions& options = parsed.value();
    if (options.showHelp) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::fputs("peregra " PEREGRA_VERSION "\n", stdout);
        return 0;
    }

    const fs::path settingsFile = AppSettings::settingsFile(options.settingsFile);
    Result<AppSettings> settings = AppSettings::load(settingsFile);
    if (!settings.ok()) {
        std::fprintf(stderr, "peregra: %s\n", settings.error().c_str());
        return badUsageStatus;
    }
    const AppSettings& loaded = settings.value();

    // Before anything can open the store.
    if (!options.dataDirectory) options.dataDirectory = environmentPath("PEREGRA_DATA_DIR");
    if (options.dataDirectory) {
        platform::foundation::setApplicationDataDirectory(*options.dataDirectory);
    }

    if (!options.locationReplay) options.locationReplay = environmentPath("PEREGRA_LOCATION_REPLAY");
    if (!options.locationReplay) options.locationReplay = loaded.locationReplayFile;
    if (options.locationReplay) platform::location::LocationManager::useReplay(*options.locationReplay);

    platform::ui::keyboard::setSimulated(options.simulatedKeyboard);

    // For timing a start: PEREGRA_QUIT_AFTER_FIRST_PAINT ends the run once the window has been
    // painted the first time, with status 0.
    const bool quitAfterFirstPaint = environmentPath("PEREGRA_QUIT_AFTER_FIRST_PAINT").has_value();
    return loop.run([&loaded] { return std::make_unique<AppDelegate>(loaded, CoreDataManager::shared()); },
                    [quitAfterFirstPaint, &loaded](platform::ui::Application& application) {
                        loadMainInterface(application, makeAppServices(loaded, application));
                        // An offscreen run shows no window to the user: it neither takes nor
                        // leaves a size and position.
                        if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
                            keepWindowPlacement(application.window(), windowSettings());
                        }
                        if (quitAfterFirstPaint) application.window().afterFirstPaint(QCoreApplication::quit);
                    });
}

}  // namespace peregra
