#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "core/Storage.h"

struct sqlite3;

namespace peregra::server {

// Storage in one SQLite file: write-ahead log, foreign keys on, the schema versioned in
// `user_version` and brought up to date by numbered migrations when the file is opened. One
// connection serves every thread in turn; the calls are short, and the slow part of a log-in
// (the password hash) runs outside it.
// Creates the missing directories on the way to a database file, each for its owner only
// (0700); directories that exist are left as they are. Throws StorageError naming the file.
void createDatabaseDirectory(const std::filesystem::path& file);

class SqliteStorage final : public Storage {
public:
    // Opens (creating when missing, readable by the owner only) the database and migrates it.
    // Throws StorageError with one line naming the file when it cannot be opened, is not a
    // database, is another program's database (left untouched), or was written by a newer
    // server. The file is marked as this server's in its header (`application_id`).
    explicit SqliteStorage(const std::filesystem::path& file);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    // The schema version this server writes.
    static int schemaVersion();

    bool reachable() override;
    std::int64_t placeCount() override;
    void seedPlaces(const std::vector<std::pair<std::string, std::string>>& places) override;
    std::vector<std::string> places() override;

    std::optional<std::int64_t> createAccount(const NewAccount& account) override;
    std::optional<Account> accountByFoldedName(const std::string& foldedName) override;
    void replacePasswordHash(std::int64_t accountId, const std::string& passwordHash) override;

    void addToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expiresAt) override;
    std::optional<std::int64_t> accountForToken(const std::string& tokenHash, std::int64_t now) override;
    void removeExpiredTokens(std::int64_t now) override;

    std::optional<Profile> profile(std::int64_t accountId) override;
    void updateProfile(std::int64_t accountId, const ProfileFields& fields) override;

    std::vector<std::string> favoritePlaces(std::int64_t accountId) override;
    void addFavoritePlace(std::int64_t accountId, const std::string& key,
                          const std::string& placeJson) override;
    void removeFavoritePlace(std::int64_t accountId, const std::string& key) override;

    std::vector<StoredRoute> favoriteRoutes(std::int64_t accountId) override;
    std::int64_t addFavoriteRoute(std::int64_t accountId,
                                  const std::function<std::string(std::int64_t id)>& info,
                                  const std::string& placesJson) override;

private:
    class Statement;
    class Transaction;

    std::int64_t pragmaNumber(const char* name);
    void checkOwnership();
    void migrate();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace peregra::server
