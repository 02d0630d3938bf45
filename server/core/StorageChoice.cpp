/*
 * Turns one database string into an open storage, its throttle and a loggable description.
 */
#include "core/StorageChoice.h"

#include "core/MemoryLoginThrottle.h"
#include "core/PostgresConnections.h"
#include "core/PostgresStorage.h"
#include "core/SqliteStorage.h"

namespace peregra::server {

ChosenStorage openStorage(const std::string& database) {
    if (PostgresStorage::isConnectionString(database)) {
        auto storage = std::make_shared<PostgresStorage>(database);
        // Must be taken before the return moves `storage` away; braces evaluate left to right.
        auto throttle = storage->loginThrottle();
        return {std::move(storage), std::move(throttle), describeConnection(database)};
    }
    createDatabaseDirectory(database);
    return {std::make_shared<SqliteStorage>(database), std::make_shared<MemoryLoginThrottle>(), database};
}

}  // namespace peregra::server
