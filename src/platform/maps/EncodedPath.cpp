#include "platform/maps/EncodedPath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// What is wrong with a text that breaks a rule of the format, at the first place it does.
foundation::Failure diagnose(const unsigned char* bytes, std::size_t size) {
    std::size_t values = 0;
    std::size_t valueStart = 0;
    int chunks = 0;  // continuation chunks of the value under way
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned chunk = static_cast<unsigned>(bytes[i]) - firstCharacter;
        if (chunk > lastCharacter - firstCharacter) return failureAt(i, "character outside '?' to '~'");
        if ((chunk & continuation) != 0) {
            if (++chunks == maxChunks) return failureAt(valueStart, "value longer than 32 bits");
            continue;
        }
        // A seventh chunk may only carry the top two of 32 bits.
        if (chunks == maxChunks - 1 && (chunk & 0x1c) != 0)
            return failureAt(valueStart, "value longer than 32 bits");
        ++values;
        chunks = 0;
        valueStart = i + 1;
    }
    if (chunks != 0) return failureAt(valueStart, "value cut off at the end");
    return failureAt(size - 1, "latitude without a longitude");
}

}  // namespace

foundation::Result<std::vector<Coordinate>> EncodedPath::decode(std::string_view text) {
    if (text.empty()) return foundation::Failure{"encoded path: empty text"};
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();

    // A quick pass, eight characters at a time: any character outside the alphabet, and the
    // number of values (each ends with a chunk without the continuation bit, a character
    // below 95).
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highBits = 0x80 * ones;
    std::uint64_t outside = 0;
    std::size_t values = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        // Each byte's low seven bits; additions on them never carry into the next byte.
        const std::uint64_t low = word & ~highBits;
        outside |= word & highBits;                        // 128 and above
        outside |= ~(low + (128 - 63) * ones) & highBits;  // below 63
        outside |= (low + ones) & highBits;                // 127
        values += static_cast<std::size_t>(std::popcount(~(low + (128 - 95) * ones) & highBits));
    }
    for (; i < size; ++i) {
        const unsigned chunk = static_cast<unsigned>(bytes[i]) - firstCharacter;
        outside |= static_cast<unsigned>(chunk > lastCharacter - firstCharacter);
        values += static_cast<std::size_t>(chunk < continuation);
    }
    // The text must end a value, and values come in pairs; with that every value read below
    // ends inside the text.
    const bool endsAValue = static_cast<unsigned>(bytes[size - 1]) - firstCharacter < continuation;
    if (outside != 0 || !endsAValue || values % 2 != 0) return diagnose(bytes, size);

    std::vector<Coordinate> path;
    path.reserve(values / 2);
    const unsigned char* at = bytes;
    const unsigned char* const end = bytes + size;
    bool tooLong = false;
    const auto next = [&at, &tooLong] {
        std::uint64_t bits = 0;
        std::uint64_t shift = 0;  // 64 bits: no text is long enough to wrap it
        unsigned chunk;
        // The quick pass made sure every value ends inside the text; an overlong one is caught
        // after its end (the shift is kept below 64 until then).
        do {
            chunk = static_cast<unsigned>(*at++) - firstCharacter;
            bits |= static_cast<std::uint64_t>(chunk & 0x1f) << (shift & 63);
            shift += 5;
        } while ((chunk & continuation) != 0);
        tooLong |= shift > 5 * maxChunks || bits > 0xffffffffULL;
        const auto magnitude = static_cast<std::int64_t>(bits >> 1);
        return (bits & 1) != 0 ? ~magnitude : magnitude;
    };
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    // Added as unsigned numbers, which wrap: an overlong value may be near the 64-bit limits,
    // and it is refused only after the sums (signed overflow would be undefined).
    const auto add = [](std::int64_t& sum, std::int64_t value) {
        sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) + static_cast<std::uint64_t>(value));
    };
    while (at != end) {
        add(latitude, next());
        add(longitude, next());
        if (tooLong) return diagnose(bytes, size);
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
