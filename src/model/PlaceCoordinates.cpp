/*
 * Reads a position from its text form and keeps that text beside the numbers, so that writing it
 * again gives the same bytes. A position made from numbers alone gets its text from coordinateText
 * instead.
 */
#include "model/PlaceCoordinates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "model/CoordinateText.h"

namespace peregra {

namespace {

// The whole piece as a finite decimal number, or nothing ("12abc", "nan" and "" are not).
std::optional<double> decimalNumber(std::string_view piece) {
    // from_chars takes a leading minus but not a plus, which a decimal number may carry.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        // Without this check "+-5" would pass as -5, because from_chars accepts the minus left
        // after the plus.
        if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars stops at the first character it cannot use, so "12abc" yields 12 with the end
    // pointer short of the piece's end; it also accepts "nan" and "inf", which isfinite turns
    // away.
    if (result.ec != std::errc{} || result.ptr != piece.data() + piece.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

PlaceCoordinates::PlaceCoordinates(platform::maps::Coordinate position)
    : position_(position), text_(coordinateText(position.latitude, position.longitude)) {}

PlaceCoordinates::PlaceCoordinates(platform::maps::Coordinate position, std::string text)
    : position_(position), text_(std::move(text)) {}

std::optional<PlaceCoordinates> PlaceCoordinates::fromText(std::string text) {
    std::string_view rest = text;
    double numbers[2] = {};
    for (double& number : numbers) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(start);
        // The last piece has no space after it: find gives npos, which min cuts to the remaining
        // length.
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const auto value = decimalNumber(rest.substr(0, end));
        if (!value) return std::nullopt;
        number = *value;
        rest.remove_prefix(end);
    }
    return PlaceCoordinates({numbers[0], numbers[1]}, std::move(text));
}

}  // namespace peregra
