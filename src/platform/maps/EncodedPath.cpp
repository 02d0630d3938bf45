#include "platform/maps/EncodedPath.h"

#include <cmath>
#include <cstdint>

namespace peregra::platform::maps {

namespace {

constexpr double unitsPerDegree = 1e5;
constexpr int firstCharacter = 63;
constexpr int lastCharacter = 126;
constexpr unsigned continuation = 0x20;
// Seven chunks hold 35 bits: enough for every 32-bit value, and no more is accepted.
constexpr int maxChunks = 7;

foundation::Failure failureAt(std::size_t offset, const std::string& problem) {
    return foundation::Failure{"encoded path: " + problem + " at character " + std::to_string(offset + 1)};
}

void appendValue(std::string& out, std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value < 0 ? ~(value << 1) : (value << 1));
    while (bits >= continuation) {
        out.push_back(static_cast<char>((continuation | (bits & 0x1f)) + firstCharacter));
        bits >>= 5;
    }
    out.push_back(static_cast<char>(bits + firstCharacter));
}

}  // namespace

foundation::Result<std::vector<Coordinate>> EncodedPath::decode(std::string_view text) {
    if (text.empty()) return foundation::Failure{"encoded path: empty text"};
    std::vector<Coordinate> path;
    // A coordinate takes at least two characters.
    path.reserve(text.size() / 2 + 1);

    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t position = 0;
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    // Reads one value starting at `position`; false (with `failure` set) when it is malformed.
    foundation::Failure failure;
    const auto readValue = [&](std::int64_t& total) {
        const std::size_t start = position;
        std::uint64_t bits = 0;
        int shift = 0;
        for (;;) {
            if (position == size) {
                failure = failureAt(start, "value cut off at the end");
                return false;
            }
            const unsigned byte = bytes[position];
            if (byte < firstCharacter || byte > lastCharacter) {
                failure = failureAt(position, "character outside '?' to '~'");
                return false;
            }
            const unsigned chunk = byte - firstCharacter;
            ++position;
            bits |= static_cast<std::uint64_t>(chunk & 0x1f) << shift;
            shift += 5;
            if ((chunk & continuation) == 0) break;
            if (shift == 5 * maxChunks) {
                failure = failureAt(start, "value longer than 32 bits");
                return false;
            }
        }
        if (bits > 0xffffffffULL) {
            failure = failureAt(start, "value longer than 32 bits");
            return false;
        }
        const auto magnitude = static_cast<std::int64_t>(bits >> 1);
        total += (bits & 1) != 0 ? ~magnitude : magnitude;
        return true;
    };

    while (position < size) {
        if (!readValue(latitude)) return failure;
        if (position == size) return failureAt(position - 1, "latitude without a longitude");
        if (!readValue(longitude)) return failure;
        path.push_back(Coordinate{static_cast<double>(latitude) / unitsPerDegree,
                                  static_cast<double>(longitude) / unitsPerDegree});
    }
    return path;
}

std::string EncodedPath::encode(const std::vector<Coordinate>& path) {
    std::string out;
    out.reserve(path.size() * 8);
    std::int64_t previousLatitude = 0;
    std::int64_t previousLongitude = 0;
    for (const Coordinate& coordinate : path) {
        const std::int64_t latitude = std::llround(coordinate.latitude * unitsPerDegree);
        const std::int64_t longitude = std::llround(coordinate.longitude * unitsPerDegree);
        appendValue(out, latitude - previousLatitude);
        appendValue(out, longitude - previousLongitude);
        previousLatitude = latitude;
        previousLongitude = longitude;
    }
    return out;
}

}  // namespace peregra::platform::maps
