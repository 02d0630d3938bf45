#pragma once

#include <memory>
#include <string>

namespace peregra::server {

class LoginThrottle;
class Storage;

// The storage a server runs on, with the log-in throttle that goes with it.
struct ChosenStorage {
    std::shared_ptr<Storage> storage;
    std::shared_ptr<LoginThrottle> throttle;
    // How the log names the database: the file, or the database and host without credentials.
    std::string description;
};

// A `postgresql://` (or `postgres://`) connection string opens PostgreSQL storage with the
// throttle in that database, shared by every instance on it; anything else is an SQLite file
// (its missing directories created) with the throttle in memory, since one process owns the
// file. Throws StorageError with one line naming the database.
ChosenStorage openStorage(const std::string& database);

}  // namespace peregra::server
