#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/net/HttpExchange.h"

namespace peregra::platform::net {

// A response whose body parsed as JSON (any top-level value, a bare number included). The status
// code is carried but not judged; `body` keeps the raw bytes so callers can decode records.
struct JsonAnswer {
    int statusCode = 0;
    std::string mimeType;
    std::string body;
    nlohmann::json value;
};

// A response taken for JSON but not read yet: for callers that decode records straight from the
// text in one pass. The body nests at most foundation::kMaxJsonDepth levels; whether it is JSON
// at all is for the caller's reader to tell (notJsonFailure says so as sendForJson would).
struct JsonText {
    int statusCode = 0;
    std::string mimeType;
    std::string body;
};

// How sendForJson describes an answer whose body is not JSON.
std::string notJsonFailure(int statusCode);

// Asynchronous HTTP client on Qt's network stack, which lives in a module of its own
// (libperegra_network.so, see NetworkModule.h) loaded at the first call, so that a start that
// sends nothing does not load it. All transfers are driven by the main thread's event loop; a
// call from another thread is moved there. Every call ends with exactly one completion, always on
// the main thread and never inside the call itself. A call reaches the server at most once: no
// retries, and when the connection drops before an answer the call fails rather than being sent
// again (a request with a body carries "Content-Length", a GET "Content-Length: 0"). Only reads
// may go twice: a HEAD, and a GET through a cache directory (the cache needs Qt's plain GET).
// Nothing is cached unless the request names a cache directory; TLS certificate checks are never
// switched off. Redirects are followed only within the same scheme, host and port (so an
// Authorization header never travels to another host); a redirect to another origin ends as a
// transport error, and so does one that would need the body sent again (307, 308). A call fails
// when its answer grows beyond `maxBodyBytes` or it outlasts its `deadline`.
class HttpClient {
public:
    // The one client of the process; its transfers use the Qt application's event loop.
    static HttpClient& shared();

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request, std::function<void(const HttpResponse&)> completion);

    // As `send`, then reads the body as JSON: a failed transfer, or a body that is not JSON or
    // nests deeper than foundation::kMaxJsonDepth, is a failure (with a description fit for diagnostic
    // output); otherwise the parsed answer.
    void sendForJson(HttpRequest request, std::function<void(foundation::Result<JsonAnswer>)> completion);

    // As sendForJson, with the same failures for a failed transfer and for too deep a nesting,
    // but the body is handed over unparsed.
    void sendForJsonText(HttpRequest request, std::function<void(foundation::Result<JsonText>)> completion);

private:
    HttpClient();

    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace peregra::platform::net
