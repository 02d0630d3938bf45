#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "core/Seeding.h"
#include "core/ServerOptions.h"
#include "core/SqliteStorage.h"
#include "support/TempDir.h"

using namespace peregra;
using namespace peregra::server;
using peregra::test::TempDir;

namespace {

// A value read straight from the file, beside the storage.
std::string pragma(const std::filesystem::path& file, const std::string& name) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &statement, nullptr);
    std::string value;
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
        SqliteStorage storage(file);
        account =
            storage.createAccount({"anna", "anna", "hash", std::nullopt, std::nullopt, std::nullopt}).value();
        storage.addToken(account, "token-hash", 100);
        storage.addFavoritePlace(account, "p-1", R"({"id": "p-1"})");
    }
    EXPECT_EQ(pragma(file, "user_version"), std::to_string(SqliteStorage::schemaVersion()));
    EXPECT_EQ(pragma(file, "journal_mode"), "wal");

    SqliteStorage again(file);
    EXPECT_EQ(again.accountByFoldedName("anna").value().id, account);
    EXPECT_EQ(again.accountForToken("token-hash", 99), account);
    EXPECT_FALSE(again.accountForToken("token-hash", 100)) << "a token is not valid from its expiry on";
    EXPECT_EQ(again.favoritePlaces(account).size(), 1u);
    EXPECT_FALSE(again.createAccount({"Anna", "anna", "hash", std::nullopt, std::nullopt, std::nullopt}))
        << "the folded name is taken";
    again.removeExpiredTokens(100);
    EXPECT_FALSE(again.accountForToken("token-hash", 0));
}

TEST(SqliteStorage, RefusesToOpenWhatItCannotUseNamingTheFile) {
    TempDir dir;
    const auto newer = dir.file("newer.sqlite");
    { SqliteStorage storage(newer); }
    {
        sqlite3* db = nullptr;
        sqlite3_open(newer.c_str(), &db);
        sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const auto notADatabase = dir.file("text.sqlite");
    std::ofstream(notADatabase) << "this is not a database, only some text that is long enough to be read";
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

TEST(Seeding, WritesTheDataSetOnceAndOnlyWhenItIsWhole) {
    TempDir dir;
    SqliteStorage storage(dir.file("server.sqlite"));
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    };
    std::string problem;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"broken.json", R"([{"id": "a", "coordinates": "1 2"},)"},
             {"no-id.json", R"([{"id": "a", "coordinates": "1 2"}, {"coordinates": "3 4"}])"},
             {"twice.json", R"([{"id": "a", "coordinates": "1 2"}, {"id": "a", "coordinates": "3 4"}])"},
             {"empty.json", "[]"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(seedPlacesIfEmpty(storage, write(name, text), problem));
        EXPECT_NE(problem.find(dir.file(name).string()), std::string::npos) << problem;
        EXPECT_EQ(storage.placeCount(), 0);
    }
    EXPECT_FALSE(seedPlacesIfEmpty(storage, dir.file("missing.json"), problem));

    ASSERT_TRUE(seedPlacesIfEmpty(storage,
                                  write("good.json", R"([{"id": "b", "coordinates": "1 2", "extra": 1},
                                                                   {"id": "a", "coordinates": "3 4"}])"),
                                  problem))
        << problem;
    ASSERT_TRUE(
        seedPlacesIfEmpty(storage, write("other.json", R"([{"id": "c", "coordinates": "5 6"}])"), problem));
    EXPECT_EQ(storage.places(), (std::vector<std::string>{R"({"coordinates":"1 2","id":"b"})",
                                                          R"({"coordinates":"3 4","id":"a"})"}));
}

TEST(ServerOptions, ReadTheCommandLine) {
    std::string problem;
    ServerOptions defaults;
    defaults.listen.port = 8080;
    auto options = parseServerOptions(
        {"--port", "0", "--database", "/tmp/x.sqlite", "--directions-key", "k", "--keep-alive", "2"},
        defaults, problem);
    ASSERT_TRUE(options) << problem;
    EXPECT_EQ(options->listen.port, 0);
    EXPECT_EQ(options->listen.host, "127.0.0.1");
    EXPECT_EQ(options->database, "/tmp/x.sqlite");
    EXPECT_EQ(options->directionsKey, "k");
    EXPECT_EQ(options->listen.keepAliveSeconds, 2);
    EXPECT_TRUE(parseServerOptions({"--help"}, defaults, problem)->help);
    const auto version = parseServerOptions({"--version", "--port", "x"}, defaults, problem);
    ASSERT_TRUE(version) << problem;
    EXPECT_TRUE(version->version);
    EXPECT_FALSE(version->help);

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--verbose"}, "unknown option --verbose (see --help)"},
        {{"--port"}, "option --port needs a value"},
        {{"--port", "65536"}, "option --port takes a number from 0 to 65535"},
        {{"--keep-alive", "0"}, "option --keep-alive takes a number of seconds from 1 to 300"},
        {{"--host", "0.0.0.0"},
         "listening on 0.0.0.0 needs --tls-cert and --tls-key: plain HTTP is for loopback only"},
        {{"--tls-cert", "c.pem"}, "--tls-cert and --tls-key go together"},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(parseServerOptions(arguments, defaults, problem));
        EXPECT_EQ(problem, message);
    }
    EXPECT_TRUE(parseServerOptions({"--host", "0.0.0.0", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
                                   defaults, problem));
}

}  // namespace
