#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace peregra::server {

// What a client may hold of the server, and for how long.
struct ConnectionLimits {
    // An open connection waiting for a request (a new one for its first, a kept-alive one for
    // its next) is closed after this long.
    int idleSeconds = 5;
    // From a request's first byte to its last, head and body as a whole, and a TLS handshake
    // from the connection's start: a request that takes longer is answered 408.
    int requestSeconds = 10;
    // Writing one answer as a whole.
    int writeSeconds = 10;
    // What of an answer the client does not take at once is kept, up to this many bytes, and
    // written as the client reads, holding no thread; only a larger answer holds its worker
    // while it is written.
    std::size_t maxBufferedAnswerBytes = 4 * 1024 * 1024;
    // The request line and the header lines with their line ends, and the number of header
    // lines: over either, 431.
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    // A declared body over this is answered 413 at once, unread.
    std::size_t maxBodyBytes = 1024 * 1024;
    // Open connections in all, and from one client address (an IPv6 client by its /64).
    std::size_t maxConnections = 1000;
    std::size_t maxConnectionsPerClient = 32;
    // Requests served on one kept-alive connection before it is closed.
    std::size_t maxRequestsPerConnection = 1000;
    // Threads that run the calls; 0: twice the cores, at least 16.
    std::size_t workers = 0;
    // Reverse proxies whose connections are not counted per address and whose X-Forwarded-For
    // (its last address, the one the proxy added) names the client.
    std::vector<std::string> trustedProxies;
};

}  // namespace peregra::server
