/*
 * Turns position text into range-checked coordinates and computes distance and bearing between two
 * positions on a sphere. Both parsers only split their text differently; readNumber and then
 * checked decide whether the pieces count, so a failure at any step comes out as nullopt.
 */
#include "LatLng.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace peregra::geo {

namespace {

constexpr double kEarthRadiusMetres = 6371008.8;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::optional<double> readNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check rejects "12.5x"; it
    // also reads "inf" and "nan", which isfinite turns away.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<LatLng> checked(std::optional<double> lat, std::optional<double> lng) {
    if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180) return std::nullopt;
    return LatLng{*lat, *lng};
}

}  // namespace

double straightLineMetres(const LatLng& a, const LatLng& b) {
    const double dLat = radians(b.lat - a.lat);
    const double dLng = radians(b.lng - a.lng);
    // Squared sines make wrapping longitudes unnecessary: from 179 to -179 dLng is -358 degrees,
    // and its half gives the same square as 1 degree.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(radians(a.lat)) *
                                                                   std::cos(radians(b.lat)) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    // For nearly opposite points rounding can lift the root above 1, where asin would give NaN.
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

double bearingRadians(const LatLng& a, const LatLng& b) {
    const double lat1 = radians(a.lat);
    const double lat2 = radians(b.lat);
    const double dLng = radians(b.lng - a.lng);
    // The result lies between -pi and pi, so due west along the equator is -pi/2, not 3pi/2.
    return std::atan2(std::sin(dLng) * std::cos(lat2),
                      std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLng));
}

std::optional<LatLng> parseCommaPosition(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // A second comma stays in the longitude piece and makes it unreadable, so "1,2,3" is refused.
    return checked(readNumber(text.substr(0, comma)), readNumber(text.substr(comma + 1)));
}

std::optional<LatLng> parseCoordinatesText(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto space = text.find(' ', start);
        const auto end = space == std::string_view::npos ? text.size() : space;
        // Repeated, leading or trailing spaces give empty pieces, which are dropped here.
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (pieces.size() != 2) return std::nullopt;
    return checked(readNumber(pieces[0]), readNumber(pieces[1]));
}

}  // namespace peregra::geo
