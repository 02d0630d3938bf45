#pragma once

#include <httplib.h>

#include "core/ConnectionLimits.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace peregra::server {

// An HTTP server whose connections cost a thread only while a call runs. One poller thread
// reads every connection until a whole request (head and body) is there, within the limits
// above, and answers what breaks them (408, 411, 413, 431, a malformed head 400) itself; only
// then does a worker run the request through the library's routing, handlers and logger, and
// write the answer. Idle, slow and oversized clients therefore cannot hold the threads that
// answer others. A request body must come with Content-Length (a chunked one is answered 411).
class PolledServer : public httplib::Server {
public:
    // A request refused before it reached the routes, for the request log.
    struct Refusal {
        std::string remoteAddress;
        std::string method;
        std::string target;
        int status = 0;
        std::size_t bodyBytes = 0;
        double milliseconds = 0;
    };

    explicit PolledServer(ConnectionLimits limits);
    ~PolledServer() override;
    PolledServer(const PolledServer&) = delete;
    PolledServer& operator=(const PolledServer&) = delete;

    // Serves HTTPS with this PEM certificate chain and key; false when they cannot be used.
    bool useTls(const std::filesystem::path& certificate, const std::filesystem::path& key);

    // Binds like bind_to_port / bind_to_any_port (port 0), with a listen queue long enough for
    // bursts of connections; the port, or -1.
    int bindListening(const std::string& host, int port);

    void setRefusalLogger(std::function<void(const Refusal&)> logger) { refusalLogger_ = std::move(logger); }

    // The connections open now (for tests and diagnostics).
    std::size_t openConnections();

private:
    using SteadyClock = std::chrono::steady_clock;
    struct Connection;
    class RequestStream;

    bool process_and_close_socket(socket_t sock) override;

    void start();
    void shutDown();
    void pollLoop();
    void workLoop();
    // Reads what has come; false when the connection is to go (closed by the peer or broken).
    bool receive(Connection& connection);
    // Looks at the buffered bytes: the length of the whole request when it is there, 0 while it
    // is not (or when it was refused).
    std::size_t examine(Connection& connection);
    void refuse(Connection& connection, int status, const std::string& message);
    void serve(std::unique_ptr<Connection> connection, std::string request);
    void giveBack(std::unique_ptr<Connection> connection);
    void close(std::unique_ptr<Connection> connection);
    void wake();
    bool isTrustedProxy(const std::string& address) const;

    ConnectionLimits limits_;
    std::function<void(const Refusal&)> refusalLogger_;
    SSL_CTX* tls_ = nullptr;  // when serving HTTPS

    std::mutex mutex_;
    std::condition_variable jobsChanged_;
    bool stopping_ = false;
    bool running_ = false;
    int wakeFd_ = -1;
    std::vector<std::unique_ptr<Connection>> incoming_;
    std::deque<std::pair<std::unique_ptr<Connection>, std::string>> jobs_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> openByClient_;
    std::thread poller_;
    std::vector<std::thread> workers_;
};

}  // namespace peregra::server
