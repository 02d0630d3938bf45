#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace peregra::server {

// The values a route pattern's "{}" segments took, percent-decoded.
using PathValues = std::vector<std::string>;
using Handler = std::function<void(const httplib::Request&, httplib::Response&, const PathValues&)>;

// Matches a request's method and raw target against patterns of path segments ("api/places/{}/{}"),
// so that an unknown path, a known path with another method and a malformed path each get their
// own answer. Segments are taken from the raw target and decoded one by one, so an encoded "/"
// stays inside its segment; leading slashes (the route call is sent as "//api/route") and one
// trailing slash do not count.
class Router {
public:
    void add(std::string method, std::string_view pattern, Handler handler);

    enum class Outcome { found, notFound, wrongMethod, badPath };
    struct Match {
        Outcome outcome = Outcome::notFound;
        const Handler* handler = nullptr;
        PathValues values;
        // For wrongMethod: the methods the path takes, for the Allow header.
        std::string allow;
    };
    // HEAD is served by a GET route.
    Match match(std::string_view method, std::string_view target) const;

    // The path segments of a raw target, decoded; false when a "%" is not followed by two hex
    // digits or a segment is not valid UTF-8 or holds a control character.
    static bool splitPath(std::string_view target, std::vector<std::string>& segments);

private:
    struct Route {
        std::string method;
        std::vector<std::string> pattern;
        Handler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace peregra::server
