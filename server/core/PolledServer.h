#pragma once

#include <httplib.h>

#include "core/ConnectionLimits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace peregra::server {

// An HTTP server whose connections cost a thread only while there is something to do. Every
// connection waits in one epoll set; a worker that is woken for it reads what has come and,
// once a whole request (head and body) is there within the limits, runs it through the
// library's routing, handlers and logger and writes the answer. What breaks the limits (408,
// 411, 413, 431, a malformed length 400, 503 for a connection over the caps) is answered before
// any route. Idle, slow and oversized clients therefore hold no thread. A request body must
// come with Content-Length (a chunked one is answered 411).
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

private:
    using SteadyClock = std::chrono::steady_clock;
    struct Connection;
    class RequestStream;

    bool process_and_close_socket(socket_t sock) override;

    void start();
    void shutDown();
    void workLoop();
    void sweepLoop();
    // Works on a connection this thread has taken: reads, answers every whole request there is,
    // then waits for more or closes.
    void handle(const std::shared_ptr<Connection>& connection);
    // Reads what has come; false when the connection is to go (closed by the peer or broken).
    bool receive(Connection& connection);
    // Looks at the buffered bytes: the length of the whole request when it is there, 0 while it
    // is not (or when it was refused).
    std::size_t examine(Connection& connection);
    // Runs one request; false when the connection is to close after it.
    bool serve(Connection& connection, std::string request);
    void refuse(Connection& connection, int status, const std::string& message);
    // Writes what is left of an answer as far as the socket takes it; false when broken.
    bool flush(Connection& connection);
    // A passed deadline: false when the connection is to close.
    bool expire(Connection& connection);
    // Whether this thread may work on the connection now (it was waiting and nobody took it).
    bool take(Connection& connection);
    void rearm(Connection& connection);
    void release(Connection& connection);
    void close(const std::shared_ptr<Connection>& connection);
    std::shared_ptr<Connection> find(std::uint64_t id);
    bool isTrustedProxy(const std::string& address) const;

    ConnectionLimits limits_;
    std::function<void(const Refusal&)> refusalLogger_;
    SSL_CTX* tls_ = nullptr;  // when serving HTTPS

    std::mutex mutex_;
    std::condition_variable sweepWake_;
    std::atomic<bool> stopping_{false};
    bool running_ = false;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<Connection>> connections_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> openByClient_;
    std::vector<std::thread> workers_;
    std::thread sweeper_;
};

}  // namespace peregra::server
