/*
 * Runs a private PostgreSQL server for the tests by spawning the installed command-line programs
 * and passing the resulting databases on as connection strings. The constructor finds the
 * programs, makes a temporary directory, starts a watchdog shell and only then runs initdb and
 * pg_ctl; the destructor undoes this in an order that matters. Every program except the watchdog
 * goes through run, which switches user when needed and turns a failure into an exception carrying
 * the logs. sharedPostgres creates one instance on first demand, under a mutex, and a googletest
 * environment destroys it after the tests.
 */
#include "PostgresCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace peregra::test {

namespace {

// The newest installed PostgreSQL's programs, or those of PEREGRA_POSTGRES_BIN.
std::filesystem::path findBinaries() {
    const auto usable = [](const std::filesystem::path& directory) {
        return ::access((directory / "initdb").c_str(), X_OK) == 0 &&
               ::access((directory / "pg_ctl").c_str(), X_OK) == 0;
    };
    // A directory named in the variable is binding: if it lacks the programs this throws instead
    // of quietly using another installation. An empty value counts as unset.
    if (const char* given = std::getenv("PEREGRA_POSTGRES_BIN"); given != nullptr && given[0] != '\0') {
        if (usable(given)) return given;
        throw std::runtime_error(std::string("PEREGRA_POSTGRES_BIN=") + given +
                                 " holds no initdb and pg_ctl");
    }
    std::filesystem::path best;
    int bestVersion = -1;
    // With an error code, a missing /usr/lib/postgresql yields an empty loop instead of an
    // exception, so the more helpful message below is reached.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        // Versions are compared as numbers, so 15 beats 9, which a comparison of the names as text
        // would get wrong. A name that doesn't start with a number counts as 0 and is taken only
        // if nothing better is usable.
        const auto version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && usable(entry.path() / "bin")) {
            bestVersion = version;
            best = entry.path() / "bin";
        }
    }
    if (best.empty()) {
        throw std::runtime_error(
            "no initdb and pg_ctl under /usr/lib/postgresql/*/bin: install postgresql-15 "
            "(scripts/install-deps) or name their folder in PEREGRA_POSTGRES_BIN");
    }
    return best;
}

// Runs a program with its output appended to `log`; its exit status.
int spawn(const std::vector<std::string>& arguments, const std::filesystem::path& log, int input = -1) {
    // The pointers refer to the strings in `arguments`, which outlive the spawn call. The list
    // must end with a null pointer.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        // The duplicate made as descriptor 0 does not inherit the close-on-exec flag, so the child
        // keeps its input although the pipe was opened with O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the opening of descriptor 1, because it copies whatever that is at this moment;
    // this sends errors to the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    // With an input given, the program is left running and its process id is returned in place of
    // an exit status. The watchdog relies on this, as waiting for it here would block until the
    // pipe closes.
    if (input >= 0) return pid;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A program ended by a signal has no exit status and is reported as -1, like one that could
    // not be spawned.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// The programs are looked up before the directory exists, so a failed lookup leaves nothing
// behind. After that, a constructor that throws gets no destructor call, which is why the later
// failure paths remove the directory themselves.
PostgresCluster::PostgresCluster() : binaries_(findBinaries()) {
    // The socket's path must stay short (about 100 bytes), so not under a long TMPDIR.
    char pattern[] = "/tmp/peregra-postgres-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    directory_ = pattern;
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr) {
            std::filesystem::remove_all(directory_);
            throw std::runtime_error(
                "the tests run as root, and PostgreSQL refuses root: they need the postgres user that "
                "the postgresql package makes");
        }
        // mkdtemp makes the directory accessible to its owner only, so without the change of owner
        // the postgres user could not create the data directory in it.
        if (::chown(directory_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            std::filesystem::remove_all(directory_);
            throw std::runtime_error("cannot give " + directory_.string() + " to the postgres user");
        }
        asPostgresUser_ = true;
    }
    const auto data = (directory_ / "data").string();
    const auto pgCtl = (binaries_ / "pg_ctl").string();
    // Should the test process end without stopping the server (a crash, a time-out's kill), the
    // watchdog, which waits for the end of this pipe, stops it and removes the directory.
    int pipe[2];
    // Close-on-exec keeps the pipe's write end out of the programs spawned later. If the database
    // server inherited it, the pipe would stay open after the test process died and the watchdog
    // would never wake.
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        const auto prefix =
            asPostgresUser_ ? std::string("/usr/sbin/runuser -u postgres -- ") : std::string();
        // Nothing is ever written to the pipe, so `read` returns only when the last write end
        // closes, which the system also does for a process that crashes or is killed.
        const auto script = "read _; " + prefix + "'" + pgCtl + "' stop -D '" + data +
                            "' -m immediate; rm -rf '" + directory_.string() + "'";
        watchdog_ = pipe[1];
        spawn({"/bin/sh", "-c", script}, "/dev/null", pipe[0]);
        ::close(pipe[0]);
    }
    try {
        run({(binaries_ / "initdb").string(), "-D", data, "-U", "peregra", "--auth=trust", "-E", "UTF8",
             "--locale=C", "--no-sync"},
            "initdb");
        // Durability is of no use to a test's database; speed is.
        run({pgCtl, "start", "-D", data, "-w", "-t", "60", "-l", (directory_ / "server.log").string(), "-o",
             "-c listen_addresses='' -c unix_socket_directories='" + directory_.string() +
                 "' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300"},
            "pg_ctl start");
        // Set only after pg_ctl, which waits up to 60 seconds because of -w and -t, has reported
        // the server ready; the destructor stops the server only in that case.
        started_ = true;
    } catch (...) {
        std::filesystem::remove_all(directory_);
        throw;
    }
}

PostgresCluster::~PostgresCluster() {
    if (started_) {
        try {
            run({(binaries_ / "pg_ctl").string(), "stop", "-D", (directory_ / "data").string(), "-m", "fast",
                 "-w"},
                "pg_ctl stop");
        } catch (const std::exception& error) {
            // An exception leaving a destructor would end the whole process, so a failed stop is
            // recorded as a test failure instead.
            ADD_FAILURE() << error.what();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    // Closing the pipe wakes the watchdog, so it comes last: by now the server has been stopped
    // and the directory removed. Closed earlier, the watchdog's immediate stop would race with the
    // orderly one.
    if (watchdog_ >= 0) ::close(watchdog_);
}

void PostgresCluster::run(const std::vector<std::string>& arguments, const std::string& what) const {
    std::vector<std::string> command;
    if (asPostgresUser_) command = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto log = directory_ / "commands.log";
    if (spawn(command, log) != 0) {
        // A log that doesn't exist yet reads as empty text, so this also works for failures before
        // the server has written anything.
        throw std::runtime_error(what + " failed: " + contents(log) + contents(directory_ / "server.log"));
    }
}

std::string PostgresCluster::connectionString(const std::string& database) const {
    // The host parameter is a directory, which libpq takes as the place of a Unix socket.
    // dropDatabase cuts the name back out of this form, so the two must change together.
    return "postgresql:///" + database + "?host=" + directory_.string() + "&user=peregra";
}

std::string PostgresCluster::createDatabase() {
    const auto name = "test_" + std::to_string(++databases_);
    run({(binaries_ / "createdb").string(), "-h", directory_.string(), "-U", "peregra", name}, "createdb");
    return connectionString(name);
}

void PostgresCluster::dropDatabase(const std::string& connectionString) {
    const auto start = connectionString.find("///") + 3;
    const auto name = connectionString.substr(start, connectionString.find('?') - start);
    // Without --force, dropdb refuses a database that still has connections, and closing those is
    // part of what this method offers.
    run({(binaries_ / "dropdb").string(), "-h", directory_.string(), "-U", "peregra", "--force", name},
        "dropdb");
}

namespace {

std::mutex sharedMutex;
std::unique_ptr<PostgresCluster> shared;
std::string sharedProblem;
// Remembers the attempt, not its success: after a failure later callers get the stored problem at
// once instead of going through another start.
bool sharedTried = false;

// Stops the shared server when the process's tests end, also when some failed.
class PostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        std::lock_guard lock(sharedMutex);
        shared.reset();
    }
};

// Registers the environment during static initialisation, before the tests run. Googletest takes
// ownership of the object, so it is not deleted here.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

}  // namespace

PostgresCluster* sharedPostgres(std::string& problem) {
    std::lock_guard lock(sharedMutex);
    if (!sharedTried) {
        sharedTried = true;
        try {
            shared = std::make_unique<PostgresCluster>();
        } catch (const std::exception& error) {
            sharedProblem = std::string("PostgreSQL cannot be started for the tests: ") + error.what();
        }
    }
    problem = sharedProblem;
    return shared.get();
}

}  // namespace peregra::test
