/*
 * Turns environment variables and command-line arguments into the server's options, and supplies
 * the help text and the default database path. Values are layered: the options passed in come
 * first, the environment replaces them, and the arguments replace both. Rules that involve several
 * options are checked last, once all arguments have been read. A failure yields no options and one
 * sentence in `problem`.
 */
#include "core/ServerOptions.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/Answers.h"
#include "core/ClientAddress.h"

namespace peregra::server {

// Written by hand apart from the parser, so a new option or a changed range, such as 1 to 300 for
// --keep-alive, has to be changed in both places.
std::string serverUsage() {
    return R"(Usage: peregra-server [OPTIONS]

Peregra's reference route server: accounts, places, favourites and route ordering, with the
directions and navigation-link stand-ins, all on one address.

Options:
  --host ADDRESS         listen address (default 127.0.0.1); an address other than loopback
                         needs --tls-cert and --tls-key
  --port N               port (default 8080; 0 takes a free port)
  --database FILE|URL    the SQLite database, created and seeded on first start
                         (default: peregra-server/route-server.sqlite in the user's data
                         directory, $XDG_DATA_HOME or ~/.local/share), or a PostgreSQL
                         database by its postgresql://... connection string, which several
                         instances may share; PEREGRA_DATABASE in the environment serves as
                         well and keeps a password in the string out of process listings
  --places FILE          the data set's places, a JSON array of place records, read when the
                         database is new (default: the installed data set, else the file
                         generated with the build)
  --extract FILE         the city's OpenStreetMap extract, for the walking graph
                         (default: the installed extract, else the one the build used)
  --directions-key KEY   the key the directions stand-in accepts; PEREGRA_DIRECTIONS_KEY in the
                         environment serves as well and keeps the key out of process listings.
                         Without a key every directions request is denied.
  --directions-key-file FILE
                         read that key from FILE (such as a credential the service manager
                         hands over), its closing line break left out
  --tls-cert FILE        PEM certificate chain: serve HTTPS
  --tls-key FILE         PEM private key of that certificate
  --static DIR           also serve the files of DIR under /static/ (for load comparisons)
  --port-file FILE       write the port to FILE once listening
  --keep-alive SECONDS   how long an idle connection stays open, 1 to 300 (default 5)
  --trusted-proxy ADDRESS
                         a reverse proxy in front of the server (may be given more than once):
                         its connections are not capped per address, and the last address of
                         its X-Forwarded-For header is taken as the client's
  --help                 show this text
  --version              show the version
)";
}

std::filesystem::path defaultDatabasePath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks, and HOME
    // is tried next. With HOME=/home/user the result is
    // /home/user/.local/share/peregra-server/route-server.sqlite. The function only builds the
    // path and creates nothing.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::current_path();
    }
    return base / "peregra-server" / "route-server.sqlite";
}

// Compares text and looks up no names, so the IPv6 loopback address counts only in its short
// spelling ::1.
bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments,
                                                ServerOptions options, std::string& problem) {
    // A variable that is set but empty still replaces the key, whereas an empty PEREGRA_DATABASE
    // below leaves the database unchanged.
    if (const char* key = std::getenv("PEREGRA_DIRECTIONS_KEY"); key != nullptr) options.directionsKey = key;
    if (const char* database = std::getenv("PEREGRA_DATABASE"); database != nullptr && database[0] != '\0') {
        options.database = database;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& name = arguments[i];
        // Returns at once, so later arguments and the closing TLS checks are skipped. Arguments
        // before it must still be valid: "--help --bogus" succeeds, "--bogus --help" fails.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (name == "--version") {
            options.version = true;
            return options;
        }
        // Tested before the value is looked for, so that a misspelt option at the end is reported
        // as unknown and not as lacking a value. A new option needs an entry here and a branch of
        // its own below, or its value would land in the final else and become the port file.
        const bool known = name == "--host" || name == "--port" || name == "--database" ||
                           name == "--places" || name == "--extract" || name == "--directions-key" ||
                           name == "--directions-key-file" || name == "--tls-cert" || name == "--tls-key" ||
                           name == "--static" || name == "--port-file" || name == "--keep-alive" ||
                           name == "--trusted-proxy";
        if (!known) {
            problem = "unknown option " + name + " (see --help)";
            return std::nullopt;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            problem = "option " + name + " needs a value";
            return std::nullopt;
        }
        // Advancing i steps over the value, which the loop would otherwise read as the next option
        // name.
        const auto& value = arguments[++i];
        if (name == "--host") {
            options.listen.host = value;
        } else if (name == "--port") {
            // The range check makes the cast to int below lossless; 0 is accepted and asks for a
            // free port.
            const auto port = pathNumber(value, 0, 65535);
            if (!port) {
                problem = "option --port takes a number from 0 to 65535";
                return std::nullopt;
            }
            options.listen.port = static_cast<int>(*port);
        } else if (name == "--database") {
            options.database = value;
        } else if (name == "--places") {
            options.places = value;
        } else if (name == "--extract") {
            options.extract = value;
        } else if (name == "--directions-key") {
            options.directionsKey = value;
        } else if (name == "--directions-key-file") {
            std::ifstream in(value, std::ios::binary);
            std::ostringstream key;
            key << in.rdbuf();
            options.directionsKey = key.str();
            // Removes every closing CR and LF, so "abc\r\n" becomes "abc"; spaces and line breaks
            // inside the key stay part of it.
            while (!options.directionsKey.empty() &&
                   (options.directionsKey.back() == '\n' || options.directionsKey.back() == '\r')) {
                options.directionsKey.pop_back();
            }
            // The stream is in a failed state when the file could not be opened. A file holding
            // nothing but line breaks is refused as well, so a key file never leads to a server
            // started without a key.
            if (!in || options.directionsKey.empty()) {
                problem = "cannot read the directions key from " + value;
                return std::nullopt;
            }
        } else if (name == "--tls-cert") {
            options.listen.tlsCertificate = value;
        } else if (name == "--tls-key") {
            options.listen.tlsKey = value;
        } else if (name == "--static") {
            options.listen.staticDirectory = value;
        } else if (name == "--keep-alive") {
            const auto seconds = pathNumber(value, 1, 300);
            if (!seconds) {
                problem = "option --keep-alive takes a number of seconds from 1 to 300";
                return std::nullopt;
            }
            options.listen.keepAliveSeconds = static_cast<int>(*seconds);
        } else if (name == "--trusted-proxy") {
            if (!isIpAddress(value)) {
                problem = "option --trusted-proxy takes an IP address";
                return std::nullopt;
            }
            // Appended, so repeating this option adds proxies, while for the other options the
            // last value given wins.
            options.listen.limits.trustedProxies.push_back(value);
        } else {
            options.portFile = value;
        }
    }
    // True when exactly one of the two is given. It is checked after the loop because the options
    // may come in any order.
    if (options.listen.tlsCertificate.empty() != options.listen.tlsKey.empty()) {
        problem = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    if (!isLoopbackHost(options.listen.host) && options.listen.tlsCertificate.empty()) {
        problem = "listening on " + options.listen.host +
                  " needs --tls-cert and --tls-key: plain HTTP is for loopback only";
        return std::nullopt;
    }
    return options;
}

}  // namespace peregra::server
