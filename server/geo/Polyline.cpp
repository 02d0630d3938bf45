/*
 * Turns points into compact text and back, counting in whole steps of 1e-5 degrees. Both
 * directions keep a running latitude and longitude that start at zero, so a point can be read only
 * after those before it. The reading helper advances its caller's offset past each number.
 */
#include "Polyline.h"

#include <cmath>
#include <cstdint>

namespace peregra::geo {

namespace {

void appendValue(std::string& out, std::int64_t value) {
    std::uint64_t zigzag =
        value < 0 ? ~(static_cast<std::uint64_t>(value) << 1) : static_cast<std::uint64_t>(value) << 1;
    while (zigzag >= 0x20) {
        out.push_back(static_cast<char>((0x20 | (zigzag & 0x1f)) + 63));
        zigzag >>= 5;
    }
    out.push_back(static_cast<char>(zigzag + 63));
}

std::optional<std::int64_t> readValue(std::string_view text, std::size_t& at) {
    std::uint64_t result = 0;
    int shift = 0;
    while (true) {
        // Shifts run from 0 to 60 in fives; a fourteenth chunk would need 65, past the 64-bit
        // width.
        if (at >= text.size() || shift > 60) return std::nullopt;
        const int chunk = static_cast<unsigned char>(text[at++]) - 63;
        if (chunk < 0 || chunk > 63) return std::nullopt;
        result |= static_cast<std::uint64_t>(chunk & 0x1f) << shift;
        shift += 5;
        if (chunk < 0x20) break;
    }
    return (result & 1) ? ~static_cast<std::int64_t>(result >> 1) : static_cast<std::int64_t>(result >> 1);
}

}  // namespace

std::string encodePolyline(const std::vector<LatLng>& points) {
    std::string out;
    std::int64_t lastLat = 0;
    std::int64_t lastLng = 0;
    for (const auto& point : points) {
        // Rounding before subtracting keeps rounding errors from adding up along the line.
        const auto lat = static_cast<std::int64_t>(std::llround(point.lat * 1e5));
        const auto lng = static_cast<std::int64_t>(std::llround(point.lng * 1e5));
        appendValue(out, lat - lastLat);
        appendValue(out, lng - lastLng);
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

std::optional<std::vector<LatLng>> decodePolyline(std::string_view text) {
    std::vector<LatLng> points;
    std::size_t at = 0;
    std::int64_t lat = 0;
    std::int64_t lng = 0;
    // Empty text gives an empty list, not a failure.
    while (at < text.size()) {
        const auto dLat = readValue(text, at);
        if (!dLat) return std::nullopt;
        const auto dLng = readValue(text, at);
        if (!dLng) return std::nullopt;
        lat += *dLat;
        lng += *dLng;
        points.push_back({static_cast<double>(lat) / 1e5, static_cast<double>(lng) / 1e5});
    }
    return points;
}

}  // namespace peregra::geo
