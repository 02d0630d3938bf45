#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/RouteServer.h"

namespace peregra::server {

struct ServerOptions {
    ListenOptions listen;
    // An SQLite file, or a PostgreSQL connection string (postgresql://...).
    std::filesystem::path database;
    std::filesystem::path places;
    std::filesystem::path extract;
    std::string directionsKey;
    // When set, the port listened on is written here once the server answers.
    std::filesystem::path portFile;
    bool help = false;
    bool version = false;
};

// Reads the command line (without the program name). `defaults` supplies the values of options
// not given; the directions key may come from PEREGRA_DIRECTIONS_KEY and the database from
// PEREGRA_DATABASE instead, which keeps them out of process listings. Nothing and `problem` set
// when an option is unknown, lacks its value or does not read, or when a host other than
// loopback is asked for without TLS.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments,
                                                ServerOptions defaults, std::string& problem);

// What --help prints.
std::string serverUsage();

// The database's default place: peregra-server/route-server.sqlite in the user's data directory
// ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path defaultDatabasePath();

bool isLoopbackHost(const std::string& host);

}  // namespace peregra::server
