/*
 * Serves HTTP and HTTPS over epoll with a fixed set of workers, so that a connection waiting for
 * its client's next bytes occupies no thread. The accepting thread counts each socket and
 * registers it for one event; the worker that gets the event takes the connection, reads, cuts
 * whole requests from the buffer, lets the library answer them through an in-memory stream, and
 * arms the socket again. A sweeper thread takes connections whose deadline has passed. The armed
 * flag hands a connection to one thread at a time, while mutex_ guards the connection table and
 * the counts.
 */
#include "core/PolledServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/ClientAddress.h"

namespace peregra::server {

namespace {

// Runs each accepted socket's task at once on the accepting thread: the task only hands the
// socket to the poller.
class InlineQueue final : public httplib::TaskQueue {
public:
    explicit InlineQueue(std::function<void()> onShutdown) : onShutdown_(std::move(onShutdown)) {}
    void enqueue(std::function<void()> task) override { task(); }
    // The library calls this when its listening loop ends, so the workers and the sweeper are
    // stopped from the accepting thread.
    void shutdown() override { onShutdown_(); }

private:
    std::function<void()> onShutdown_;
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The carriage return goes too, because header lines are cut at the line feed alone.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Header names compare without regard to case. The sizes are compared first because the views are
// not null-terminated and the length bounds the read on both sides.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A new refusal status needs its own case here, or it goes out with the words of 503.
const char* reasonPhrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Service Unavailable";
    }
}

// The answer to a request refused before it reached the routes, in the server's error shape.
std::string refusalAnswer(int status, const std::string& message, std::size_t& bodyBytes) {
    // The message enters the JSON as it stands, so it must hold no quote, backslash or control
    // character; the callers pass fixed sentences.
    const std::string body = "{\"error\":[\"" + message + "\"]}";
    bodyBytes = body.size();
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool addressOf(const sockaddr_storage& address, socklen_t length, std::string& text, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // The numeric flags keep this from asking a name server, which would stall the accepting
    // thread. On failure text and port are left as they were.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return false;
    }
    text = host;
    port = std::atoi(service);
    return true;
}

}  // namespace

// What is kept for one socket between events. Apart from the flags under a lock, a thread changes
// these fields without locking, so it must first have taken the connection by clearing armed under
// the guard.
struct PolledServer::Connection {
    // Carried in the epoll event in place of a pointer, so that a late event for a closed
    // connection merely finds nothing in the table. Zero in the event stands for the wake
    // descriptor.
    std::uint64_t id = 0;
    // Guards `armed` and `closed` between the thread that re-arms the connection and the
    // sweeper and workers that would take it.
    std::mutex guard;
    // Waiting in the epoll set, taken by nobody.
    bool armed = false;
    // Set once and not cleared again, which makes a second close do nothing.
    bool closed = false;
    // Counted in the open connections (until closed, or until its last answer is written).
    bool counted = false;

    int fd = -1;
    SSL* ssl = nullptr;
    // Stays false on a plain connection, where it is not consulted.
    bool handshaken = false;
    // TLS needs the socket writable before it can read on.
    bool wantsWrite = false;
    // The peer of the socket itself. Behind a proxy this is the proxy, and serve puts the
    // forwarded address into the request instead.
    std::string remoteAddress;
    int remotePort = 0;
    std::string localAddress;
    int localPort = 0;
    // Exempt from the cap per client, and believed when it names the client in X-Forwarded-For.
    bool trusted = false;
    // The key the connection is counted under; empty for a trusted proxy.
    std::string client;

    // Bytes received and not yet served. It can hold several requests sent back to back; the one
    // at the front is examined first.
    std::string buffer;
    // What it limits changes with the state: the handshake, the idle wait, the arrival of a
    // request, the client's taking of an answer, or the draining after a refusal.
    SteadyClock::time_point deadline;
    SteadyClock::time_point requestStart;
    // A byte of the next request has come.
    bool inRequest = false;
    // Answered with a refusal: what still comes is read and dropped until the peer closes or the
    // deadline passes, so that the answer is not lost to a reset.
    bool draining = false;
    // Held against the same limit as the buffer, so that draining ends on volume as well as on
    // time.
    std::size_t drained = 0;
    // The peer has sent all it will: a whole request already read is still answered.
    bool peerClosed = false;
    // The end of an answer the socket had no room for, from `outboundSent` on: written as the
    // client reads it, before the next request is looked at.
    std::string outbound;
    std::size_t outboundSent = 0;
    bool outboundWantsRead = false;  // TLS needs to read before it can write on
    bool closeAfterFlush = false;
    std::size_t served = 0;

    // The head as read so far.
    std::size_t scanned = 0;
    // Complete lines of the current head, the request line included. Zero means that the request
    // line is not whole yet.
    std::size_t lines = 0;
    // Offset just past the blank line that ends the head; zero as long as that line has not been
    // found.
    std::size_t headEnd = 0;
    std::size_t bodyLength = 0;
    std::string method;
    std::string target;
    // The request asked for the connection to close after its answer.
    bool closeRequested = false;

    bool flushing() const { return outboundSent < outbound.size(); }

    // Forgets the head just served but keeps the buffer. Bytes already there belong to the next
    // request, which therefore gets requestSeconds at once; with an empty buffer the connection
    // gets idleSeconds.
    void startWaiting(SteadyClock::time_point now, const ConnectionLimits& limits) {
        scanned = lines = headEnd = bodyLength = 0;
        closeRequested = false;
        method.clear();
        target.clear();
        inRequest = !buffer.empty();
        requestStart = now;
        deadline = now + std::chrono::seconds(inRequest ? limits.requestSeconds : limits.idleSeconds);
    }
};

namespace {

struct SendResult {
    std::size_t sent = 0;
    bool broken = false;
    bool wantsRead = false;  // TLS: nothing could be written before something is read
};

// One non-blocking write; nothing sent and not broken means the socket is full.
SendResult sendOnce(int fd, SSL* ssl, const char* data, std::size_t size) {
    if (ssl) {
        // SSL_write takes an int length, hence the cap; the callers loop over what is left.
        const int n = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
        if (n > 0) return {static_cast<std::size_t>(n)};
        // The error has to be read before the queue is cleared. The queue belongs to the thread,
        // so an entry left behind would be mistaken for an error of the next connection this
        // worker handles.
        const int error = SSL_get_error(ssl, n);
        ERR_clear_error();
        if (error == SSL_ERROR_WANT_WRITE) return {};
        if (error == SSL_ERROR_WANT_READ) return {0, false, true};
        return {0, true};
    }
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and could end the process.
        const auto n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) return {static_cast<std::size_t>(n)};
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
        return {0, true};
    }
}

}  // namespace

// One request's bytes as the library reads them, and the socket it writes its answer to, within
// one deadline for the whole answer.
class PolledServer::RequestStream final : public httplib::Stream {
public:
    // Keeps a reference to the connection, so it must not outlive it; serve builds it on its own
    // stack for one request.
    RequestStream(Connection& connection, std::string request, SteadyClock::time_point deadline,
                  std::size_t maxBuffered)
        : connection_(connection),
          request_(std::move(request)),
          deadline_(deadline),
          maxBuffered_(maxBuffered) {}

    bool is_readable() const override { return position_ < request_.size(); }
    bool is_writable() const override { return !failed_; }

    // The whole request is in memory, so this does not block. At the end it returns 0, which the
    // library takes as the end of the stream.
    ssize_t read(char* ptr, size_t size) override {
        const auto count = std::min(size, request_.size() - position_);
        std::memcpy(ptr, request_.data() + position_, count);
        position_ += count;
        return static_cast<ssize_t>(count);
    }

    // Returning the full size means that the bytes were accepted, not that they were sent: a tail
    // may wait in the connection's outbound. With a limit of 1000 and 300 bytes waiting, 500 more
    // are queued, but 800 more would make 1100, so the queue is written out first.
    ssize_t write(const char* ptr, size_t size) override {
        if (failed_) return -1;
        auto& pending = connection_.outbound;
        if (connection_.flushing()) {
            // Already waiting for the client: the rest joins the queue, in order.
            if (pending.size() - connection_.outboundSent + size <= maxBuffered_) {
                pending.append(ptr, size);
                return static_cast<ssize_t>(size);
            }
            // Here the worker does wait for the client, until the queue is empty, the socket
            // breaks or the deadline passes. New bytes must not overtake the queued ones.
            while (connection_.flushing() && !failed_) {
                const auto result =
                    sendOnce(connection_.fd, connection_.ssl, pending.data() + connection_.outboundSent,
                             pending.size() - connection_.outboundSent);
                connection_.outboundSent += result.sent;
                if (result.broken) failed_ = true;
                if (result.sent == 0 && !result.broken) failed_ = !await(result.wantsRead ? POLLIN : POLLOUT);
            }
            pending.clear();
            connection_.outboundSent = 0;
            if (failed_) return -1;
        }
        std::size_t sent = 0;
        while (sent < size) {
            const auto result = sendOnce(connection_.fd, connection_.ssl, ptr + sent, size - sent);
            sent += result.sent;
            if (result.broken) {
                failed_ = true;
                return -1;
            }
            if (result.sent > 0) continue;
            // The socket is full: the rest waits for the client, unless it is too much to keep.
            if (size - sent <= maxBuffered_) {
                // The caller's memory is good only during this call, so the rest is copied. Of
                // 10000 bytes with 6000 sent, the last 4000 are kept if the limit allows, and the
                // worker is free again.
                pending.assign(ptr + sent, size - sent);
                connection_.outboundSent = 0;
                return static_cast<ssize_t>(size);
            }
            // Too much to keep in memory, so the worker waits for room and then tries again from
            // where it stopped.
            if (!await(result.wantsRead ? POLLIN : POLLOUT)) {
                failed_ = true;
                return -1;
            }
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.remoteAddress;
        port = connection_.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.localAddress;
        port = connection_.localPort;
    }
    socket_t socket() const override { return connection_.fd; }

    bool failed() const { return failed_; }

private:
    // The time left is worked out anew from one deadline at each call, so a client that takes a
    // few bytes at a time does not earn a fresh allowance with each of them.
    bool await(short events) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - SteadyClock::now()).count();
        if (left <= 0) return false;
        pollfd entry{connection_.fd, events, 0};
        int ready;
        do {
            ready = ::poll(&entry, 1, static_cast<int>(left));
        } while (ready < 0 && errno == EINTR);
        // A hang-up alone is not counted as failure; the next write finds out whether the socket
        // still takes data.
        return ready > 0 && (entry.revents & (POLLERR | POLLNVAL)) == 0;
    }

    Connection& connection_;
    std::string request_;
    std::size_t position_ = 0;
    SteadyClock::time_point deadline_;
    std::size_t maxBuffered_;
    bool failed_ = false;
};

PolledServer::PolledServer(ConnectionLimits limits) : limits_(std::move(limits)) {
    if (limits_.workers == 0) {
        // With 4 hardware threads this gives 16 workers, with 12 it gives 24. The inner max is
        // there because hardware_concurrency may return 0.
        limits_.workers = std::max<std::size_t>(16, 2 * std::max(1u, std::thread::hardware_concurrency()));
    }
    // The library calls this factory when it begins to listen, so the threads start then and not
    // in the constructor. It also owns the queue returned and deletes it.
    new_task_queue = [this]() -> httplib::TaskQueue* {
        start();
        return new InlineQueue([this] { shutDown(); });
    };
}

PolledServer::~PolledServer() {
    // The threads use this object's members and must be joined before those go away. When the
    // server has already stopped, the call returns at once.
    shutDown();
    if (tls_) SSL_CTX_free(tls_);
}

// Builds the new context completely before it replaces the old one, so a failure leaves the former
// setting in force. The accepting thread reads tls_ without a lock, so call this before listening
// starts.
bool PolledServer::useTls(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return false;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Partial writes let sendOnce report progress. The moving buffer is needed because a write
    // first tried from the library's memory is repeated from the copy in outbound, at another
    // address, which OpenSSL otherwise rejects.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Loading both files is not enough: the last check fails when the key does not belong to the
    // certificate.
    if (SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        SSL_CTX_free(context);
        ERR_clear_error();
        return false;
    }
    if (tls_) SSL_CTX_free(tls_);
    tls_ = context;
    return true;
}

// Port 0 asks the system for a free port. The result is the port actually bound, or -1 on failure.
int PolledServer::bindListening(const std::string& host, int port) {
    int bound = port;
    if (port == 0) {
        bound = bind_to_any_port(host);
    } else if (!bind_to_port(host, port)) {
        bound = -1;
    }
    // The library listens with a queue of five, too short for a burst of new connections.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

// An IPv4 peer on a dual-stack IPv6 socket shows up with the ::ffff: prefix, so both forms match.
// The comparison is of text: a proxy must be listed in the spelling that the numeric lookup
// produces.
bool PolledServer::isTrustedProxy(const std::string& address) const {
    return std::any_of(limits_.trustedProxies.begin(), limits_.trustedProxies.end(),
                       [&](const auto& proxy) { return address == proxy || address == "::ffff:" + proxy; });
}

// Does nothing when already running. Both descriptors are made before the first thread, since the
// workers use them without a lock.
void PolledServer::start() {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
    stopping_ = false;
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    // Never read: once written it wakes every worker, to stop.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event wakeEvent{};
    // Neither one-shot nor edge-triggered, so the event stays ready and reaches every worker in
    // turn.
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.u64 = 0;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent);
    for (std::size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { workLoop(); });
    sweeper_ = std::thread([this] { sweepLoop(); });
}

// The order matters: raise the flag, wake and join the threads, close the connections, and only
// then close the descriptors the threads were using. Answers still waiting in outbound are
// dropped.
void PolledServer::shutDown() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        // Raised before the wake-up is written, because a woken worker leaves its loop only on
        // seeing this flag.
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    sweepWake_.notify_all();
    // Joined without holding mutex_: a worker or the sweeper may need that lock to finish its
    // turn, and holding it here would deadlock.
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    sweeper_.join();
    // A copy is needed because close takes mutex_ itself and erases from the table being walked.
    std::vector<std::shared_ptr<Connection>> left;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, connection] : connections_) left.push_back(connection);
    }
    for (const auto& connection : left) close(connection);
    std::lock_guard lock(mutex_);
    ::close(epollFd_);
    ::close(wakeFd_);
    epollFd_ = wakeFd_ = -1;
    running_ = false;
}

// The returned pointer shares ownership, so the record stays alive for the caller even if another
// thread closes the connection meanwhile.
std::shared_ptr<PolledServer::Connection> PolledServer::find(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(id);
    return found == connections_.end() ? nullptr : found->second;
}

// When an event and a deadline come together, the worker and the sweeper both try for the
// connection. Whoever gets the guard first clears armed, and the other finds it cleared and leaves
// the connection alone.
bool PolledServer::take(Connection& connection) {
    std::lock_guard lock(connection.guard);
    if (!connection.armed || connection.closed) return false;
    connection.armed = false;
    return true;
}

// The last thing a thread may do with a connection it took: once the guard is released, another
// thread can own it.
void PolledServer::rearm(Connection& connection) {
    std::lock_guard lock(connection.guard);
    if (connection.closed) return;
    connection.armed = true;
    epoll_event event{};
    // A queued answer decides the direction first, and only with none waiting does the reading
    // side. In either case TLS may need the opposite direction of the one it is working in.
    const bool writable = connection.flushing() ? !connection.outboundWantsRead : connection.wantsWrite;
    // One-shot switches the socket off after a single event, so no second worker is woken for it
    // until it is armed here again.
    event.events = (writable ? EPOLLOUT : EPOLLIN) | EPOLLONESHOT;
    event.data.u64 = connection.id;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, connection.fd, &event);
}

// Called on the accepting thread for each new connection: counted, refused when a cap is
// reached, else put in the epoll set. Nothing is read here.
bool PolledServer::process_and_close_socket(socket_t sock) {
    // In spite of the method's name an admitted socket stays open when this returns, and belongs
    // to the connection from then on.
    auto connection = std::make_shared<Connection>();
    connection->fd = sock;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !addressOf(address, length, connection->remoteAddress, connection->remotePort)) {
        ::close(sock);
        return false;
    }
    // The call above stored the size it used in length, so it is set back to the full room. If the
    // local address cannot be had, it stays empty and the connection goes on.
    length = sizeof address;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, length, connection->localAddress, connection->localPort);
    }
    connection->trusted = isTrustedProxy(connection->remoteAddress);
    if (!connection->trusted) connection->client = clientKey(connection->remoteAddress);
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const auto now = SteadyClock::now();
    connection->startWaiting(now, limits_);
    if (tls_) {
        connection->ssl = SSL_new(tls_);
        if (!connection->ssl || SSL_set_fd(connection->ssl, sock) != 1) {
            if (connection->ssl) SSL_free(connection->ssl);
            ::close(sock);
            return false;
        }
        SSL_set_accept_state(connection->ssl);
        // A TLS client has to finish its handshake within the request time instead of the idle
        // time set just above.
        connection->deadline = now + std::chrono::seconds(limits_.requestSeconds);
    }
    bool admitted = false;
    {
        // Checking the caps and counting happen under one lock, as other threads lower the counts
        // meanwhile. With a cap of 20 per client, the twentieth connection finds 19 and is
        // admitted, while the next finds 20 and is refused.
        std::lock_guard lock(mutex_);
        const auto fromClient = connection->trusted ? 0 : openByClient_[connection->client];
        admitted =
            !stopping_ && open_ < limits_.maxConnections && fromClient < limits_.maxConnectionsPerClient;
        if (admitted) {
            ++open_;
            if (!connection->trusted) ++openByClient_[connection->client];
            connection->counted = true;
            connection->id = nextId_++;
            connections_.emplace(connection->id, connection);
        } else if (fromClient == 0 && !connection->trusted) {
            // Looking the client up above created an entry of zero; it is removed so that refused
            // clients do not make the map grow.
            openByClient_.erase(connection->client);
        }
    }
    if (!admitted) {
        // A plain answer on a fresh socket fits its buffer; TLS would need a handshake first.
        if (!tls_) {
            std::size_t bodyBytes = 0;
            const auto answer = refusalAnswer(503, "The server has too many connections open.", bodyBytes);
            [[maybe_unused]] const auto sent =
                ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            // Nothing has been read, so the method and target are dashes. The logger runs on the
            // accepting thread here and holds up new connections for as long as it takes.
            if (refusalLogger_) refusalLogger_({connection->remoteAddress, "-", "-", 503, bodyBytes, 0});
        }
        if (connection->ssl) SSL_free(connection->ssl);
        ::close(sock);
        return false;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = connection->id;
    {
        // An event may reach a worker before epoll_ctl even returns. Holding the guard makes that
        // worker wait in take until armed has its final value.
        std::lock_guard lock(connection->guard);
        connection->armed = true;
        if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, sock, &event) == 0) return true;
        connection->armed = false;
    }
    // The connection is already counted and in the table, so it needs the full close to undo both.
    close(connection);
    return false;
}

// May be called twice for one connection: serve counts it out ahead of its last answer, and close
// comes here again. The counted flag lets only the first call lower the counts.
void PolledServer::release(Connection& connection) {
    std::lock_guard lock(mutex_);
    if (!connection.counted) return;
    connection.counted = false;
    --open_;
    if (!connection.trusted) {
        const auto found = openByClient_.find(connection.client);
        // An entry that reaches zero is dropped, so the map holds only clients with open
        // connections.
        if (found != openByClient_.end() && --found->second == 0) openByClient_.erase(found);
    }
}

// The caller must have taken the connection, since the TLS state is freed here without a lock.
// Marking it closed first makes a repeated call return early.
void PolledServer::close(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard lock(connection->guard);
        if (connection->closed) return;
        connection->closed = true;
        connection->armed = false;
    }
    if (connection->ssl) {
        // The closing notice cannot be sent before the handshake is complete, and after a refusal
        // it has already gone out.
        if (connection->handshaken && !connection->draining) SSL_shutdown(connection->ssl);
        SSL_free(connection->ssl);
        connection->ssl = nullptr;
        ERR_clear_error();
    }
    ::close(connection->fd);
    release(*connection);
    // Erased last; the caller's shared pointer keeps the record alive until it returns.
    std::lock_guard lock(mutex_);
    connections_.erase(connection->id);
}

// Reads what the socket holds without waiting. False means that the connection should be closed;
// true says only that it goes on, even if nothing came.
bool PolledServer::receive(Connection& connection) {
    if (connection.ssl && !connection.handshaken) {
        const int result = SSL_do_handshake(connection.ssl);
        if (result != 1) {
            const int error = SSL_get_error(connection.ssl, result);
            // Tells rearm which direction the handshake is waiting for.
            connection.wantsWrite = error == SSL_ERROR_WANT_WRITE;
            ERR_clear_error();
            return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
        }
        connection.handshaken = true;
        connection.wantsWrite = false;
        // The handshake's deadline ends here, and the wait for the first request begins on the
        // idle time.
        connection.startWaiting(SteadyClock::now(), limits_);
    }
    // Enough for a whole request and a little of the next; the rest waits in the socket.
    const std::size_t limit = limits_.maxHeadBytes + limits_.maxBodyBytes + 16 * 1024;
    char chunk[16 * 1024];
    // Remembered before reading, so that the first byte of a request can be told from later ones.
    const bool wasWaiting = !connection.inRequest;
    // At most 16 rounds of 16 KiB, 256 KiB together, are read in one turn, so that one fast sender
    // does not keep a worker from the others.
    for (int round = 0; round < 16 && (connection.draining || connection.buffer.size() < limit); ++round) {
        ssize_t n;
        if (connection.ssl) {
            n = SSL_read(connection.ssl, chunk, sizeof chunk);
            if (n <= 0) {
                const int error = SSL_get_error(connection.ssl, static_cast<int>(n));
                ERR_clear_error();
                if (error == SSL_ERROR_WANT_READ) break;
                // With bytes in the buffer an orderly end is not an error yet, because they may
                // hold a whole request that is still to be answered. With an empty buffer the
                // connection is simply finished.
                if (error == SSL_ERROR_ZERO_RETURN && !connection.draining && !connection.buffer.empty()) {
                    connection.peerClosed = true;
                    break;
                }
                if (error == SSL_ERROR_WANT_WRITE) {
                    connection.wantsWrite = true;
                    break;
                }
                return false;
            }
            connection.wantsWrite = false;
        } else {
            n = ::recv(connection.fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n == 0 && !connection.draining && !connection.buffer.empty()) {
                connection.peerClosed = true;
                break;
            }
            if (n <= 0) return false;
        }
        if (connection.draining) {
            connection.drained += static_cast<std::size_t>(n);
            if (connection.drained > limit) return false;
        } else {
            connection.buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // The request's time starts with its first byte. Later bytes do not come through here, so
    // sending slowly does not extend it.
    if (wasWaiting && !connection.draining && !connection.buffer.empty()) {
        connection.startWaiting(SteadyClock::now(), limits_);
    }
    return true;
}

// Returns the size of the first whole request in the buffer, or 0 when more bytes are needed or
// the request was refused; draining tells the two apart. Progress is kept in the connection, so
// the next call goes on where this one stopped.
std::size_t PolledServer::examine(Connection& connection) {
    auto& buffer = connection.buffer;
    // Once the end of the head is known this part is skipped, so the headers are judged, and 100
    // Continue is sent, once for a request however many pieces its body comes in.
    if (connection.headEnd == 0) {
        // Empty lines before a request line are allowed and skipped.
        if (connection.lines == 0) {
            const auto start = buffer.find_first_not_of("\r\n");
            buffer.erase(0, start == std::string::npos ? buffer.size() : start);
            connection.scanned = 0;
            if (buffer.empty()) return 0;
        }
        while (connection.headEnd == 0) {
            // A line without its end yet is searched again from its start on the next call;
            // complete lines are not.
            const auto end = buffer.find('\n', connection.scanned);
            if (end == std::string::npos) break;
            auto raw = std::string_view(buffer).substr(connection.scanned, end - connection.scanned);
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            const auto line = trimmed(raw);
            if (connection.lines == 0) {
                const auto space = line.find(' ');
                // Without a space the position is the largest size_t, so the minimum keeps 16
                // characters at most. Method and target are noted for the refusal log; the library
                // parses the request itself.
                connection.method = std::string(line.substr(0, std::min<std::size_t>(space, 16)));
                if (space != std::string_view::npos) {
                    const auto rest = line.substr(space + 1);
                    connection.target = std::string(rest.substr(0, rest.find(' ')));
                }
            }
            connection.scanned = end + 1;
            // Tested before blanks are trimmed: a line of spaces does not end the head.
            if (raw.empty()) {
                connection.headEnd = end + 1;
                break;
            }
            // The one added is for the request line. With a limit of 100, 101 lines pass and the
            // next is refused.
            if (++connection.lines > limits_.maxHeaderLines + 1) {
                refuse(connection, 431, "The request has too many header lines.");
                return 0;
            }
        }
        // While the head is unfinished the whole buffer counts as head, so a single line that
        // never ends is refused as well.
        const auto headBytes = connection.headEnd == 0 ? buffer.size() : connection.headEnd;
        if (headBytes > limits_.maxHeadBytes) {
            refuse(connection, 431, "The request head is too large.");
            return 0;
        }
        if (connection.headEnd == 0) return 0;

        // An HTTP/1.0 request closes its connection unless it asks to keep it.
        const auto requestLine = std::string_view(buffer).substr(0, buffer.find('\n'));
        connection.closeRequested = requestLine.find("HTTP/1.0") != std::string_view::npos;
        bool lengthSeen = false;
        bool expectsContinue = false;
        std::size_t position = buffer.find('\n') + 1;
        while (position < connection.headEnd) {
            const auto end = buffer.find('\n', position);
            const auto line = std::string_view(buffer).substr(position, end - position);
            position = end + 1;
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) continue;  // the library answers a malformed line
            const auto name = trimmed(line.substr(0, colon));
            const auto value = trimmed(line.substr(colon + 1));
            // The end of a request is found from Content-Length alone, so a body sent in chunks
            // could not be measured.
            if (sameName(name, "Transfer-Encoding")) {
                refuse(connection, 411, "A request body needs a Content-Length.");
                return 0;
            }
            if (sameName(name, "Expect")) expectsContinue = sameName(value, "100-continue");
            if (sameName(name, "Connection")) {
                std::string lower(value);
                for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (lower.find("close") != std::string::npos) connection.closeRequested = true;
                // Looked for after close, so keep-alive wins when a header names both; it also
                // keeps an HTTP/1.0 connection open.
                if (lower.find("keep-alive") != std::string::npos) connection.closeRequested = false;
            }
            if (!sameName(name, "Content-Length")) continue;
            // Eighteen digits always fit in 64 bits, so stoull cannot overflow and throw. Signs,
            // blanks inside the number and an empty value are refused.
            const bool digits = !value.empty() && value.size() <= 18 &&
                                value.find_first_not_of("0123456789") == std::string_view::npos;
            const auto length = digits ? std::stoull(std::string(value)) : 0;
            // A repeated length is accepted if it says the same. Two different ones would leave it
            // unclear where the next request begins.
            if (!digits || (lengthSeen && length != connection.bodyLength)) {
                refuse(connection, 400, "The request's Content-Length is malformed.");
                return 0;
            }
            lengthSeen = true;
            connection.bodyLength = length;
        }
        if (connection.bodyLength > limits_.maxBodyBytes) {
            refuse(connection, 413, "The request body is too large.");
            return 0;
        }
        if (expectsContinue && buffer.size() < connection.headEnd + connection.bodyLength) {
            // The client waits for this before it sends the body.
            static constexpr std::string_view proceed = "HTTP/1.1 100 Continue\r\n\r\n";
            if (connection.ssl) {
                SSL_write(connection.ssl, proceed.data(), static_cast<int>(proceed.size()));
            } else {
                [[maybe_unused]] const auto sent =
                    ::send(connection.fd, proceed.data(), proceed.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
    }
    // With a head of 120 bytes and a body of 30, a buffer of 149 gives 0, and one of 200 gives
    // 150, leaving 50 bytes for the next request.
    const auto total = connection.headEnd + connection.bodyLength;
    return buffer.size() >= total ? total : 0;
}

// Answers and then leaves the connection open for draining; the caller still owns it and has to
// arm it again. The answer is tried once and not queued.
void PolledServer::refuse(Connection& connection, int status, const std::string& message) {
    std::size_t bodyBytes = 0;
    const auto answer = refusalAnswer(status, message, bodyBytes);
    if (connection.ssl) {
        SSL_write(connection.ssl, answer.data(), static_cast<int>(answer.size()));
        SSL_shutdown(connection.ssl);
        ERR_clear_error();
    } else {
        [[maybe_unused]] const auto sent =
            ::send(connection.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(connection.fd, SHUT_WR);
    }
    const auto now = SteadyClock::now();
    if (refusalLogger_) {
        refusalLogger_({connection.remoteAddress, connection.method.empty() ? "-" : connection.method,
                        connection.target, status, bodyBytes,
                        std::chrono::duration<double, std::milli>(now - connection.requestStart).count()});
    }
    // Any view into the buffer is void from here on, which is why examine returns right after
    // refusing.
    connection.buffer.clear();
    connection.draining = true;
    connection.deadline = now + std::chrono::seconds(1);
}

void PolledServer::workLoop() {
    epoll_event event{};
    while (!stopping_) {
        const int ready = ::epoll_wait(epollFd_, &event, 1, -1);
        // An interrupted wait and the wake event both lead back to the check of stopping_.
        if (ready <= 0 || event.data.u64 == 0) continue;
        const auto connection = find(event.data.u64);
        if (connection && take(*connection)) handle(connection);
    }
}

// Deadlines pass without any event: ten times a second the waiting connections are looked over.
void PolledServer::sweepLoop() {
    // Kept across rounds to reuse its storage. It also holds the records of closed connections
    // until the next round clears it.
    std::vector<std::shared_ptr<Connection>> all;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            sweepWake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_.load(); });
            if (stopping_) return;
            all.clear();
            // The connections are looked over after mutex_ is released, because close needs that
            // lock.
            for (const auto& [id, connection] : connections_) all.push_back(connection);
        }
        const auto now = SteadyClock::now();
        for (const auto& connection : all) {
            {
                std::lock_guard lock(connection->guard);
                // One that is not armed is in a worker's hands; the worker checks the deadline
                // itself before arming it again.
                if (!connection->armed || connection->closed || now < connection->deadline) continue;
                connection->armed = false;
            }
            if (expire(*connection)) {
                rearm(*connection);
            } else {
                close(connection);
            }
        }
    }
}

// True means that a refusal was sent and the connection goes on to drain; false means that the
// caller should close it without a word.
bool PolledServer::expire(Connection& connection) {
    // An answer the client would not take in its time, a refusal drained, or an idle connection.
    if (connection.flushing() || connection.draining || !connection.inRequest) return false;
    refuse(connection, 408, "The request took too long to arrive.");
    return true;
}

// Returns true both when the queue is empty and when the socket is full again, so the caller asks
// flushing() which it was. False means that the connection broke.
bool PolledServer::flush(Connection& connection) {
    while (connection.flushing()) {
        const auto result =
            sendOnce(connection.fd, connection.ssl, connection.outbound.data() + connection.outboundSent,
                     connection.outbound.size() - connection.outboundSent);
        if (result.broken) return false;
        if (result.sent == 0) {
            connection.outboundWantsRead = result.wantsRead;
            return true;
        }
        connection.outboundSent += result.sent;
    }
    connection.outbound.clear();
    // Gives the memory back, so that an idle connection does not hold on to the size of its
    // largest answer.
    connection.outbound.shrink_to_fit();
    connection.outboundSent = 0;
    return true;
}

// One turn of a worker that has taken the connection: finish the old answer, read, serve what is
// whole, and then either close it or arm it.
void PolledServer::handle(const std::shared_ptr<Connection>& connection) {
    if (connection->flushing()) {
        if (!flush(*connection)) {
            close(connection);
            return;
        }
        if (connection->flushing()) {
            // Partial progress does not move the deadline set when the answer was queued.
            if (SteadyClock::now() >= connection->deadline) {
                close(connection);
            } else {
                rearm(*connection);
            }
            return;
        }
        if (connection->closeAfterFlush) {
            close(connection);
            return;
        }
        connection->startWaiting(SteadyClock::now(), limits_);
    }
    // Reading and examining follow directly after a finished flush, because requests already in
    // the buffer would raise no new event.
    if (!receive(*connection)) {
        close(connection);
        return;
    }
    // Requests sent back to back are served one after another in the same turn, so their answers
    // keep the order of the requests.
    while (!connection->draining) {
        const auto total = examine(*connection);
        if (total == 0) {
            // Nothing more will come, and what came is no whole request.
            if (connection->peerClosed && !connection->draining) {
                close(connection);
                return;
            }
            break;
        }
        std::string request = connection->buffer.substr(0, total);
        connection->buffer.erase(0, total);
        if (!serve(*connection, std::move(request))) {
            close(connection);
            return;
        }
        const auto now = SteadyClock::now();
        connection->startWaiting(now, limits_);
        if (connection->flushing()) {
            // The next request waits until the client has taken this answer.
            connection->deadline = now + std::chrono::seconds(limits_.writeSeconds);
            break;
        }
    }
    // The sweeper passes over a connection while a worker has it, so a deadline that ran out
    // during this turn is dealt with here.
    if (SteadyClock::now() >= connection->deadline && !expire(*connection)) {
        close(connection);
        return;
    }
    rearm(*connection);
}

// True keeps the connection, which includes one that only waits for its last answer to be taken;
// false has the caller close it now.
bool PolledServer::serve(Connection& connection, std::string request) {
    // The request in hand counts as well: with a limit of 100, the hundredth finds 99 served and
    // is the last.
    const bool closeAfter = connection.served + 1 >= limits_.maxRequestsPerConnection ||
                            connection.peerClosed || connection.closeRequested || stopping_;
    // Counted out before its last answer goes, so that a client that opens its next
    // connection on reading it is not refused for this one.
    if (closeAfter) release(connection);
    RequestStream stream(connection, std::move(request),
                         SteadyClock::now() + std::chrono::seconds(limits_.writeSeconds),
                         limits_.maxBufferedAnswerBytes);
    bool closedByClient = false;
    // The library parses the request from the stream, runs this callback before it looks for a
    // route, and writes the answer back through the same stream.
    const bool served = process_request(stream, closeAfter, closedByClient, [&](httplib::Request& sent) {
        sent.ssl = connection.ssl;
        if (!connection.trusted) return;
        // The proxy appends the address it was reached from; earlier entries are the client's say.
        const auto forwarded = sent.get_header_value("X-Forwarded-For");
        // Without a comma rfind gives the largest value, and adding one wraps to 0, so the whole
        // header is taken; from "a, b" it takes "b". Text that is not an address leaves the
        // proxy's own in place.
        const auto last = std::string(trimmed(std::string_view(forwarded).substr(forwarded.rfind(',') + 1)));
        if (isIpAddress(last)) sent.remote_addr = last;
    });
    ++connection.served;
    const bool keep = served && !closeAfter && !closedByClient && !stream.failed();
    if (connection.flushing() && !stream.failed()) {
        // Kept until the client has taken the answer, closed then when this was the last.
        connection.closeAfterFlush = !keep;
        return true;
    }
    // Nothing is waiting to be sent, so a connection that is not kept can be closed at once.
    return keep;
}

}  // namespace peregra::server
