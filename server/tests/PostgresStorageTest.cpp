// The storage's promises on both back ends, and what only the PostgreSQL one has to keep: several
// instances opening one database at once, another program's database, a newer schema.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "ServerFixture.h"
#include "core/PostgresConnections.h"
#include "core/PostgresStorage.h"
#include "core/Seeding.h"

using namespace peregra;
using namespace peregra::server;
using namespace peregra::test;

namespace {

PEREGRA_ON_EACH_BACKEND(EveryStorage);

// The folded name is passed in, not derived, so a test can set up clashes and spellings of its
// own. The hash is only a recognisable text made from the name.
NewAccount account(const std::string& name, const std::string& folded) {
    return {name, folded, "hash of " + name, std::nullopt, std::nullopt, std::nullopt};
}

TEST_P(EveryStorage, KeepsAccountsTokensProfilesAndFavouritesAcrossOpenings) {
    const auto database = this->database();
    std::int64_t anna = 0;
    std::int64_t route = 0;
    {
        // The storage lives only in this block, so everything read after it comes from the
        // database through a second opening and not from memory.
        auto storage = openStorage(database).storage;
        EXPECT_TRUE(storage->reachable());
        anna = storage->createAccount(account("Anna", "anna")).value();
        EXPECT_FALSE(storage->createAccount(account("ANNA", "anna"))) << "the folded name is taken";
        // The token expires at 100, and the limit is exclusive: further down it is accepted at 99
        // and refused at 100.
        storage->addToken(anna, "token-hash", 100);
        storage->addFavoritePlace(anna, "p-2", R"({"id":"p-2"})");
        storage->addFavoritePlace(anna, "p-1", R"({"id":"p-1"})");
        // Adding a place that is already a favourite changes nothing: the check below expects the
        // first JSON, without the title, still ahead of p-1.
        storage->addFavoritePlace(anna, "p-2", R"({"id":"p-2","title":"again"})");
        // A route's JSON contains its own id, which exists only once the storage assigns it, so
        // the text is supplied as a function of the id. For id 7 it returns {"id":"7"}.
        route = storage->addFavoriteRoute(
            anna, [](std::int64_t id) { return R"({"id":")" + std::to_string(id) + R"("})"; }, "[]");
        // Only the name and the tags are set; the email stays unset and must come back as absent,
        // not as an empty text.
        ProfileFields fields;
        fields.name = "Анна";
        fields.favoriteTagsJson = R"(["музей"])";
        storage->updateProfile(anna, fields);
        storage->replacePasswordHash(anna, "renewed hash");
    }
    auto storage = openStorage(database).storage;
    EXPECT_EQ(storage->accountByFoldedName("anna").value().id, anna);
    EXPECT_EQ(storage->accountByFoldedName("anna").value().passwordHash, "renewed hash");
    EXPECT_FALSE(storage->accountByFoldedName("boris"));
    EXPECT_EQ(storage->accountForToken("token-hash", 99), anna);
    EXPECT_FALSE(storage->accountForToken("token-hash", 100)) << "a token is not valid from its expiry on";
    EXPECT_FALSE(storage->accountForToken("another-hash", 0));
    EXPECT_EQ(storage->favoritePlaces(anna),
              (std::vector<std::string>{R"({"id":"p-2"})", R"({"id":"p-1"})"}));
    storage->removeFavoritePlace(anna, "p-2");
    EXPECT_EQ(storage->favoritePlaces(anna), std::vector<std::string>{R"({"id":"p-1"})"});
    const auto routes = storage->favoriteRoutes(anna);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].id, route);
    EXPECT_EQ(routes[0].infoJson, R"({"id":")" + std::to_string(route) + R"("})");
    const auto profile = storage->profile(anna).value();
    EXPECT_EQ(profile.userName, "Anna");
    EXPECT_EQ(profile.fields.name, "Анна");
    EXPECT_EQ(profile.fields.favoriteTagsJson, R"(["музей"])");
    EXPECT_FALSE(profile.fields.email);
    // The database is new and holds a single account, so an id this far off belongs to nobody, and
    // the lookup has to give nothing instead of throwing.
    EXPECT_FALSE(storage->profile(anna + 1000));
    // Removal at time 100 takes a token whose expiry is exactly 100. The lookup then uses time 0,
    // at which the token would still be valid if it were stored, so its absence proves the
    // deletion and not merely the expiry check.
    storage->removeExpiredTokens(100);
    EXPECT_FALSE(storage->accountForToken("token-hash", 0));
}

// A PostgreSQL database and plain SQL on it, beside the storage.
class PostgresDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        std::string problem;
        postgres_ = sharedPostgres(problem);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests may
        // use the database without checking for null. Here a server that cannot start is a
        // failure, not a skip.
        if (!postgres_) GTEST_FAIL() << problem;
        database_ = postgres_->createDatabase();
    }
    const std::string& database() const { return database_; }
    void execute(const std::string& sql) {
        // Connects separately for this one script, so the SQL does not depend on a storage being
        // open and can prepare the database before one opens it.
        PostgresConnections connection(database_, 1);
        connection.session().script(sql);
    }
    std::int64_t number(const std::string& sql) {
        PostgresConnections connection(database_, 1);
        // Reads the first column of the first row, so the query has to return one, as a count or
        // the version query does.
        return connection.session().run(sql).integer(0, 0);
    }
    PostgresCluster& postgres() { return *postgres_; }

private:
    PostgresCluster* postgres_ = nullptr;
    std::string database_;
};

TEST_F(PostgresDatabase, RefusesWhatItCannotUseNamingTheDatabaseAndLeavesItUntouched) {
    { PostgresStorage storage(database()); }
    EXPECT_EQ(number("SELECT version FROM peregra_schema"), PostgresStorage::schemaVersion());
    // Stands in for a database written by a later server: the tables are the current ones and only
    // the recorded version is too high.
    execute("UPDATE peregra_schema SET version = 99");
    const auto foreign = postgres().createDatabase();
    {
        PostgresConnections connection(foreign, 1);
        connection.session().script(
            "CREATE TABLE notes (id INTEGER, text TEXT); INSERT INTO notes VALUES (1, 'keep')");
    }
    const auto missing = postgres().connectionString("no_such_database");
    // Each case pairs a connection string with the part of the message that must tell the reason:
    // a newer schema, tables that are not this program's, and a database that does not exist.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {database(), "its schema version 99 is newer than this server's " +
                         std::to_string(PostgresStorage::schemaVersion())},
        {foreign, "it is a PostgreSQL database of another program"},
        {missing, "database \"no_such_database\" does not exist"},
    };
    for (const auto& [connection, problem] : cases) {
        SCOPED_TRACE(connection);
        try {
            PostgresStorage storage(connection);
            // Reached only if the constructor returned, which would mean that the unusable
            // database was accepted.
            ADD_FAILURE() << "opened";
        } catch (const StorageError& error) {
            const std::string text = error.what();
            // Finding the text at index 0 means the message starts with it, so the database is
            // named before the reason.
            EXPECT_EQ(text.rfind("cannot open " + describeConnection(connection) + ": ", 0), 0u) << text;
            EXPECT_NE(text.find(problem), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
        }
    }
    // The refusal must not have created tables on the way: the other program's database still has
    // one table, and its row is unchanged.
    PostgresConnections connection(foreign, 1);
    auto session = connection.session();
    EXPECT_EQ(session.run("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'")
                  .integer(0, 0),
              1)
        << "nothing was added to another program's database";
    EXPECT_EQ(session.run("SELECT text FROM notes").text(0, 0), "keep");
}

TEST_F(PostgresDatabase, RefusesATextItCannotKeepWholeRatherThanCutIt) {
    PostgresStorage storage(database());
    const auto anna =
        storage.createAccount({"anna", "anna", "hash", std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(anna);
    ProfileFields fields;
    // The explicit length of 5 keeps the zero character and the letters after it. Built from the
    // literal alone, the string would end at the zero and hold just "An", and nothing would be
    // refused.
    fields.name = std::string("An\0na", 5);
    EXPECT_THROW(storage.updateProfile(*anna, fields), StorageError);
    EXPECT_FALSE(storage.profile(*anna).value().fields.name) << "nothing was written";
}

TEST_F(PostgresDatabase, BringsADatabaseOfTheFirstVersionUpToDateKeepingEveryAccount) {
    {
        // The accounts are written through the current storage, which keeps the folded names as
        // they are given, and the block closes it before the schema is set back.
        PostgresStorage storage(database());
        // As names were kept before they were normalised: a fullwidth name and its plain
        // spelling were two accounts.
        storage.createAccount({"\uff21nna", "\uff41nna", "hash-1", std::nullopt, std::nullopt, std::nullopt});
        storage.createAccount({"boris", "boris", "hash-2", std::nullopt, std::nullopt, std::nullopt});
        storage.createAccount(
            {"\uff42oris", "\uff42oris", "hash-3", std::nullopt, std::nullopt, std::nullopt});
    }
    // Turns the current schema into one of version 1 by dropping the login tables and setting the
    // number back. Tables added by further versions would have to be dropped here too, or the
    // upgrade would start from a mixture.
    execute(
        "DROP TABLE login_checks, login_name_failures, login_client_failures; "
        "UPDATE peregra_schema SET version = 1");
    // Opening the storage is what performs the upgrade; there is no separate call for it.
    PostgresStorage again(database());
    EXPECT_EQ(number("SELECT version FROM peregra_schema"), PostgresStorage::schemaVersion());
    // The fullwidth spelling is folded to "anna", which no other account holds, so hash-1 is now
    // found under the plain name.
    EXPECT_EQ(again.accountByFoldedName("anna").value().passwordHash, "hash-1");
    EXPECT_EQ(again.accountByFoldedName("boris").value().passwordHash, "hash-2");
    // Here the plain name "boris" already belongs to hash-2. The fullwidth account therefore keeps
    // its old folded name, so it neither replaces the other account nor is lost.
    EXPECT_EQ(again.accountByFoldedName("\uff42oris").value().passwordHash, "hash-3");
}

TEST_F(PostgresDatabase, IsBuiltAndSeededOnceByInstancesStartingTogether) {
    std::vector<std::thread> instances;
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // a growing vector would move them. No two threads write to the same text, so no lock is
    // needed.
    std::vector<std::string> problems(6);
    for (auto& problem : problems) {
        instances.emplace_back([&] {
            try {
                PostgresStorage storage(database());
                // A refusal without an explanation would leave the text empty and pass for
                // success, so it is marked with "?".
                if (!seedPlacesIfEmpty(storage, PEREGRA_TEST_PLACES, problem) && problem.empty())
                    problem = "?";
            } catch (const StorageError& error) {
                problem = error.what();
            }
        });
    }
    // The texts may be read only after every thread has ended.
    for (auto& instance : instances) instance.join();
    for (const auto& problem : problems) EXPECT_EQ(problem, "");
    std::ifstream in(PEREGRA_TEST_PLACES);
    const auto places = nlohmann::json::parse(in);
    // Six instances tried to seed the same table. A count equal to the file's shows that the
    // places went in once: neither repeated by a second instance nor left partly written.
    EXPECT_EQ(number("SELECT count(*) FROM places"), static_cast<std::int64_t>(places.size()));
    EXPECT_EQ(number("SELECT version FROM peregra_schema"), PostgresStorage::schemaVersion());
}

}  // namespace
