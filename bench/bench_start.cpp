// Start to first painted window: the real peregra (offscreen, a temporary data directory and
// settings on loopback addresses) against a bare Qt Widgets window of the same size (bare_window),
// both started as processes the same way and ended by PEREGRA_QUIT_AFTER_FIRST_PAINT, alternately
// round by round (see Alternating.h). Each time runs from the spawn to the process's exit.
// The later start is also set against plain_login_window, the log-in screen's pieces in plain Qt
// Widgets, which is in turn set against the bare window: what of the ratio showing them costs.
// - a later start: the data directory is kept from the start before, as on a user's machine;
// - a first start: a fresh data directory each round, so the store is made and filled.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Alternating.h"

extern char** environ;

namespace {

namespace bench = peregra::bench;
namespace fs = std::filesystem;

// The environment of both sides: this one's, on the offscreen platform, quitting after the paint.
std::vector<std::string> childEnvironment(const fs::path& runtimeDirectory) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.starts_with("QT_QPA_PLATFORM=") || text.starts_with("XDG_RUNTIME_DIR=") ||
            text.starts_with("PEREGRA_")) {
            continue;
        }
        variables.push_back(text);
    }
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory.string());
    variables.push_back("PEREGRA_QUIT_AFTER_FIRST_PAINT=1");
    return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Seconds from the spawn of `arguments` to its exit; a run that fails ends the benchmark.
double runOnce(std::vector<std::string> arguments, std::vector<std::string> environment) {
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The application's diagnostic lines are not the benchmark's.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = 0;
    const double seconds = bench::secondsOf([&] {
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            std::perror(argv[0]);
            std::exit(1);
        }
        waitpid(child, &status, 0);
    });
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end with status 0\n", argv[0]);
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 31;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
    }
    const fs::path directory =
        fs::temp_directory_path() / ("peregra-bench-start-" + std::to_string(getpid()));
    fs::create_directories(directory / "runtime");
    fs::permissions(directory / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const fs::path settings = directory / "settings.json";
    std::ofstream(settings) << R"({
  "routeServerBaseURL": "http://127.0.0.1:9",
  "mapKitAPIKey": "bench-maps-key",
  "placesAPIKey": "bench-places-key",
  "googleDirectionAPIKey": "bench-directions-key",
  "directionsServiceBaseURL": "http://127.0.0.1:9",
  "navigationLinkBaseURL": "http://127.0.0.1:9"
})";
    const auto environment = childEnvironment(directory / "runtime");
    const auto peregra = [&](const fs::path& data) {
        return runOnce({PEREGRA_EXECUTABLE, "--settings", settings.string(), "--data-dir", data.string()},
                       environment);
    };
    const auto bare = [&] { return runOnce({BARE_WINDOW_EXECUTABLE}, environment); };

    const fs::path kept = directory / "data";
    bench::report("later start to first paint / bare window",
                  bench::alternate(
                      rounds, [&] { return peregra(kept); }, bare));
    // The same start against the log-in screen's pieces in plain Qt (plain_login_window), and
    // that window against the bare one: how much of the ratio any Qt program showing them pays.
    const auto plain = [&] { return runOnce({PLAIN_LOGIN_EXECUTABLE}, environment); };
    bench::report("later start to first paint / plain log-in window",
                  bench::alternate(
                      rounds, [&] { return peregra(kept); }, plain));
    bench::report("plain log-in window / bare window", bench::alternate(rounds, plain, bare));
    int fresh = 0;
    bench::report(
        "first start to first paint / bare window",
        bench::alternate(
            rounds, [&] { return peregra(directory / ("fresh-" + std::to_string(++fresh))); }, bare));
    fs::remove_all(directory);
    return 0;
}
