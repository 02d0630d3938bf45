#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/MainInterface.h"

namespace peregra {
namespace {

namespace fs = std::filesystem;

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name
    std::optional<std::string> failure;  // a piece of the message, when it must fail
    std::optional<std::string> settingsFile;
    std::optional<std::string> dataDirectory;
    bool showHelp = false;
};

// The command line as the Qt application leaves it: Qt's own options are already gone (the
// process tests run them through the executable).
TEST(StartupCommandLineTest, ReadsOwnOptionsAndRefusesTheRest) {
    const std::vector<CommandLineCase> cases = {
        {"nothing", {}, std::nullopt, std::nullopt, std::nullopt, false},
        {"settings", {"--settings", "a.json"}, std::nullopt, "a.json", std::nullopt, false},
        {"settings inline", {"--settings=b.json"}, std::nullopt, "b.json", std::nullopt, false},
        {"data dir", {"--data-dir", "/tmp/d"}, std::nullopt, std::nullopt, "/tmp/d", false},
        {"help", {"--help"}, std::nullopt, std::nullopt, std::nullopt, true},
        {"short help", {"-h"}, std::nullopt, std::nullopt, std::nullopt, true},
        {"unknown option with a value",
         {"--colour=red"},
         "unknown option --colour",
         std::nullopt,
         std::nullopt,
         false},
        {"unknown option", {"--verbose"}, "unknown option --verbose", std::nullopt, std::nullopt, false},
        {"unknown single-dash option", {"-x"}, "unknown option -x", std::nullopt, std::nullopt, false},
        {"settings without a file",
         {"--settings"},
         "--settings needs a file",
         std::nullopt,
         std::nullopt,
         false},
        {"settings with an empty file",
         {"--settings="},
         "--settings needs a file",
         std::nullopt,
         std::nullopt,
         false},
        {"data dir without a directory",
         {"--data-dir", ""},
         "--data-dir needs a directory",
         std::nullopt,
         std::nullopt,
         false},
        {"stray argument",
         {"settings.json"},
         "unexpected argument settings.json",
         std::nullopt,
         std::nullopt,
         false},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"peregra"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto options = parseCommandLine(arguments);
        if (c.failure) {
            ASSERT_FALSE(options.ok());
            EXPECT_NE(options.error().find(*c.failure), std::string::npos) << options.error();
            continue;
        }
        ASSERT_TRUE(options.ok()) << options.error();
        EXPECT_EQ(options->settingsFile,
                  c.settingsFile ? std::optional<fs::path>(*c.settingsFile) : std::nullopt);
        EXPECT_EQ(options->dataDirectory,
                  c.dataDirectory ? std::optional<fs::path>(*c.dataDirectory) : std::nullopt);
        EXPECT_EQ(options->showHelp, c.showHelp);
        EXPECT_FALSE(options->showVersion);
        EXPECT_FALSE(options->simulatedKeyboard) << "the platform's keyboard unless asked";
    }
    const auto simulated = parseCommandLine({"peregra", "--data-dir", "/tmp/d", "--simulated-keyboard"});
    ASSERT_TRUE(simulated.ok()) << simulated.error();
    EXPECT_TRUE(simulated->simulatedKeyboard);
    EXPECT_EQ(simulated->dataDirectory, fs::path("/tmp/d"));
    const auto version = parseCommandLine({"peregra", "--version"});
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_TRUE(version->showVersion);
    EXPECT_FALSE(version->showHelp);
}

}  // namespace
}  // namespace peregra
