/*
 * Keeps places, accounts, tokens and favorites in PostgreSQL and brings the database's schema up
 * to date when it is opened. Construction opens the pool and runs the outstanding migrations, so
 * the other methods can count on the tables being there. Each operation borrows a session for its
 * own duration, and those whose statements must succeed together add a transaction. Values travel
 * as bound parameters, numbers as decimal text, and results are read by column position, so a
 * SELECT list and the reads below it must change together. Database failures surface as
 * StorageError, except in reachable().
 */
#include "core/PostgresStorage.h"

#include <array>
#include <functional>
#include <string_view>

#include "core/PostgresConnections.h"
#include "core/PostgresLoginThrottle.h"
#include "core/TextFolding.h"

namespace peregra::server {

namespace {

// Every migration of one database runs under this lock, so that instances started together on a
// new database do not both build it; the same number marks the SQLite file as ours ("PgRS").
constexpr const char* schemaLock = "1348948563";

using Migration = std::function<void(PostgresSession&)>;

// The returned function keeps only a view of the text, so pass string literals, which live as long
// as the program; a temporary string would leave it dangling.
Migration sql(std::string_view text) {
    return [text](PostgresSession& session) { session.script(std::string(text)); };
}

// Each entry brings the schema from version i to i + 1, as the SQLite file's migrations of the
// same number do; entries are never changed once released, only appended.
const std::vector<Migration>& migrations() {
    // Built once, on first use. The position in the list is the version a step starts from, so
    // inserting or reordering entries would make existing databases skip or repeat steps.
    static const std::vector<Migration> list{
        sql(R"sql(
        CREATE TABLE places (
            position BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
            id TEXT NOT NULL UNIQUE,
            record TEXT NOT NULL
        );
        CREATE TABLE accounts (
            id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
            user_name TEXT NOT NULL,
            folded_name TEXT NOT NULL UNIQUE,
            password_hash TEXT NOT NULL,
            email TEXT,
            name TEXT,
            surname TEXT,
            birth_date TEXT,
            sex TEXT,
            favorite_tags TEXT
        );
        CREATE TABLE tokens (
            token_hash TEXT PRIMARY KEY,
            account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
            expires_at BIGINT NOT NULL
        );
        CREATE INDEX tokens_by_expiry ON tokens(expires_at);
        CREATE TABLE favorite_places (
            id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
            account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
            place_key TEXT NOT NULL,
            record TEXT NOT NULL,
            UNIQUE (account_id, place_key)
        );
        CREATE TABLE favorite_routes (
            id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
            account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
            info TEXT NOT NULL,
            places TEXT NOT NULL
        );
        CREATE INDEX favorite_routes_by_account ON favorite_routes(account_id);
        )sql"),
        // Names compared in their normalised form, account by account in the order they were
        // made; an account whose new form another account has already keeps its old one.
        [](PostgresSession& session) {
            // The new form comes from userNameKey, which SQL cannot call, so the names are fetched
            // and written back one by one. The whole result is already in memory, which leaves the
            // session free for the updates.
            const auto accounts = session.run("SELECT id, user_name FROM accounts ORDER BY id");
            for (int row = 0; row < accounts.rows(); ++row) {
                // NOT EXISTS sees the updates made earlier in this loop. If accounts 1 and 2 both
                // map to a free key, 1 takes it and 2 matches no row; without the test, the unique
                // constraint would fail and abort the whole migration.
                session.run(
                    "UPDATE accounts SET folded_name = $2 WHERE id = $1 AND NOT EXISTS "
                    "(SELECT 1 FROM accounts WHERE folded_name = $2 AND id <> $1)",
                    {accounts.text(row, 0), userNameKey(accounts.text(row, 1))});
            }
        },
        // The log-in throttle, shared by every instance on the database. Unlogged: the counts
        // of the last minute need not survive a crash of the database, and are cheaper to write.
        sql(R"sql(
        CREATE UNLOGGED TABLE login_checks (
            name TEXT PRIMARY KEY,
            started_at BIGINT NOT NULL
        );
        CREATE UNLOGGED TABLE login_name_failures (
            name TEXT NOT NULL,
            failed_at BIGINT NOT NULL
        );
        CREATE INDEX login_name_failures_by_name ON login_name_failures(name, failed_at);
        CREATE INDEX login_name_failures_by_time ON login_name_failures(failed_at);
        CREATE UNLOGGED TABLE login_client_failures (
            name TEXT NOT NULL,
            client TEXT NOT NULL,
            failed_at BIGINT NOT NULL
        );
        CREATE INDEX login_client_failures_by_name ON login_client_failures(name, client, failed_at);
        CREATE INDEX login_client_failures_by_time ON login_client_failures(failed_at);
        )sql"),
    };
    return list;
}

std::string number(std::int64_t value) { return std::to_string(value); }

}  // namespace

PostgresStorage::PostgresStorage(const std::string& connectionString) {
    const auto fail = [&](const std::string& problem) {
        return StorageError("cannot open " + describeConnection(connectionString) + ": " + problem);
    };
    // Both connecting and migrating are covered, so either failure names the database without its
    // password, and no half-prepared storage comes into being.
    try {
        // Enough for the workers' short calls; a log-in holds none while its password is hashed.
        connections_ = std::make_shared<PostgresConnections>(connectionString, 8);
        migrate();
    } catch (const StorageError& error) {
        throw fail(error.what());
    }
}

PostgresStorage::~PostgresStorage() = default;

// Follows the list by itself: with its three entries the version is 3, and appending a fourth
// makes it 4.
int PostgresStorage::schemaVersion() { return static_cast<int>(migrations().size()); }

// Only the two URI forms count, and only at the very start. A libpq string of pairs such as
// "host=db dbname=trips" gives false.
bool PostgresStorage::isConnectionString(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

// Each call makes a throttle with its own sweep time, but on the same pool, which the shared
// pointer keeps alive even if the throttle outlasts this storage.
std::shared_ptr<LoginThrottle> PostgresStorage::loginThrottle() {
    return std::make_shared<PostgresLoginThrottle>(connections_);
}

bool PostgresStorage::reachable() {
    try {
        auto session = connections_->session();
        // Taking a session is not proof enough: the pool looks only at libpq's last known state of
        // an idle connection, and a server that went away shows once something is sent.
        session.run("SELECT 1");
        return true;
    } catch (const StorageError&) {
        return false;
    }
}

// Ours: a database holding `peregra_schema`, or one without any table yet (then it is made
// ours). Anything else belongs to another program and is left as it is.
void PostgresStorage::migrate() {
    auto session = connections_->session();
    // Each pass applies one step in its own transaction. An empty database gets version 0 and step
    // 0 in the first pass, reads 1 and then 2 in the next two, and leaves in the fourth, when it
    // reads 3. A failure keeps the steps already committed, and the next start continues from
    // there.
    for (;;) {
        PostgresTransaction transaction(session);
        // Taken before anything is read, and held until the transaction ends. Another instance may
        // run a step between two passes, which is why the version is read afresh each time instead
        // of being counted up here.
        session.run(std::string("SELECT pg_advisory_xact_lock(") + schemaLock + ")");
        // Column 0 counts all tables of the current schema, column 1 only the marker table.
        const auto tables = session.run(
            "SELECT count(*), count(*) FILTER (WHERE table_name = 'peregra_schema') "
            "FROM information_schema.tables WHERE table_schema = current_schema()");
        std::int64_t current = 0;
        if (tables.integer(0, 1) == 1) {
            current = session.run("SELECT version FROM peregra_schema").integer(0, 0);
        } else if (tables.integer(0, 0) == 0) {
            // Part of the same transaction as the first step, so if that step fails the database
            // is left empty again and still qualifies as new.
            session.script(
                "CREATE TABLE peregra_schema (version INTEGER NOT NULL); "
                "INSERT INTO peregra_schema VALUES (0)");
        } else {
            throw StorageError("it is a PostgreSQL database of another program");
        }
        // Also keeps the index into the migration list below from running past its end.
        if (current > schemaVersion()) {
            throw StorageError("its schema version " + number(current) + " is newer than this server's " +
                               number(schemaVersion()));
        }
        // Nothing was changed in this pass, so the rollback on leaving merely releases the lock.
        if (current == schemaVersion()) return;
        migrations()[static_cast<std::size_t>(current)](session);
        // Committed together with the step itself, so the recorded version cannot run ahead of the
        // tables or lag behind them.
        session.run("UPDATE peregra_schema SET version = $1", {number(current + 1)});
        transaction.commit();
    }
}

std::int64_t PostgresStorage::placeCount() {
    auto session = connections_->session();
    return session.run("SELECT count(*) FROM places").integer(0, 0);
}

// All or nothing: a repeated id breaks the unique constraint, which throws and undoes the rows
// before it. An empty list leaves the table empty, so a later call can still fill it.
void PostgresStorage::seedPlaces(const std::vector<std::pair<std::string, std::string>>& places) {
    auto session = connections_->session();
    PostgresTransaction transaction(session);
    // Instances started together on a new database: the first writes the places, the others
    // find them there.
    session.run(std::string("SELECT pg_advisory_xact_lock(") + schemaLock + ")");
    // Returning without a commit rolls back and so gives up the lock.
    if (session.run("SELECT count(*) FROM places").integer(0, 0) > 0) return;
    for (const auto& [id, record] : places) {
        session.run("INSERT INTO places (id, record) VALUES ($1, $2)", {id, record});
    }
    transaction.commit();
}

std::vector<std::string> PostgresStorage::places() {
    auto session = connections_->session();
    // The position is numbered on insertion, so the records come back in the order in which
    // seedPlaces was given them.
    const auto rows = session.run("SELECT record FROM places ORDER BY position");
    std::vector<std::string> records;
    records.reserve(static_cast<std::size_t>(rows.rows()));
    for (int row = 0; row < rows.rows(); ++row) records.push_back(rows.text(row, 0));
    return records;
}

// The insert itself decides whether the name is free, so two simultaneous sign-ups cannot both get
// it; a separate look beforehand would leave a gap between them.
std::optional<std::int64_t> PostgresStorage::createAccount(const NewAccount& account) {
    auto session = connections_->session();
    const auto inserted = session.run(
        "INSERT INTO accounts (user_name, folded_name, password_hash, email, name, surname) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (folded_name) DO NOTHING RETURNING id",
        {account.userName, account.foldedName, account.passwordHash, account.email, account.name,
         account.surname});
    // DO NOTHING returns no row on a conflict. The refused attempt can still use up an identity
    // number, so ids may have gaps.
    if (inserted.rows() == 0) return std::nullopt;
    return inserted.integer(0, 0);
}

// Expects the name already folded in the way the stored one was; it is compared as it stands.
std::optional<Account> PostgresStorage::accountByFoldedName(const std::string& foldedName) {
    auto session = connections_->session();
    const auto rows =
        session.run("SELECT id, user_name, password_hash FROM accounts WHERE folded_name = $1", {foldedName});
    if (rows.rows() == 0) return std::nullopt;
    return Account{rows.integer(0, 0), rows.text(0, 1), rows.text(0, 2)};
}

// An unknown id changes no row and is not reported.
void PostgresStorage::replacePasswordHash(std::int64_t accountId, const std::string& passwordHash) {
    auto session = connections_->session();
    session.run("UPDATE accounts SET password_hash = $1 WHERE id = $2", {passwordHash, number(accountId)});
}

void PostgresStorage::addToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expiresAt) {
    auto session = connections_->session();
    // A hash that is already stored, or an account that does not exist, breaks a constraint and
    // throws.
    session.run("INSERT INTO tokens (token_hash, account_id, expires_at) VALUES ($1, $2, $3)",
                {tokenHash, number(accountId), number(expiresAt)});
}

std::optional<std::int64_t> PostgresStorage::accountForToken(const std::string& tokenHash, std::int64_t now) {
    auto session = connections_->session();
    // A token is valid strictly before its expiry: with expires_at 1000 it is accepted at 999 and
    // refused at 1000, even while its row still exists.
    const auto rows = session.run("SELECT account_id FROM tokens WHERE token_hash = $1 AND expires_at > $2",
                                  {tokenHash, number(now)});
    if (rows.rows() == 0) return std::nullopt;
    return rows.integer(0, 0);
}

void PostgresStorage::removeExpiredTokens(std::int64_t now) {
    auto session = connections_->session();
    // The exact complement of the test in accountForToken, so no token that is still accepted gets
    // deleted.
    session.run("DELETE FROM tokens WHERE expires_at <= $1", {number(now)});
}

std::optional<Profile> PostgresStorage::profile(std::int64_t accountId) {
    auto session = connections_->session();
    const auto rows = session.run(
        "SELECT user_name, name, surname, birth_date, email, sex, favorite_tags FROM accounts WHERE id = $1",
        {number(accountId)});
    if (rows.rows() == 0) return std::nullopt;
    Profile profile;
    profile.userName = rows.text(0, 0);
    // The optional fields keep NULL apart from an empty string, so a field never filled in stays
    // absent.
    profile.fields.name = rows.optionalText(0, 1);
    profile.fields.surname = rows.optionalText(0, 2);
    profile.fields.birthDate = rows.optionalText(0, 3);
    profile.fields.email = rows.optionalText(0, 4);
    profile.fields.sex = rows.optionalText(0, 5);
    profile.fields.favoriteTagsJson = rows.optionalText(0, 6);
    return profile;
}

// Writes all six columns, so an absent field sets its column to NULL. To change one field, pass
// the others with their current values.
void PostgresStorage::updateProfile(std::int64_t accountId, const ProfileFields& fields) {
    auto session = connections_->session();
    session.run(
        "UPDATE accounts SET name = $1, surname = $2, birth_date = $3, email = $4, sex = $5, "
        "favorite_tags = $6 WHERE id = $7",
        {fields.name, fields.surname, fields.birthDate, fields.email, fields.sex, fields.favoriteTagsJson,
         number(accountId)});
}

std::vector<std::string> PostgresStorage::favoritePlaces(std::int64_t accountId) {
    auto session = connections_->session();
    const auto rows = session.run("SELECT record FROM favorite_places WHERE account_id = $1 ORDER BY id",
                                  {number(accountId)});
    std::vector<std::string> records;
    for (int row = 0; row < rows.rows(); ++row) records.push_back(rows.text(row, 0));
    return records;
}

void PostgresStorage::addFavoritePlace(std::int64_t accountId, const std::string& key,
                                       const std::string& placeJson) {
    auto session = connections_->session();
    // Adding the same key again is no error and keeps the first record and its place in the order,
    // even when the new JSON differs.
    session.run(
        "INSERT INTO favorite_places (account_id, place_key, record) VALUES ($1, $2, $3) "
        "ON CONFLICT (account_id, place_key) DO NOTHING",
        {number(accountId), key, placeJson});
}

void PostgresStorage::removeFavoritePlace(std::int64_t accountId, const std::string& key) {
    auto session = connections_->session();
    // Removing a key that is not there is no error either.
    session.run("DELETE FROM favorite_places WHERE account_id = $1 AND place_key = $2",
                {number(accountId), key});
}

std::vector<StoredRoute> PostgresStorage::favoriteRoutes(std::int64_t accountId) {
    auto session = connections_->session();
    const auto rows =
        session.run("SELECT id, info, places FROM favorite_routes WHERE account_id = $1 ORDER BY id",
                    {number(accountId)});
    std::vector<StoredRoute> routes;
    for (int row = 0; row < rows.rows(); ++row) {
        // The id goes out with each route, in the order in which the routes were added.
        routes.push_back(StoredRoute{rows.integer(row, 0), rows.text(row, 1), rows.text(row, 2)});
    }
    return routes;
}

// The info text needs the id, which exists only after the insert, so the row starts with an empty
// info and is completed by the update. Other sessions see neither state until the commit.
std::int64_t PostgresStorage::addFavoriteRoute(std::int64_t accountId,
                                               const std::function<std::string(std::int64_t id)>& info,
                                               const std::string& placesJson) {
    auto session = connections_->session();
    PostgresTransaction transaction(session);
    const auto id = session
                        .run(
                            "INSERT INTO favorite_routes (account_id, info, places) VALUES ($1, '', $2) "
                            "RETURNING id",
                            {number(accountId), placesJson})
                        .integer(0, 0);
    // The callback runs while the connection and transaction are held. If it throws, the row is
    // rolled back; it should not call back into this storage, which would need a second connection
    // from the pool and could wait for ever when all are lent.
    session.run("UPDATE favorite_routes SET info = $1 WHERE id = $2", {info(id), number(id)});
    transaction.commit();
    return id;
}

}  // namespace peregra::server
