// The executable's start: its options and the one line it stops with when it cannot serve.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <QProcess>

#include <fstream>
#include <sstream>

#include <QUrl>

#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "api/AccountCalls.h"
#include "api/CallSupport.h"
#include "model/DBLoginResponse.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "platform/net/HttpClient.h"
#include "support/AwaitCompletion.h"
#include "support/TempDir.h"

namespace {

// What one finished run of the executable left behind. The -1 stands until runServer fills in the
// real exit code.
struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Meant for runs that end by themselves: it blocks until the process exits, for at most 30
// seconds. The arguments go to the process as a list without a shell, so paths need no quoting.
Run runServer(const QStringList& arguments) {
    QProcess process;
    process.start(PEREGRA_SERVER_EXECUTABLE, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return Run{process.exitCode(), process.readAllStandardOutput().toStdString(),
               process.readAllStandardError().toStdString()};
}

// Looks for each name anywhere in the text, so the order and wording of the help may change
// freely.
TEST(ServerProcess, HelpListsEveryOption) {
    const auto run = runServer({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--host", "--port", "--database", "--places", "--extract", "--directions-key",
                               "--directions-key-file", "--tls-cert", "--tls-key", "--static", "--port-file",
                               "--keep-alive", "--trusted-proxy", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST(ServerProcess, VersionPrintsTheBuildsVersion) {
    const auto run = runServer({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // Adjacent literals are joined at compile time, so PEREGRA_VERSION must be defined as a quoted
    // string. The comparison is exact, down to the newline.
    EXPECT_EQ(run.out, "peregra-server " PEREGRA_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

// Options that are refused end with exit code 2, and a database, data set or certificate that
// cannot be used ends with 1.
TEST(ServerProcess, StopsWithOneLineNamingWhatItCannotUse) {
    peregra::test::TempDir dir;
    const auto database = QString::fromStdString(dir.file("server.sqlite").string());
    const auto notADatabase = dir.file("text.sqlite");
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before a server opens it.
    std::ofstream(notADatabase) << "this is plain text, long enough to be read as a broken database header";
    const auto missing = QString::fromStdString(dir.file("missing.pem").string());
    // Another program's database, which must be left as it is.
    const auto foreign = dir.file("notes.sqlite");
    {
        // Opened and closed within its own block, so the table is in the file and no connection is
        // left when the bytes are recorded.
        sqlite3* db = nullptr;
        sqlite3_open(foreign.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    // Reads the whole file in binary mode, so the comparison at the end covers it byte for byte.
    const auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    };
    const auto foreignBefore = contents(foreign);
    // `line` is the expected start of the error output. It ends in a newline where the whole
    // message is known, and stops earlier where a reason that varies follows.
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        std::string line;
    };
    // Cases that are to fail late give valid values for what comes before: the TLS case has a
    // usable database, data set and extract, so that the certificate is what stops the start.
    const std::vector<Case> cases = {
        {"unknown option", {"--verbose"}, 2, "peregra-server: unknown option --verbose (see --help)\n"},
        {"plain HTTP beyond loopback",
         {"--host", "0.0.0.0"},
         2,
         "peregra-server: listening on 0.0.0.0 needs --tls-cert and --tls-key: plain HTTP is for loopback "
         "only\n"},
        {"not a database",
         {"--database", QString::fromStdString(notADatabase.string()), "--places", PEREGRA_SEED_PLACES},
         1,
         "peregra-server: cannot open the database " + notADatabase.string()},
        {"another program's database",
         {"--database", QString::fromStdString(foreign.string()), "--places", PEREGRA_SEED_PLACES},
         1,
         "peregra-server: cannot open the database " + foreign.string() +
             ": it is an SQLite database of another program\n"},
        {"a PostgreSQL server that does not answer",
         {"--database",
          "postgresql://walker:secret@/peregra?host=" + QString::fromStdString(dir.path().string()),
          "--places", PEREGRA_SEED_PLACES},
         1,
         "peregra-server: cannot open the PostgreSQL database peregra on " + dir.path().string() + ": "},
        {"no data set",
         {"--database", database, "--places", missing},
         1,
         "peregra-server: cannot seed the places from " + missing.toStdString()},
        {"a TLS key that cannot be read",
         {"--database", database, "--places", PEREGRA_SEED_PLACES, "--extract", PEREGRA_CITY_EXTRACT,
          "--port", "0", "--tls-cert", missing, "--tls-key", missing},
         1,
         "peregra-server: cannot use the TLS certificate " + missing.toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = runServer(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Position 0 makes this a prefix test. With the newline count below it, the output must be
        // this one line and nothing more.
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Matters for the PostgreSQL case, whose connection string carries the password "secret";
        // its message may name the database and the host but not that.
        EXPECT_EQ(run.err.find("secret"), std::string::npos) << "a password is never written";
    }
    // Compared as a plain condition, so a failure does not print the binary content of two
    // databases.
    EXPECT_TRUE(contents(foreign) == foreignBefore) << "the file was changed";
}

TEST(ServerProcess, KeepsItsDatabaseAndItsDirectoryToItsOwner) {
    peregra::test::TempDir dir;
    // Under this mask new files would usually be readable by others (0644, and 0755 for
    // directories). The server inherits it, so the tighter modes checked below have to come from
    // the server itself.
    const auto previous = ::umask(022);
    // Neither level exists yet. ServerProcess puts the port file there too, so the server must
    // create both before it can report its port.
    const auto directory = dir.path() / "new" / "place";
    {
        peregra::test::ServerProcess server(directory / "server.sqlite");
        // The permission bits without the file type. A path that is missing gives 0, which matches
        // none of the expected modes.
        const auto mode = [](const std::filesystem::path& path) {
            struct stat status {};
            return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
        };
        EXPECT_EQ(mode(dir.path() / "new"), 0700u);
        EXPECT_EQ(mode(directory), 0700u);
        // Checked while the server runs, because SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const char* name : {"server.sqlite", "server.sqlite-wal", "server.sqlite-shm"}) {
            EXPECT_EQ(mode(directory / name), 0600u) << name;
        }
    }
    ::umask(previous);
}

// Both sign-ups are answered before the kill, so both accounts must be there when a new process
// opens the same database.
TEST(ServerProcess, KeepsEveryAnsweredWriteWhenKilled) {
    using peregra::platform::foundation::Result;
    peregra::test::TempDir dir;
    const auto database = dir.file("server.sqlite");
    peregra::DBSignUpRequest form;
    form.userName = "walker";
    form.password = "a walk by the sea";
    {
        peregra::test::ServerProcess server(database);
        // The name changes in the shared form while the password stays, so form.password serves
        // for both log-ins later.
        for (const char* name : {"walker", "runner"}) {
            form.userName = name;
            auto created = peregra::test::awaitCompletion<Result<std::shared_ptr<peregra::DBSignUpResponse>>>(
                [&](auto done) {
                    peregra::createAccount(peregra::platform::net::HttpClient::shared(),
                                           peregra::callSupport::serverAddress(server.baseURL()), form, done);
                });
            ASSERT_TRUE(created && created->ok());
        }
        // SIGKILL leaves no time to close the database, so the next start has to recover what was
        // committed. It also marks the process as killed, so the destructor does not expect a
        // clean exit.
        server.kill();
    }
    // A new process gets a new port, so the calls below take their address from `again`.
    peregra::test::ServerProcess again(database);
    for (const char* name : {"walker", "runner"}) {
        auto login =
            peregra::test::awaitCompletion<Result<std::shared_ptr<peregra::DBLoginResponse>>>([&](auto done) {
                peregra::requestLogin(peregra::platform::net::HttpClient::shared(),
                                      peregra::callSupport::serverAddress(again.baseURL()), name,
                                      form.password, done);
            });
        ASSERT_TRUE(login);
        // The error is read just when the result is not ok, since the message is built from
        // whichever of the two the result holds.
        EXPECT_TRUE(login->ok()) << name << ": " << (login->ok() ? "" : login->error());
    }
}

}  // namespace

namespace {

// The status of a GET through the app's HTTP client.
int statusOf(const std::string& url) {
    // Waits for the answer and gives 0 if none was delivered, which no HTTP status equals, so the
    // caller's comparison fails.
    peregra::platform::net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    auto response = peregra::test::awaitCompletion<peregra::platform::net::HttpResponse>(
        [&](auto done) { peregra::platform::net::HttpClient::shared().send(request, done); });
    return response ? response->statusCode : 0;
}

// An account made through one server must be usable through the other, which shows that both work
// on the shared database and not on state of their own.
TEST(ServerProcess, SeveralOnOnePostgresDatabaseServeOneAnother) {
    using peregra::platform::foundation::Result;
    std::string problem;
    // Null if no PostgreSQL could be had; `problem` then carries the reason into the failure
    // message.
    auto* postgres = peregra::test::sharedPostgres(problem);
    ASSERT_TRUE(postgres) << problem;
    peregra::test::TempDir dir;
    const auto database = postgres->createDatabase();
    // Both use one directory: the port files are numbered per process started, so they do not
    // collide. The constructor waits for the port, so the first server is up before the second
    // starts on the same database.
    peregra::test::ServerProcess one(database, dir.path());
    peregra::test::ServerProcess two(database, dir.path());
    EXPECT_EQ(statusOf(one.baseURL() + "/health"), 200);
    EXPECT_EQ(statusOf(two.baseURL() + "/health"), 200);

    peregra::DBSignUpRequest form;
    form.userName = "walker";
    form.password = "a walk by the sea";
    auto created =
        peregra::test::awaitCompletion<Result<std::shared_ptr<peregra::DBSignUpResponse>>>([&](auto done) {
            peregra::createAccount(peregra::platform::net::HttpClient::shared(),
                                   peregra::callSupport::serverAddress(one.baseURL()), form, done);
        });
    ASSERT_TRUE(created && created->ok());
    // One instance stopping takes nothing from the other.
    one.kill();
    // Sent to the second server, which has not seen this account through any request of its own.
    auto login =
        peregra::test::awaitCompletion<Result<std::shared_ptr<peregra::DBLoginResponse>>>([&](auto done) {
            peregra::requestLogin(peregra::platform::net::HttpClient::shared(),
                                  peregra::callSupport::serverAddress(two.baseURL()), "walker", form.password,
                                  done);
        });
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->ok()) << (login->ok() ? "" : login->error());
}

}  // namespace
