#pragma once

#include <atomic>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/ConnectionLimits.h"
#include "core/ServerContext.h"

namespace peregra::server {

class PolledServer;
class Router;

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
    // Both set: HTTPS with this certificate chain and key (PEM files).
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsKey;
    // When set, the files of this directory are served under /static/ (for load comparisons).
    std::filesystem::path staticDirectory;
    // How long an idle connection is held (a kept-alive one, or a new one before its first byte).
    int keepAliveSeconds = 5;
    // The other bounds on what clients hold; its idleSeconds is taken from keepAliveSeconds.
    ConnectionLimits limits;
};

// The route server: routes every request, answers errors as JSON, writes one line per request to
// `log` (method, path without its query, status, size and time; never a header, a body or a
// query, where tokens, passwords and keys travel).
class RouteServer {
public:
    RouteServer(ServerContext context, std::ostream& log);
    ~RouteServer();
    RouteServer(const RouteServer&) = delete;
    RouteServer& operator=(const RouteServer&) = delete;

    // Binds the listening socket; the port bound, or nothing with `problem` set.
    std::optional<int> bind(const ListenOptions& options, std::string& problem);
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Safe from any thread, also before run() started serving.
    void stop();
    bool isRunning() const;

private:
    void configure(PolledServer& server, const ListenOptions& options);

    ServerContext context_;
    std::ostream& log_;
    std::mutex logMutex_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<PolledServer> server_;
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> stopRequested_{false};
};

}  // namespace peregra::server
