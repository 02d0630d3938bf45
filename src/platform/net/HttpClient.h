#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

namespace peregra::platform::net {

// One HTTP exchange as the caller wants it sent. `url` is sent as written: a run of slashes and
// a percent-encoded byte reach the server unchanged (escapes go out with upper-case hex digits,
// and an escaped unreserved character such as %41 as the character itself, which RFC 3986 holds
// equivalent), so the caller percent-encodes what needs it. Only http and https addresses are
// sent; anything else, text that is not a valid address, and an address with a "." or ".."
// path segment (which would be resolved to another address) fail without sending. Headers go on the wire with
// their names spelled as given (HTTP/1.1 is used for that; Qt may add its own headers, such as User-Agent or
// Content-Length, but never renames or doubles one given here).
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // How long the transfer may sit idle: the platform's default; tests shorten it.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // How long the whole call may take, however steadily bytes arrive.
    std::chrono::milliseconds deadline = std::chrono::seconds(120);
    // The largest answer body taken; a larger one is cut off as it arrives and the call fails.
    // Far above any real answer of ours.
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
};

// What came back. `received` says that an HTTP response (a status line) arrived; `statusCode`,
// `mimeType` (the Content-Type without its parameters, lower-cased) and `body` are meaningful
// only then. `transportError` describes a failed transfer (no connection, time-out, the deadline
// passed, dropped connection, an answer over the size limit, a redirect elsewhere, invalid
// address). An HTTP error status alone is not a transport error. The description never holds
// the address's user information or any header value.
struct HttpResponse {
    bool received = false;
    int statusCode = 0;
    std::string mimeType;
    std::string body;
    std::optional<std::string> transportError;
};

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

// Asynchronous HTTP client on QNetworkAccessManager. All transfers are driven by the main
// thread's event loop; a call from another thread is moved there. Every call ends with exactly
// one completion, always on the main thread and never inside the call itself. A call reaches the
// server at most once: no retries, and when the connection drops before an answer the call fails
// rather than being sent again (a request with a body carries "Content-Length", a GET
// "Content-Length: 0"; only a HEAD, which changes nothing and reads nothing, may go twice). No cache; TLS certificate checks are never switched off. Redirects are
// followed only within the same scheme, host and port (so an Authorization header never travels
// to another host); a redirect to another origin ends as a transport error, and so does one that
// would need the body sent again (307, 308). A call fails when its answer grows beyond
// `maxBodyBytes` or it outlasts its `deadline`.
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
