/*
 * Keeps a list of routes, each a method and a pattern cut into segments, and finds the one that
 * fits a request. A raw target is split at its slashes first and percent-decoded second, then
 * compared segment by segment with the patterns in the order they were added. Routes must all be
 * added before matching starts, since a match points into the list.
 */
#include "core/Router.h"

#include <cstdint>
#include <utility>

namespace peregra::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks a decoded segment one code point at a time. The bytes C3 A9 show the steps: C3 announces
// length 2 and contributes 3, A9 contributes 0x29, and 3 * 64 + 0x29 gives U+00E9.
bool validUtf8WithoutControls(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) return false;
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xe  ? 3
                             : (byte >> 3) == 0x1e ? 4
                                                   : 0;
        // Length 0 means a stray continuation byte or an impossible lead byte; the second test
        // keeps the loop below from reading past the end.
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? byte : byte & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return false;
            code = (code << 6) | (next & 0x3f);
        }
        // An overlong form spells a character in more bytes than it needs: C0 AF would decode to
        // 0x2F, a second spelling of "/".
        const bool overlong =
            (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

// Slashes are not trimmed here as they are in splitPath, so a pattern starting with "/" gets an
// empty first segment and matches no target.
std::vector<std::string> patternSegments(std::string_view pattern) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= pattern.size()) {
        const auto end = pattern.find('/', start);
        segments.emplace_back(pattern.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return segments;
}

}  // namespace

// Growing the vector can move the routes, which would leave the handler pointer of an earlier
// Match dangling.
void Router::add(std::string method, std::string_view pattern, Handler handler) {
    routes_.push_back(Route{std::move(method), patternSegments(pattern), std::move(handler)});
}

bool Router::splitPath(std::string_view target, std::vector<std::string>& segments) {
    segments.clear();
    auto path = target.substr(0, target.find_first_of("?#"));
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Only one slash is dropped: "a//" still yields "a" and an empty segment.
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.empty()) return true;
    std::string segment;
    // The extra turn at i == path.size() closes the last segment.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // Checked once the segment is complete, as one character may span several escapes,
            // such as %C3%A9.
            if (!validUtf8WithoutControls(segment)) return false;
            segments.push_back(std::move(segment));
            segment.clear();
        } else if (path[i] == '%') {
            const int high = i + 1 < path.size() ? hexValue(path[i + 1]) : -1;
            const int low = i + 2 < path.size() ? hexValue(path[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            // %2F gives 2 * 16 + 15 = 47, a "/" that is now plain data and no longer splits the
            // path.
            segment.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            segment.push_back(path[i]);
        }
    }
    return true;
}

Router::Match Router::match(std::string_view method, std::string_view target) const {
    Match result;
    std::vector<std::string> segments;
    if (!splitPath(target, segments)) {
        result.outcome = Outcome::badPath;
        return result;
    }
    const std::string_view wanted = method == "HEAD" ? std::string_view("GET") : method;
    for (const auto& route : routes_) {
        if (route.pattern.size() != segments.size()) continue;
        PathValues values;
        bool same = true;
        for (std::size_t i = 0; i < segments.size() && same; ++i) {
            // A placeholder takes any segment, even an empty one, so handlers have to check the
            // value themselves.
            if (route.pattern[i] == "{}") {
                values.push_back(segments[i]);
            } else {
                same = route.pattern[i] == segments[i];
            }
        }
        if (!same) continue;
        if (route.method == wanted) {
            result.outcome = Outcome::found;
            result.handler = &route.handler;
            result.values = std::move(values);
            return result;
        }
        // The search goes on after a wrong method, because a later route may have the same path
        // with the right one; meanwhile each method is collected once.
        if (result.allow.find(route.method) == std::string::npos) {
            if (!result.allow.empty()) result.allow += ", ";
            result.allow += route.method;
        }
        result.outcome = Outcome::wrongMethod;
    }
    return result;
}

}  // namespace peregra::server
