#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace peregra::test {

// A loopback server that misbehaves the way unlucky networks do, below what an HTTP library
// lets a server do: it reads each request whole, counts it, and then either resets the
// connection without answering or drips a valid answer out one byte at a time. One connection
// at a time, on its own thread; stops in the destructor.
class FaultyHttpServer {
public:
    enum class Fault {
        // Closes with a TCP reset once the request has arrived; no byte of an answer is sent.
        resetBeforeAnswer,
        // Sends "200 OK" with a JSON body of `dripBytes` bytes, one byte every `dripInterval`.
        dripAnswer,
    };

    explicit FaultyHttpServer(Fault fault,
                              std::chrono::milliseconds dripInterval = std::chrono::milliseconds(50),
                              std::size_t dripBytes = 10'000);
    ~FaultyHttpServer();
    FaultyHttpServer(const FaultyHttpServer&) = delete;
    FaultyHttpServer& operator=(const FaultyHttpServer&) = delete;

    // "http://127.0.0.1:PORT".
    std::string baseURL() const;
    // Requests received whole so far, over every connection.
    std::size_t requestCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace peregra::test
