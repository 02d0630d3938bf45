/*
 * Reads the legs of a directions answer all or nothing: one unusable distance or duration discards
 * the whole list. An empty array is not a failure and gives an empty list.
 */
#include "model/RouteLeg.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace peregra {

namespace {

std::optional<double> valueOf(const nlohmann::json& leg, const char* name) {
    if (!leg.contains(name)) return std::nullopt;
    const nlohmann::json& figure = leg.at(name);
    if (!figure.is_object() || !figure.contains("value")) return std::nullopt;
    const nlohmann::json& value = figure.at("value");
    // The type is checked before get, which throws on a non-number.
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // NaN compares false with 0, so the finiteness test is needed besides the sign test; zero
    // passes.
    if (!std::isfinite(number) || number < 0) return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::vector<RouteLeg>> RouteLeg::listFromDirections(const nlohmann::json* legs) {
    if (legs == nullptr || !legs->is_array()) return std::nullopt;
    std::vector<RouteLeg> read;
    for (const auto& leg : *legs) {
        if (!leg.is_object()) return std::nullopt;
        const auto metres = valueOf(leg, "distance");
        const auto seconds = valueOf(leg, "duration");
        if (!metres || !seconds) return std::nullopt;
        read.push_back({*metres, *seconds});
    }
    return read;
}

}  // namespace peregra
