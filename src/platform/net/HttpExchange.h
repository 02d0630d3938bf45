#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // When set, a GET is answered from an HTTP disk cache in this directory where the cache
    // allows, and its answer is kept there (map tiles); otherwise nothing is cached.
    std::string cacheDirectory;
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

}  // namespace peregra::platform::net
