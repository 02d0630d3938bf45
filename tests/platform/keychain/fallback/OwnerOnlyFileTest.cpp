// The owner-only credential file, and the shared store's choice of it where no Secret Service
// is reachable.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "platform/keychain/Keychain.h"
#include "platform/keychain/OwnerOnlyFile.h"
#include "support/AwaitCompletion.h"
#include "support/DiagnosticLines.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace peregra::platform::keychain {
namespace {

namespace fs = std::filesystem;
using foundation::Result;

// lstat looks at the path itself, so a symbolic link reports its own mode and not its target's.
// The mask drops the file type and the set-id and sticky bits, which leaves a value that compares
// directly with 0600 or 0700. If lstat fails, the expectation is recorded and the zeroed struct
// gives 0.
unsigned modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// A file that cannot be opened gives an empty string here and no failure, so callers check for the
// file first.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary that dies at the end of its statement, so the bytes are written and
// the file closed before its mode changes. Both modes are set with chmod because those given at
// creation pass through the umask. With the defaults the directory and file are private, so a case
// is refused only for the one thing it changes.
void put(const fs::path& path, const std::string& bytes, unsigned mode = 0600) {
    fs::create_directories(path.parent_path());
    ::chmod(path.parent_path().c_str(), 0700);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

TEST(OwnerOnlyFile, KeepsItemsInAPrivateFileReplacedWhole) {
    test::TempDir dir;
    const fs::path path = dir.path() / "data" / "credentials" / "credentials.json";
    OwnerOnlyFile file(path);

    // A missing file is a successful read of no value, not an error.
    ASSERT_TRUE(file.read("token").ok());
    EXPECT_EQ(file.read("token").value(), std::nullopt);  // no file yet
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(path));

    // Neither "data" nor "credentials" exists yet, so the first write has to create both
    // directories as well as the file.
    ASSERT_TRUE(file.write("token", "first").ok());
    EXPECT_EQ(modeOf(path.parent_path()), 0700U);
    EXPECT_EQ(modeOf(path), 0600U);
    // A reader that opened the old file keeps reading it whole: the new contents go to a new
    // file renamed over the old one, never into the old one.
    std::ifstream reader(path, std::ios::binary);
    // The accented letter and the quotes have to survive the JSON escaping on the way out and back
    // in.
    ASSERT_TRUE(file.write("token", "sécond \"quoted\"").ok());
    ASSERT_TRUE(file.write("other", "kept").ok());
    std::ostringstream old;
    old << reader.rdbuf();
    // The stream was opened between the first write and the next two, so it must still give
    // exactly the bytes of the first.
    EXPECT_EQ(old.str(), "{\"token\":\"first\"}");
    EXPECT_EQ(modeOf(path), 0600U);
    // A new object on the same path has to take the value from disk, not from anything the first
    // object might hold.
    EXPECT_EQ(OwnerOnlyFile(path).read("token").value(), "sécond \"quoted\"");

    ASSERT_TRUE(file.remove("token").ok());
    // The second removal finds no such item and still succeeds, so removal can be repeated.
    ASSERT_TRUE(file.remove("token").ok());
    EXPECT_EQ(file.read("token").value(), std::nullopt);
    EXPECT_EQ(file.read("other").value(), "kept");
    // Nothing but the file is left in its directory: no temporary file stays behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(entries, 1U);
}

// The directory exists beforehand with mode 0755, so the write has to narrow it and cannot rely on
// having created it.
TEST(OwnerOnlyFile, TightensItsOwnDirectory) {
    test::TempDir dir;
    const fs::path path = dir.path() / "credentials" / "credentials.json";
    fs::create_directories(path.parent_path());
    ::chmod(path.parent_path().c_str(), 0755);
    ASSERT_TRUE(OwnerOnlyFile(path).write("token", "t").ok());
    EXPECT_EQ(modeOf(path.parent_path()), 0700U);
}

// Each case puts something unacceptable at the path. Read, write and remove must all refuse it and
// leave its contents alone, and the same refusal must then come through Keychain as a single
// diagnostic line.
TEST(OwnerOnlyFile, RefusesAFileItDidNotWrite) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        // Text looked for both in the direct error and in the store's diagnostic line.
        const char* reason;
    };
    const Case cases[] = {
        {"not JSON", [](const fs::path& p) { put(p, "{\"token\": \"cut"); }, "is corrupt"},
        {"an array", [](const fs::path& p) { put(p, "[\"token\"]"); }, "is corrupt"},
        {"a number as item", [](const fs::path& p) { put(p, "{\"token\": 42}"); }, "is corrupt"},
        {"open to others", [](const fs::path& p) { put(p, "{\"token\": \"t\"}", 0644); },
         "open to other users"},
        {"a symbolic link",
         [](const fs::path& p) {
             // The link's target is well formed and private, so the link itself is the only ground
             // for refusal.
             put(p.parent_path() / "elsewhere.json", "{\"token\": \"t\"}");
             fs::create_symlink(p.parent_path() / "elsewhere.json", p);
         },
         "symbolic link"},
        {"a directory", [](const fs::path& p) { fs::create_directories(p); }, "not a regular file"},
        {"another user's",
         [](const fs::path& p) {
             put(p, "{\"token\": \"t\"}");
             // A fatal assertion inside a lambda leaves only the lambda, and the test body would
             // go on. The loop therefore skips this case unless it runs as root.
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0) << "changing the owner needs root";
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's" && ::geteuid() != 0) continue;
        test::TempDir dir;
        const fs::path path = dir.path() / "credentials" / "credentials.json";
        c.prepare(path);
        // is_regular_file follows links, so in the symbolic link case this holds the target's
        // text, and a write that went through the link would show up in the comparison below.
        const std::string before = fs::is_regular_file(path) ? contentsOf(path) : "";

        OwnerOnlyFile file(path);
        const auto read = file.read("token");
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().find(path.string()), std::string::npos) << read.error();
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
        // Writing must not repair a refused file by replacing it, because that would destroy
        // contents the class does not recognise as its own.
        EXPECT_FALSE(file.write("token", "new").ok());
        EXPECT_FALSE(file.remove("token").ok());
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(contentsOf(path), before);
        }

        // Through the store the refusal is one clear line, without the secret.
        test::DiagnosticLines lines;
        Keychain store("svc", Keychain::Backend::ownerOnlyFile, path);
        auto outcome = test::awaitCompletion<Result<std::monostate>>(
            [&](auto done) { store.write("token", "new-secret", std::move(done)); });
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->ok());
        ASSERT_EQ(lines.lines().size(), 1U);
        EXPECT_NE(lines.lines()[0].find(c.reason), std::string::npos) << lines.lines()[0];
        EXPECT_EQ(lines.lines()[0].find("new-secret"), std::string::npos);
    }
}

// A listening Unix socket at `path`, as a bus daemon leaves one.
int listenAt(const fs::path& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Binding creates the socket's entry in the directory, which is what the search for a bus has
    // to tell apart from a plain file.
    EXPECT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The descriptor passes to the caller, who closes it.
    return descriptor;
}

TEST(FallbackKeychain, ASessionBusIsLookedForWhereverTheBusLibraryWouldFindOne) {
    test::TempDir withSocket;
    const int socket = listenAt(withSocket.path() / "bus");
    test::TempDir withFile;
    std::ofstream(withFile.path() / "bus") << "not a socket";
    test::TempDir empty;
    struct Case {
        const char* what;
        // An absent value and an empty string are separate inputs: one case gives empty strings
        // for the address and display and still expects no bus.
        std::optional<std::string> address, display, runtime;
        bool conceivable;
    } const cases[] = {
        {"an address", "unix:path=/run/user/1000/bus", std::nullopt, empty.path().string(), true},
        {"the runtime directory's socket", std::nullopt, std::nullopt, withSocket.path().string(), true},
        {"an X display to start one for", std::nullopt, ":0", std::nullopt, true},
        {"a plain file named bus", std::nullopt, std::nullopt, withFile.path().string(), false},
        {"an empty runtime directory", "", "", empty.path().string(), false},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // All three variables are set for every case, so the session of the machine running the
        // test cannot decide a result.
        test::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", c.address);
        test::ScopedEnvironment display("DISPLAY", c.display);
        test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(Keychain::sessionBusConceivable(), c.conceivable) << c.what;
        // The implication runs one way only: without a conceivable bus no service can be reached,
        // but an address or a display does not promise that one answers.
        if (!c.conceivable) {
            EXPECT_FALSE(Keychain::secretServiceReachable()) << c.what;
        }
    }
    ::close(socket);
}

TEST(FallbackKeychain, TheSharedStoreUsesTheFileWithoutASecretServiceAndSaysSoOnce) {
    // No session bus here, whatever the machine running the test has.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/peregra-no-bus", 1);
    // An address is set, so a bus is conceivable by the rule of the test above, yet nothing exists
    // at that path to connect to.
    EXPECT_FALSE(Keychain::secretServiceReachable());

    test::DiagnosticLines lines;
    Keychain& store = Keychain::shared();
    // This is fatal because going on with another backend would write the test's token into the
    // user's real store.
    ASSERT_EQ(store.backend(), Keychain::Backend::ownerOnlyFile);
    const std::string secret = "fallback-secret-token";
    auto wrote = test::awaitCompletion<Result<std::monostate>>(
        [&](auto done) { store.write("token", secret, std::move(done)); });
    ASSERT_TRUE(wrote && wrote->ok());
    auto read = test::awaitCompletion<Result<std::optional<std::string>>>(
        [&](auto done) { store.read("token", std::move(done)); });
    ASSERT_TRUE(read && read->ok());
    EXPECT_EQ(read->value(), secret);

    const fs::path file = Keychain::defaultFallbackFile();
    EXPECT_EQ(modeOf(file), 0600U);
    EXPECT_EQ(modeOf(file.parent_path()), 0700U);
    // One write and one read have gone through by now, so a notice given per operation would make
    // two lines or more.
    ASSERT_EQ(lines.lines().size(), 1U);
    EXPECT_NE(lines.lines()[0].find("no Secret Service"), std::string::npos) << lines.lines()[0];
    EXPECT_NE(lines.lines()[0].find(file.string()), std::string::npos) << lines.lines()[0];
    for (const std::string& line : lines.lines()) EXPECT_EQ(line.find(secret), std::string::npos);
}

}  // namespace
}  // namespace peregra::platform::keychain
