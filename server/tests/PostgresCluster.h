#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace peregra::test {

// A PostgreSQL server of the tests' own: initdb and pg_ctl in a temporary directory, listening
// only on a Unix socket in that directory (no TCP port), run as the `postgres` user when the
// tests run as root (PostgreSQL refuses root), else as the current user. Stopped, and the
// directory removed, when the object goes; a watchdog process does the same should the test
// process die without that.
class PostgresCluster {
public:
    // Starts it; throws std::runtime_error saying what is missing or what failed.
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A new, empty database, and its connection string.
    std::string createDatabase();
    // Removes a database made by createDatabase, closing its connections: a database that has
    // gone away.
    void dropDatabase(const std::string& connectionString);
    // The connection string of a database of this server.
    std::string connectionString(const std::string& database) const;

private:
    void run(const std::vector<std::string>& arguments, const std::string& what) const;

    std::filesystem::path directory_;
    std::filesystem::path binaries_;
    bool asPostgresUser_ = false;
    bool started_ = false;
    int watchdog_ = -1;
    int databases_ = 0;
};

// The one server of the test process, started when a test first asks for it and stopped when
// the process's tests end; nothing, with `problem` set, when it cannot be started.
PostgresCluster* sharedPostgres(std::string& problem);

}  // namespace peregra::test
