#pragma once

#include <memory>
#include <string>

#include "core/Storage.h"

namespace peregra::server {

class LoginThrottle;
class PostgresConnections;

// Storage in a PostgreSQL database, for several server instances on one database: the same
// tables and numbered migrations as the SQLite file (the schema version kept in
// `peregra_schema`), every value bound as a parameter, each operation one statement or one
// transaction. A pool of connections serves the threads.
class PostgresStorage final : public Storage {
public:
    // Connects (a `postgresql://` or `key=value` connection string) and migrates the database.
    // Throws StorageError with one line naming the database when it cannot be reached, holds
    // another program's tables (left untouched), or was written by a newer server.
    explicit PostgresStorage(const std::string& connectionString);
    ~PostgresStorage() override;
    PostgresStorage(const PostgresStorage&) = delete;
    PostgresStorage& operator=(const PostgresStorage&) = delete;

    // The schema version this server writes.
    static int schemaVersion();
    // True for the connection strings this back end takes rather than a file name.
    static bool isConnectionString(const std::string& database);

    // The log-in throttle kept in this database, shared by every instance on it.
    std::shared_ptr<LoginThrottle> loginThrottle();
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
    void migrate();

    std::shared_ptr<PostgresConnections> connections_;
};

}  // namespace peregra::server
