/*
 * Runs a small HTTP server directly on sockets, so that it can reset a connection or send an
 * answer byte by byte. The constructor binds a loopback port and starts one thread, which accepts
 * a connection, serves it until it ends and then takes the next. The destructor raises the
 * stopping flag, which the waits and the dripping loop check, and joins the thread before closing
 * the listener.
 */
#include "support/FaultyHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace peregra::test {

namespace {

// The body length a request announces, from its header block (lower-cased copy).
std::size_t contentLength(const std::string& head) {
    std::string lower;
    for (const char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Searching with the leading line break finds the name only at the start of a header line. The
    // pattern is 17 characters long, so the number is read from at + 17; stoul skips the blank
    // before it and stops at the line end.
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::stoul(lower.substr(at + 17)));
}

}  // namespace

// The settings, listener and port are fixed before the thread starts. Only stopping and requests
// change while both threads run, hence the atomics.
struct FaultyHttpServer::Private {
    Fault fault;
    std::chrono::milliseconds interval;
    std::size_t bytes;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::atomic<std::size_t> requests = 0;
    std::thread loop;

    // Waits up to 50 ms for `fd` to be readable; false when stopping.
    bool waitReadable(int fd) const {
        while (!stopping) {
            pollfd entry{fd, POLLIN, 0};
            // The short timeout is there to read the flag again: an idle wait goes on until data
            // comes, but notices stopping within about 50 ms.
            if (::poll(&entry, 1, 50) > 0) return true;
        }
        return false;
    }

    // Reads requests on the connection until it closes; true when one arrived whole.
    bool readRequest(int fd) {
        std::string data;
        char buffer[4096];
        while (waitReadable(fd)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<std::size_t>(n));
            const auto end = data.find("\r\n\r\n");
            // With the blank line found at 100 and a body of 20 bytes, the request is whole at 124
            // bytes. The head is cut at end + 2 to keep the last header's line break.
            if (end != std::string::npos && data.size() >= end + 4 + contentLength(data.substr(0, end + 2))) {
                ++requests;
                return true;
            }
        }
        return false;
    }

    void serve(int fd) {
        while (readRequest(fd)) {
            if (fault == Fault::resetBeforeAnswer) {
                // Lingering for zero seconds turns the close in run() into a reset instead of an
                // orderly end.
                const linger abort{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                return;
            }
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(bytes) + "\r\n\r\n";
            ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            // A JSON text of exactly `bytes` bytes: a string of blanks.
            for (std::size_t i = 0; i < bytes && !stopping; ++i) {
                // The quotes are the first and last byte, so 5 bytes give a string of three
                // blanks.
                const char c = (i == 0 || i + 1 == bytes) ? '"' : ' ';
                // A failed send means the client has gone; MSG_NOSIGNAL makes that an error here
                // rather than a SIGPIPE that ends the process.
                if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return;
                std::this_thread::sleep_for(interval);
            }
        }
    }

    void run() {
        while (waitReadable(listener)) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            serve(fd);
            ::close(fd);
        }
    }
};

FaultyHttpServer::FaultyHttpServer(Fault fault, std::chrono::milliseconds dripInterval, std::size_t dripBytes)
    : d_(std::make_unique<Private>()) {
    d_->fault = fault;
    d_->interval = dripInterval;
    // Two quotes are the shortest JSON string.
    d_->bytes = dripBytes < 2 ? 2 : dripBytes;
    d_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The port was left 0, so bind picks a free one and getsockname writes it back into the
    // address.
    if (d_->listener < 0 || ::bind(d_->listener, generic, length) != 0 || ::listen(d_->listener, 16) != 0 ||
        ::getsockname(d_->listener, generic, &length) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        if (d_->listener >= 0) ::close(d_->listener);
        throw std::runtime_error("the faulty HTTP server could not listen");
    }
    d_->port = ntohs(address.sin_port);
    d_->loop = std::thread([d = d_.get()] { d->run(); });
}

FaultyHttpServer::~FaultyHttpServer() {
    d_->stopping = true;
    // Joining before the close keeps the thread from polling a descriptor that is already closed
    // or reused.
    d_->loop.join();
    ::close(d_->listener);
}

std::string FaultyHttpServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(d_->port); }

std::size_t FaultyHttpServer::requestCount() const { return d_->requests; }

}  // namespace peregra::test
