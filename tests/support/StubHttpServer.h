#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peregra::test {

// One request as the stub received it.
struct StubRequest {
    std::string method;
    // The request target exactly as sent: path and query, nothing decoded or normalised.
    std::string target;
    // Header names as spelled on the wire. The server library sorts them by name, so the order
    // is not the order sent, and it decodes "%XX" in header values.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header whose name matches `name` ignoring case.
    std::optional<std::string> header(std::string_view name) const;
    // How many headers carry `name`, ignoring case.
    std::size_t headerCount(std::string_view name) const;
    // Whether a header is spelled exactly `name`.
    bool hasHeaderSpelled(std::string_view name) const;
};

// A prepared answer.
struct StubAnswer {
    int status = 200;
    std::string contentType = "application/json";  // empty: no Content-Type header
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
    // Sends the status line, the headers and part of the body, then closes the connection.
    bool dropConnection = false;

    static StubAnswer json(std::string body, int status = 200);
    static StubAnswer text(std::string body, int status = 200);
    static StubAnswer dropped();
};

// A scripted HTTP server on 127.0.0.1 and a free port, for tests of network code. It records
// every request and answers with the answer prepared for the request's target if there is one,
// else with the next queued answer, else 404 "no prepared answer". Its listening loop runs on
// its own threads; every accessor is thread-safe. Stops in the destructor, cutting delays short.
class StubHttpServer {
public:
    StubHttpServer();
    ~StubHttpServer();
    StubHttpServer(const StubHttpServer&) = delete;
    StubHttpServer& operator=(const StubHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT", no trailing slash.
    std::string baseURL() const;

    void enqueue(StubAnswer answer);
    // Answers every request whose raw target equals `target` (query included).
    void answerTarget(std::string target, StubAnswer answer);

    std::vector<StubRequest> requests() const;
    std::size_t requestCount() const;

    // Holds back the answers to requests whose raw target equals `target` until release(): what a
    // client does while such a call is in flight can then be checked however slow the machine,
    // with no delay to outlast. release() lets go of every held answer, waiting or to come.
    void hold(std::string target);
    void release();

    // "http://127.0.0.1:PORT" for a port that was free a moment ago and on which nothing
    // listens: connecting to it is refused.
    static std::string closedPortURL();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace peregra::test
