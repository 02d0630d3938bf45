/*
 * Keeps places, accounts, tokens and favourites in one SQLite file through a single connection.
 * The constructor creates the file if needed, opens it, checks whose it is and only then touches
 * permissions, settings and schema; a StorageError on the way closes the connection and is
 * rethrown with the file's name. Afterwards each overriding method takes mutex_, prepares a
 * short-lived Statement and turns rows into plain values. Work made of several statements runs
 * inside a Transaction, which undoes it unless commit() was reached. The mutex is not recursive,
 * so these methods must not call one another while holding it.
 */
#include "core/SqliteStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

#include "core/TextFolding.h"

namespace peregra::server {

namespace {

// Each entry brings the schema from version i to i + 1; entries are never changed once
// released, only appended.
constexpr std::array<std::string_view, 2> migrations{
    R"sql(
    CREATE TABLE places (
        position INTEGER PRIMARY KEY,
        id TEXT NOT NULL UNIQUE,
        record TEXT NOT NULL
    );
    CREATE TABLE accounts (
        id INTEGER PRIMARY KEY,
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
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        expires_at INTEGER NOT NULL
    );
    CREATE INDEX tokens_by_expiry ON tokens(expires_at);
    CREATE TABLE favorite_places (
        id INTEGER PRIMARY KEY,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        place_key TEXT NOT NULL,
        record TEXT NOT NULL,
        UNIQUE (account_id, place_key)
    );
    CREATE TABLE favorite_routes (
        id INTEGER PRIMARY KEY,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        info TEXT NOT NULL,
        places TEXT NOT NULL
    );
    CREATE INDEX favorite_routes_by_account ON favorite_routes(account_id);
    )sql",
    // Names compared in their normalised form; an account whose new form another account took
    // first keeps its old one.
    R"sql(
    UPDATE OR IGNORE accounts SET folded_name = peregra_user_name_key(user_name);
    )sql",
};

// Marks the file as this server's database in its header, so that another program's database
// is never taken for ours: "PgRS".
constexpr std::int64_t applicationId = 0x50675253;

// The tables every database of this server has had from its first version on.
const std::set<std::string, std::less<>>& ownTables() {
    // Sorted, because std::includes in checkOwnership needs both ranges in the same order. A table
    // added by a later migration must not be listed here, or unmarked databases still at version 1
    // would be refused.
    static const std::set<std::string, std::less<>> tables{"places", "accounts", "tokens", "favorite_places",
                                                           "favorite_routes"};
    return tables;
}

// Makes userNameKey callable from SQL, so that the second migration can recompute folded_name
// inside the database. NULL in gives NULL out.
void userNameKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    // The byte count is asked for after sqlite3_value_text, since that call may convert the value
    // to UTF-8 and change its length.
    const auto key =
        userNameKey(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))));
    // SQLITE_TRANSIENT makes SQLite copy the text at once; key is gone when this function returns.
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Takes the read and write bits of group and others from a file, when it exists.
void keepToOwner(const std::filesystem::path& file) {
    struct stat status {};
    // 0644 has bits in common with 077, so it becomes 0644 & 0700 = 0600; a file at 0600 is left
    // alone. The result of chmod is not checked, so a failure here does not stop the opening.
    if (::stat(file.c_str(), &status) == 0 && (status.st_mode & 077) != 0) {
        ::chmod(file.c_str(), status.st_mode & 0700);
    }
}

}  // namespace

// A prepared statement with bound parameters; every value from outside travels as a parameter.
class SqliteStorage::Statement {
public:
    // Compiles only the first statement in sql; scripts of several statements go through
    // Transaction::exec. If this throws, the destructor does not run, but a failed prepare leaves
    // no statement to finalize.
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
            SQLITE_OK) {
            throw StorageError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, while the columns read below are numbered from 0. The text
    // is copied, so a temporary may be passed. Returning the statement lets calls be chained up to
    // step().
    Statement& bind(int index, const std::string& text) {
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, const std::optional<std::string>& text) {
        if (!text) {
            check(sqlite3_bind_null(statement_, index));
            return *this;
        }
        return bind(index, *text);
    }
    Statement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }

    // True while a row is there to read.
    bool step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // A broken constraint also ends up here, so an insert run through step() reports a
        // duplicate as a StorageError.
        throw StorageError(std::string("a statement failed: ") + sqlite3_errmsg(db_));
    }
    // Runs a statement that may break a UNIQUE constraint; false when it did.
    bool stepUnlessConstraint() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        // The result does not say which constraint failed, so this suits only statements where the
        // caller can give one meaning to every such failure.
        if (rc == SQLITE_CONSTRAINT) return false;
        throw StorageError(std::string("a statement failed: ") + sqlite3_errmsg(db_));
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // Reads NULL as an empty string; use optionalText for columns where the two must be told
    // apart.
    std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    std::optional<std::string> optionalText(int column) const {
        // The type is asked for before the text is read, because reading may convert the value and
        // make its type meaningless.
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
        return text(column);
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StorageError(std::string("cannot bind a value: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class SqliteStorage::Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so waiting for another connection happens here
    // and not halfway through the work. If BEGIN fails, the constructor throws and no ROLLBACK
    // follows.
    explicit Transaction(sqlite3* db) : db_(db) { exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The result is ignored because a destructor running during an exception must not throw
        // another.
        if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        exec("COMMIT");
        // Set only after COMMIT succeeded; when it throws, the destructor still rolls back.
        committed_ = true;
    }
    // Runs every statement in sql, which the multi-statement migrations need. It takes no
    // parameters, so only text built by the server itself belongs here.
    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            // SQLite allocates the message, so it is freed here, after the copy and before the
            // throw.
            sqlite3_free(message);
            throw StorageError("a statement failed: " + text);
        }
    }

private:
    sqlite3* db_;
    bool committed_ = false;
};

SqliteStorage::SqliteStorage(const std::filesystem::path& file) : file_(file) {
    const auto fail = [this](const std::string& problem) {
        return StorageError("cannot open the database " + file_.string() + ": " + problem);
    };
    // A new database is created owner-only (it holds password hashes); SQLite gives its
    // journals the mode of the database file.
    if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw fail(std::strerror(errno));
    }
    // Without SQLITE_OPEN_CREATE, SQLite cannot create the file itself with other permissions; the
    // empty file made above counts as an empty database. NOMUTEX leaves out the connection's own
    // locking, so mutex_ is what keeps threads apart.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and has to be closed, so
        // the text is read first.
        const std::string problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw fail(problem);
    }
    try {
        // In milliseconds: a statement waits up to five seconds for a lock held by another
        // connection before it fails.
        sqlite3_busy_timeout(db_, 5000);
        // Nothing is written before the file is known to be ours.
        checkOwnership();
        for (const auto* suffix : {"", "-wal", "-shm"}) keepToOwner(file.string() + suffix);
        // Must be registered before migrate(), whose second step calls it.
        if (sqlite3_create_function_v2(db_, "peregra_user_name_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, userNameKeyFunction, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            throw StorageError("cannot add the name function");
        }
        Statement(db_, "PRAGMA journal_mode = WAL").step();
        // Foreign keys are a setting of the connection and not of the file. Without this line the
        // REFERENCES clauses would not be enforced and ON DELETE CASCADE would do nothing.
        Statement(db_, "PRAGMA foreign_keys = ON").step();
        Statement(db_, "PRAGMA synchronous = NORMAL").step();
        migrate();
    } catch (const StorageError& error) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed by hand. The Statement temporaries are already finalized by then, which
        // sqlite3_close requires.
        sqlite3_close(db_);
        db_ = nullptr;
        throw fail(error.what());
    }
}

SqliteStorage::~SqliteStorage() { sqlite3_close(db_); }

int SqliteStorage::schemaVersion() { return static_cast<int>(migrations.size()); }

std::int64_t SqliteStorage::pragmaNumber(const char* name) {
    Statement pragma(db_, std::string("PRAGMA ") + name);
    pragma.step();
    return pragma.integer(0);
}

// Ours: marked as ours, or not marked and either empty or holding our tables at a version this
// server wrote (written before files were marked). Anything else belongs to another program.
void SqliteStorage::checkOwnership() {
    // This is the first read of the file, as SQLite does not look at the contents while opening. A
    // file that is no database therefore fails here with a StorageError.
    const auto id = pragmaNumber("application_id");
    if (id == applicationId) return;
    bool ours = id == 0;
    if (ours) {
        std::set<std::string, std::less<>> tables;
        Statement select(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (select.step()) tables.insert(select.text(0));
        const auto version = pragmaNumber("user_version");
        const bool empty = tables.empty() && version == 0;
        // With no mark, version 1 and all five tables pass, even beside extra tables. Version 0
        // with some table in it fails, as does a version above schemaVersion().
        const bool earlier =
            version >= 1 && version <= schemaVersion() &&
            std::includes(tables.begin(), tables.end(), ownTables().begin(), ownTables().end());
        ours = empty || earlier;
    }
    if (!ours) throw StorageError("it is an SQLite database of another program");
}

void SqliteStorage::migrate() {
    const auto current = pragmaNumber("user_version");
    if (current > schemaVersion()) {
        throw StorageError("its schema version " + std::to_string(current) + " is newer than this server's " +
                           std::to_string(schemaVersion()));
    }
    const auto mark = "PRAGMA application_id = " + std::to_string(applicationId);
    // At version 0 this runs entry 0 and sets version 1, then entry 1 and sets version 2; at
    // version 2 it does nothing. Schema change, version number and mark share a transaction, so a
    // failure leaves the file at the last completed version and the next start resumes there.
    for (auto next = current; next < schemaVersion(); ++next) {
        Transaction transaction(db_);
        transaction.exec(std::string(migrations[static_cast<std::size_t>(next)]).c_str());
        transaction.exec(("PRAGMA user_version = " + std::to_string(next + 1)).c_str());
        transaction.exec(mark.c_str());
        transaction.commit();
    }
    // Reached by a database already at the current version but not yet marked, for which the loop
    // had nothing to do.
    if (pragmaNumber("application_id") != applicationId) {
        Transaction transaction(db_);
        transaction.exec(mark.c_str());
        transaction.commit();
    }
}

// For /a/b/x.sqlite this tries /, /a and /a/b in turn. A bare file name has no parent path and
// needs nothing. The SqliteStorage constructor does not call this, so it has to run first when
// directories may be missing.
void createDatabaseDirectory(const std::filesystem::path& file) {
    const auto directory = file.parent_path();
    if (directory.empty()) return;
    std::filesystem::path built;
    for (const auto& part : directory) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0) {
            // Whatever the umask: only the owner enters a directory made for the database.
            ::chmod(built.c_str(), 0700);
        } else if (errno != EEXIST) {
            throw StorageError("cannot create the directory of the database " + file.string() + ": " +
                               std::strerror(errno));
        }
    }
}

bool SqliteStorage::reachable() {
    std::lock_guard lock(mutex_);
    try {
        // Reads the schema table and not a constant, so the query has to go to the database
        // itself.
        Statement(db_, "SELECT count(*) FROM sqlite_master").step();
        return true;
    } catch (const StorageError&) {
        return false;
    }
}

std::int64_t SqliteStorage::placeCount() {
    std::lock_guard lock(mutex_);
    Statement count(db_, "SELECT count(*) FROM places");
    count.step();
    return count.integer(0);
}

void SqliteStorage::seedPlaces(const std::vector<std::pair<std::string, std::string>>& places) {
    std::lock_guard lock(mutex_);
    // One transaction for the whole list: a duplicate id throws and none of the places are kept.
    Transaction transaction(db_);
    for (const auto& [id, record] : places) {
        // position is left out, so SQLite numbers the rows as they arrive and places() returns
        // them in the order given here.
        Statement row(db_, "INSERT INTO places (id, record) VALUES (?, ?)");
        row.bind(1, id).bind(2, record).step();
    }
    transaction.commit();
}

std::vector<std::string> SqliteStorage::places() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT record FROM places ORDER BY position");
    std::vector<std::string> records;
    while (select.step()) records.push_back(select.text(0));
    return records;
}

std::optional<std::int64_t> SqliteStorage::createAccount(const NewAccount& account) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement insert(db_,
                     "INSERT INTO accounts (user_name, folded_name, password_hash, email, name, surname) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, account.userName)
        .bind(2, account.foldedName)
        .bind(3, account.passwordHash)
        .bind(4, account.email)
        .bind(5, account.name)
        .bind(6, account.surname);
    // Returning here leaves the transaction uncommitted, so its destructor rolls back. An empty
    // result is how the caller learns that the folded name is taken.
    if (!insert.stepUnlessConstraint()) return std::nullopt;
    // Belongs to the connection and not to the statement, so it is right only because mutex_ keeps
    // other inserts out.
    const auto id = sqlite3_last_insert_rowid(db_);
    transaction.commit();
    return id;
}

std::optional<Account> SqliteStorage::accountByFoldedName(const std::string& foldedName) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT id, user_name, password_hash FROM accounts WHERE folded_name = ?");
    select.bind(1, foldedName);
    if (!select.step()) return std::nullopt;
    return Account{select.integer(0), select.text(1), select.text(2)};
}

void SqliteStorage::replacePasswordHash(std::int64_t accountId, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    Statement(db_, "UPDATE accounts SET password_hash = ? WHERE id = ?")
        .bind(1, passwordHash)
        .bind(2, accountId)
        .step();
}

// Throws when the hash is already stored or the account does not exist.
void SqliteStorage::addToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expiresAt) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO tokens (token_hash, account_id, expires_at) VALUES (?, ?, ?)")
        .bind(1, tokenHash)
        .bind(2, accountId)
        .bind(3, expiresAt)
        .step();
}

std::optional<std::int64_t> SqliteStorage::accountForToken(const std::string& tokenHash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // The expiry moment itself no longer counts: a token with expires_at 100 is accepted at 99 and
    // refused at 100, when removeExpiredTokens(100) would also delete it. Keep the two comparisons
    // complementary.
    Statement select(db_, "SELECT account_id FROM tokens WHERE token_hash = ? AND expires_at > ?");
    select.bind(1, tokenHash).bind(2, now);
    if (!select.step()) return std::nullopt;
    return select.integer(0);
}

void SqliteStorage::removeExpiredTokens(std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM tokens WHERE expires_at <= ?").bind(1, now).step();
}

std::optional<Profile> SqliteStorage::profile(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    Statement select(db_,
                     "SELECT user_name, name, surname, birth_date, email, sex, favorite_tags FROM accounts "
                     "WHERE id = ?");
    select.bind(1, accountId);
    if (!select.step()) return std::nullopt;
    Profile profile;
    profile.userName = select.text(0);
    profile.fields.name = select.optionalText(1);
    profile.fields.surname = select.optionalText(2);
    profile.fields.birthDate = select.optionalText(3);
    profile.fields.email = select.optionalText(4);
    profile.fields.sex = select.optionalText(5);
    profile.fields.favoriteTagsJson = select.optionalText(6);
    return profile;
}

// Overwrites all six columns; a field without a value becomes NULL and does not keep its old
// content. Callers changing one field must pass the others too. An unknown account matches no row
// and raises no error.
void SqliteStorage::updateProfile(std::int64_t accountId, const ProfileFields& fields) {
    std::lock_guard lock(mutex_);
    Statement(
        db_,
        "UPDATE accounts SET name = ?, surname = ?, birth_date = ?, email = ?, sex = ?, favorite_tags = ? "
        "WHERE id = ?")
        .bind(1, fields.name)
        .bind(2, fields.surname)
        .bind(3, fields.birthDate)
        .bind(4, fields.email)
        .bind(5, fields.sex)
        .bind(6, fields.favoriteTagsJson)
        .bind(7, accountId)
        .step();
}

std::vector<std::string> SqliteStorage::favoritePlaces(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT record FROM favorite_places WHERE account_id = ? ORDER BY id");
    select.bind(1, accountId);
    std::vector<std::string> records;
    while (select.step()) records.push_back(select.text(0));
    return records;
}

void SqliteStorage::addFavoritePlace(std::int64_t accountId, const std::string& key,
                                     const std::string& placeJson) {
    std::lock_guard lock(mutex_);
    // Adding a key the account already has keeps the first record and drops the new one silently.
    // IGNORE does not cover foreign keys, so an unknown account still throws.
    Statement(db_, "INSERT OR IGNORE INTO favorite_places (account_id, place_key, record) VALUES (?, ?, ?)")
        .bind(1, accountId)
        .bind(2, key)
        .bind(3, placeJson)
        .step();
}

void SqliteStorage::removeFavoritePlace(std::int64_t accountId, const std::string& key) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM favorite_places WHERE account_id = ? AND place_key = ?")
        .bind(1, accountId)
        .bind(2, key)
        .step();
}

std::vector<StoredRoute> SqliteStorage::favoriteRoutes(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT id, info, places FROM favorite_routes WHERE account_id = ? ORDER BY id");
    select.bind(1, accountId);
    std::vector<StoredRoute> routes;
    while (select.step()) routes.push_back(StoredRoute{select.integer(0), select.text(1), select.text(2)});
    return routes;
}

std::int64_t SqliteStorage::addFavoriteRoute(std::int64_t accountId,
                                             const std::function<std::string(std::int64_t id)>& info,
                                             const std::string& placesJson) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    // The row goes in first because info is built from the id that only the insert provides; the
    // column is NOT NULL, so it gets a placeholder until the update below.
    Statement(db_, "INSERT INTO favorite_routes (account_id, info, places) VALUES (?, '', ?)")
        .bind(1, accountId)
        .bind(2, placesJson)
        .step();
    const auto id = sqlite3_last_insert_rowid(db_);
    // The callback runs with mutex_ held and the transaction open, so it must not call this
    // storage. If it throws, the inserted row is rolled back.
    Statement(db_, "UPDATE favorite_routes SET info = ? WHERE id = ?").bind(1, info(id)).bind(2, id).step();
    transaction.commit();
    return id;
}

}  // namespace peregra::server
