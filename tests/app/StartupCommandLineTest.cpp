/*
 * Checks how parseCommandLine turns an argument list into options or an error message, without
 * starting a process. The first test runs a table: each row is put behind a program name, parsed,
 * and compared either with a piece of the error or with the expected settings file, data directory
 * and help flag. The second test compares whole error messages, then tries values and spellings
 * that are easy to misread. Each call parses a list of its own, so no case depends on an earlier
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/MainInterface.h"

namespace peregra {
namespace {

namespace fs = std::filesystem;

// A row with a failure is checked for its message alone. In the other rows an empty settingsFile
// or dataDirectory means the option must come back unset, not that it goes unchecked.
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
        // The program name goes first, as in argv: {"--settings", "a.json"} is parsed as
        // {"peregra", "--settings", "a.json"}.
        std::vector<std::string> arguments{"peregra"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto options = parseCommandLine(arguments);
        // A refused line has no options to read, so the row ends here. ASSERT rather than EXPECT,
        // because error() is read right after it.
        if (c.failure) {
            ASSERT_FALSE(options.ok());
            EXPECT_NE(options.error().find(*c.failure), std::string::npos) << options.error();
            continue;
        }
        ASSERT_TRUE(options.ok()) << options.error();
        // Both sides are optionals, so an unset option matches only an unset expectation, and a
        // path that appears unasked fails the row.
        EXPECT_EQ(options->settingsFile,
                  c.settingsFile ? std::optional<fs::path>(*c.settingsFile) : std::nullopt);
        EXPECT_EQ(options->dataDirectory,
                  c.dataDirectory ? std::optional<fs::path>(*c.dataDirectory) : std::nullopt);
        EXPECT_EQ(options->showHelp, c.showHelp);
        // No row asks for the version or the simulated keyboard, so both must stay off in every
        // accepted row.
        EXPECT_FALSE(options->showVersion);
        EXPECT_FALSE(options->simulatedKeyboard) << "the platform's keyboard unless asked";
    }
    // This flag takes no value, and it must not disturb the directory read just before it.
    const auto simulated = parseCommandLine({"peregra", "--data-dir", "/tmp/d", "--simulated-keyboard"});
    ASSERT_TRUE(simulated.ok()) << simulated.error();
    EXPECT_TRUE(simulated->simulatedKeyboard);
    EXPECT_EQ(simulated->dataDirectory, fs::path("/tmp/d"));
    const auto version = parseCommandLine({"peregra", "--version"});
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_TRUE(version->showVersion);
    EXPECT_FALSE(version->showHelp);
}

// Messages are told from what was written, whatever words the parser uses for its errors; the
// parser's own help and version names are understood too.
TEST(StartupCommandLineTest, NamesTheOptionThatLacksItsValue) {
    // Here the whole message must match. The second row gives --settings its value inline, so the
    // complaint is about --data-dir. The third writes a long name with one dash, and the message
    // still names it with two. In the last, /tmp/d satisfies --data-dir, which leaves --replay as
    // the unknown one.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } refused[] = {
        {{"--location-replay"}, "option --location-replay needs a file"},
        {{"--settings=a.json", "--data-dir"}, "option --data-dir needs a directory"},
        {{"-settings"}, "option --settings needs a file"},
        {{"--data-dir", "/tmp/d", "--replay"}, "unknown option --replay"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments{"peregra"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto options = parseCommandLine(arguments);
        ASSERT_FALSE(options.ok());
        EXPECT_EQ(options.error(), c.message);
    }
    // The next word is the value, even one that looks like an option.
    const auto taken = parseCommandLine({"peregra", "--settings", "--data-dir"});
    ASSERT_TRUE(taken.ok()) << taken.error();
    // The second word was used up as a file name, so it is not reported as an option that lacks
    // its directory.
    EXPECT_EQ(taken->settingsFile, fs::path("--data-dir"));

    const auto shortVersion = parseCommandLine({"peregra", "-v"});
    ASSERT_TRUE(shortVersion.ok()) << shortVersion.error();
    EXPECT_TRUE(shortVersion->showVersion);
    // The longer help name sets the same showHelp flag as --help and -h.
    const auto helpAll = parseCommandLine({"peregra", "--help-all"});
    ASSERT_TRUE(helpAll.ok()) << helpAll.error();
    EXPECT_TRUE(helpAll->showHelp);
}

}  // namespace
}  // namespace peregra
