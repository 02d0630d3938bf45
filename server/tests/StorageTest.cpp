#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "core/Seeding.h"
#include "core/ServerOptions.h"
#include "core/SqliteStorage.h"
#include "core/StorageChoice.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

using namespace peregra;
using namespace peregra::server;
using peregra::test::ScopedEnvironment;
using peregra::test::TempDir;

namespace {

// A value read straight from the file, beside the storage.
std::string pragma(const std::filesystem::path& file, const std::string& name) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &statement, nullptr);
    std::string value;
    // The text belongs to the statement, so it is copied into value before sqlite3_finalize
    // releases it. Without a result row the value stays empty.
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

TEST(SqliteStorage, CreatesAVersionedWalDatabaseAndKeepsItsDataAcrossOpenings) {
    TempDir dir;
    const auto file = dir.file("server.sqlite");
    std::int64_t account = 0;
    {
        // The scope ends the storage before the file is read from outside, so the checks below see
        // what was kept on disk and not the state of an open object.
        SqliteStorage storage(file);
        account =
            storage.createAccount({"anna", "anna", "hash", std::nullopt, std::nullopt, std::nullopt}).value();
        storage.addToken(account, "token-hash", 100);
        storage.addFavoritePlace(account, "p-1", R"({"id": "p-1"})");
    }
    EXPECT_EQ(pragma(file, "user_version"), std::to_string(SqliteStorage::schemaVersion()));
    // WAL mode is recorded in the database file itself, which is why a separate connection reports
    // it too.
    EXPECT_EQ(pragma(file, "journal_mode"), "wal");

    SqliteStorage again(file);
    EXPECT_EQ(again.accountByFoldedName("anna").value().id, account);
    EXPECT_EQ(again.accountForToken("token-hash", 99), account);
    EXPECT_FALSE(again.accountForToken("token-hash", 100)) << "a token is not valid from its expiry on";
    EXPECT_EQ(again.favoritePlaces(account).size(), 1u);
    EXPECT_FALSE(again.createAccount({"Anna", "anna", "hash", std::nullopt, std::nullopt, std::nullopt}))
        << "the folded name is taken";
    again.removeExpiredTokens(100);
    // At time 0 the token would still be within its term, so the miss shows that its row was
    // removed and not merely judged expired.
    EXPECT_FALSE(again.accountForToken("token-hash", 0));
}

TEST(SqliteStorage, RefusesToOpenWhatItCannotUseNamingTheFile) {
    TempDir dir;
    const auto newer = dir.file("newer.sqlite");
    { SqliteStorage storage(newer); }
    {
        sqlite3* db = nullptr;
        sqlite3_open(newer.c_str(), &db);
        // This leaves a database made by the storage itself but with a schema version above the
        // one it knows, as a newer server would.
        sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const auto notADatabase = dir.file("text.sqlite");
    std::ofstream(notADatabase) << "this is not a database, only some text that is long enough to be read";
    // The last path lies in a directory that does not exist: SqliteStorage does not create parent
    // directories, which is the work of createDatabaseDirectory.
    for (const auto& file : {newer, notADatabase, dir.file("missing-directory") / "server.sqlite"}) {
        SCOPED_TRACE(file.string());
        try {
            SqliteStorage storage(file);
            ADD_FAILURE() << "opened";
        } catch (const StorageError& error) {
            EXPECT_NE(std::string(error.what()).find("cannot open the database " + file.string()),
                      std::string::npos)
                << error.what();
        }
    }
}

// Declares Seeding as an OnEachBackend fixture, so the TEST_P below runs once on SQLite and once
// on PostgreSQL, each time with a new database.
PEREGRA_ON_EACH_BACKEND(Seeding);

TEST_P(Seeding, WritesTheDataSetOnceAndOnlyWhenItIsWhole) {
    TempDir dir;
    const auto chosen = openStorage(database());
    auto& storage = *chosen.storage;
    // The temporary stream is closed at the end of its statement, so the text is fully written
    // before the path is handed to the seeding.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    };
    std::string problem;
    // The cases are malformed JSON, a record without an id, an id used twice and an empty list,
    // which is refused although it parses.
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"broken.json", R"([{"id": "a", "coordinates": "1 2"},)"},
             {"no-id.json", R"([{"id": "a", "coordinates": "1 2"}, {"coordinates": "3 4"}])"},
             {"twice.json", R"([{"id": "a", "coordinates": "1 2"}, {"id": "a", "coordinates": "3 4"}])"},
             {"empty.json", "[]"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(seedPlacesIfEmpty(storage, write(name, text), problem));
        EXPECT_NE(problem.find(dir.file(name).string()), std::string::npos) << problem;
        // The first record of no-id.json and of twice.json is good by itself, so a count of 0
        // shows that no part of a refused set is kept.
        EXPECT_EQ(storage.placeCount(), 0);
    }
    EXPECT_FALSE(seedPlacesIfEmpty(storage, dir.file("missing.json"), problem));

    ASSERT_TRUE(seedPlacesIfEmpty(storage,
                                  write("good.json", R"([{"id": "b", "coordinates": "1 2", "extra": 1},
                                                                   {"id": "a", "coordinates": "3 4"}])"),
                                  problem))
        << problem;
    // Seeding a filled storage succeeds without writing anything: record c is missing from the
    // places compared below.
    ASSERT_TRUE(
        seedPlacesIfEmpty(storage, write("other.json", R"([{"id": "c", "coordinates": "5 6"}])"), problem));
    // The records come back in the order of the data set, b before a, and not sorted by id. The
    // field named extra has been dropped.
    EXPECT_EQ(storage.places(), (std::vector<std::string>{R"({"coordinates":"1 2","id":"b"})",
                                                          R"({"coordinates":"3 4","id":"a"})"}));
}

TEST(ServerOptions, ReadTheCommandLine) {
    std::string problem;
    ServerOptions defaults;
    // The default differs from the port given below, so reading 0 afterwards shows that the
    // command line replaced it and that 0 counts as a given value.
    defaults.listen.port = 8080;
    auto options =
        parseServerOptions({"--port", "0", "--database", "/tmp/x.sqlite", "--directions-key", "k",
                            "--keep-alive", "2", "--trusted-proxy", "127.0.0.1", "--trusted-proxy", "::1"},
                           defaults, problem);
    ASSERT_TRUE(options) << problem;
    EXPECT_EQ(options->listen.port, 0);
    EXPECT_EQ(options->listen.host, "127.0.0.1");
    EXPECT_EQ(options->database, "/tmp/x.sqlite");
    EXPECT_EQ(options->directionsKey, "k");
    EXPECT_EQ(options->listen.keepAliveSeconds, 2);
    // Repeating --trusted-proxy adds to the list in the order given; the second address does not
    // replace the first.
    EXPECT_EQ(options->listen.limits.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_TRUE(parseServerOptions({"--help"}, defaults, problem)->help);
    // The port x would be refused by itself, so --version has to win over a bad option that
    // follows it.
    const auto version = parseServerOptions({"--version", "--port", "x"}, defaults, problem);
    ASSERT_TRUE(version) << problem;
    EXPECT_TRUE(version->version);
    EXPECT_FALSE(version->help);

    // Each message is compared whole. The numbers sit just outside their ranges: 65536 is one
    // above the highest port, and 0 is one below the shortest keep-alive.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--verbose"}, "unknown option --verbose (see --help)"},
        {{"--port"}, "option --port needs a value"},
        {{"--port", "65536"}, "option --port takes a number from 0 to 65535"},
        {{"--keep-alive", "0"}, "option --keep-alive takes a number of seconds from 1 to 300"},
        {{"--trusted-proxy", "proxy.example"}, "option --trusted-proxy takes an IP address"},
        {{"--host", "0.0.0.0"},
         "listening on 0.0.0.0 needs --tls-cert and --tls-key: plain HTTP is for loopback only"},
        {{"--tls-cert", "c.pem"}, "--tls-cert and --tls-key go together"},
        {{"--directions-key-file", "/nonexistent/key"},
         "cannot read the directions key from /nonexistent/key"},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(parseServerOptions(arguments, defaults, problem));
        EXPECT_EQ(problem, message);
    }
    EXPECT_TRUE(parseServerOptions({"--host", "0.0.0.0", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
                                   defaults, problem));

    // A key handed over in a file (a service manager's credential) and a database from the
    // environment, where neither shows in process listings.
    TempDir dir;
    // The file ends in a newline but the key expected below does not, so the reader has to strip
    // it, or the key would not match what clients send.
    std::ofstream(dir.file("key")) << "key-from-a-file\n";
    {
        ScopedEnvironment database("PEREGRA_DATABASE", "postgresql:///peregra?host=/run/postgresql");
        options = parseServerOptions({"--directions-key-file", dir.file("key").string()}, defaults, problem);
    }
    ASSERT_TRUE(options) << problem;
    EXPECT_EQ(options->directionsKey, "key-from-a-file");
    EXPECT_EQ(options->database, "postgresql:///peregra?host=/run/postgresql");
}

}  // namespace

namespace {

// Runs SQL on a file straight, beside the storage.
void execute(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // sqlite3_exec runs all statements in the string, which the cases with several of them rely
    // on. The connection is closed after the check because sqlite3_errmsg reads from it.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Keeps just the permission bits. A path that cannot be examined gives 0, so a missing file fails
// a comparison with 0600 and does not pass unnoticed.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST(SqliteStorage, RefusesAnotherProgramsDatabaseAndLeavesItUntouched) {
    TempDir dir;
    // Each case lacks something different: the third has a mark but no tables, and the fourth has
    // a plausible version and even a table named places. Neither a version number nor a familiar
    // table name is enough to be accepted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tables of another program",
         "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes (text) VALUES ('keep "
         "me');"},
        {"another program's mark", "PRAGMA application_id = 1330795348; CREATE TABLE object (pk INTEGER);"},
        {"another program's mark on nothing else", "PRAGMA application_id = 42;"},
        {"a version number but not our tables", "PRAGMA user_version = 1; CREATE TABLE places (a);"},
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        const auto file = dir.file(name + ".sqlite");
        execute(file, sql);
        const auto before = contents(file);
        try {
            SqliteStorage storage(file);
            ADD_FAILURE() << "opened";
        } catch (const StorageError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open the database " + file.string() +
                                                     ": it is an SQLite database of another program");
        }
        // Comparing inside EXPECT_TRUE keeps the binary content out of the failure output. Equal
        // bytes also rule out an early switch to WAL mode, which would change the file's header,
        // so the ownership check has to come before any such setting.
        EXPECT_TRUE(contents(file) == before) << "the file was changed";
    }
}

TEST(SqliteStorage, MarksItsDatabaseAndTakesOneWrittenBeforeTheMark) {
    TempDir dir;
    const auto file = dir.file("server.sqlite");
    {
        SqliteStorage storage(file);
        // As the server kept names before: folded by case only, so a fullwidth name and its
        // plain spelling were two accounts.
        storage.createAccount({"\uff21nna", "\uff41nna", "hash-1", std::nullopt, std::nullopt, std::nullopt});
        storage.createAccount({"boris", "boris", "hash-2", std::nullopt, std::nullopt, std::nullopt});
        storage.createAccount(
            {"\uff42oris", "\uff42oris", "hash-3", std::nullopt, std::nullopt, std::nullopt});
    }
    EXPECT_EQ(pragma(file, "application_id"), std::to_string(0x50675253));
    // Clearing the mark and setting the version back to 1 makes the file look like one from before
    // the mark. Its tables are the server's own, so the next opening must upgrade it and not
    // refuse it.
    execute(file, "PRAGMA application_id = 0; PRAGMA user_version = 1;");

    SqliteStorage again(file);
    EXPECT_EQ(pragma(file, "application_id"), std::to_string(0x50675253));
    EXPECT_EQ(pragma(file, "user_version"), std::to_string(SqliteStorage::schemaVersion()));
    // This account was stored under the fullwidth form. No other account holds the plain one, so
    // the upgrade moves it there.
    EXPECT_EQ(again.accountByFoldedName("anna").value().passwordHash, "hash-1");
    // Where two accounts now fold alike, the one that had the plain form keeps it, and the other
    // keeps its old form: nothing is lost.
    EXPECT_EQ(again.accountByFoldedName("boris").value().passwordHash, "hash-2");
    EXPECT_EQ(again.accountByFoldedName("\uff42oris").value().passwordHash, "hash-3");
}

TEST(SqliteStorage, KeepsTheDatabaseItsJournalsAndItsDirectoriesToTheOwner) {
    TempDir dir;
    // With this mask a file requested as 0666 would get 0644 and a directory requested as 0777
    // would get 0755, so the stricter modes expected below must come from the server's code. The
    // mask applies to the whole process, so the previous one is put back at the end.
    const auto previous = ::umask(022);
    const auto file = dir.path() / "data" / "server" / "server.sqlite";
    // This has to come before the storage is opened, since neither data nor data/server exists
    // yet.
    createDatabaseDirectory(file);
    {
        SqliteStorage storage(file);
        storage.createAccount({"anna", "anna", "hash", std::nullopt, std::nullopt, std::nullopt});
        // The write-ahead log and its index are there while the database is open.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            EXPECT_EQ(modeOf(file.string() + suffix), 0600u);
        }
    }
    // Both new levels must be private, not just the one that holds the file.
    EXPECT_EQ(modeOf(dir.path() / "data"), 0700u);
    EXPECT_EQ(modeOf(dir.path() / "data" / "server"), 0700u);

    // A database made readable by others before is taken back to its owner.
    ::chmod(file.c_str(), 0644);
    { SqliteStorage again(file); }
    EXPECT_EQ(modeOf(file), 0600u);
    // A directory that was there already is left as it was.
    ::chmod(dir.path().c_str(), 0755);
    createDatabaseDirectory(dir.path() / "other.sqlite");
    EXPECT_EQ(modeOf(dir.path()), 0755u);
    ::umask(previous);
}

}  // namespace
