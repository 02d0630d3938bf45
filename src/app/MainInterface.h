#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace peregra {

// What the command line asks of a run.
struct StartupOptions {
    std::optional<std::filesystem::path> settingsFile;    // --settings FILE
    std::optional<std::filesystem::path> dataDirectory;   // --data-dir DIR
    std::optional<std::filesystem::path> locationReplay;  // --location-replay FILE
    bool simulatedKeyboard = false;                       // --simulated-keyboard
    bool showHelp = false;                                // --help, -h
    bool showVersion = false;                             // --version
};

// Reads the arguments of a run as the Qt application leaves them (its own options taken out),
// the program name first. Options may be written "--settings FILE" or "--settings=FILE". An
// unknown option, a missing value or a stray argument fails with a message for the user.
platform::foundation::Result<StartupOptions> parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string usageText();

// Starts Peregra: makes the Qt application (which takes Qt's options), reads the rest of the
// command line and the settings, points the data directory, runs the application loop with
// AppDelegate and loads the main interface. Returns the process's exit
// status: 2 for a bad command line or bad settings (after one message on standard error), 0
// after --help or --version, else the application loop's status.
int runApplication(int argc, char** argv);

}  // namespace peregra
