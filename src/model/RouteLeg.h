#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace peregra {

// How far it is from one stop of a route to the next and how long the walk takes.
struct RouteLeg {
    double distanceMetres = 0;
    double durationSeconds = 0;

    friend bool operator==(const RouteLeg&, const RouteLeg&) = default;

    // The "legs" of one route of a directions answer: an array of objects, each with a
    // "distance" and a "duration" object whose "value" is a number (metres, seconds), neither
    // negative. Nothing when `legs` is missing (null) or any part of it has another shape: a
    // route with a doubtful figure shows none rather than a wrong one.
    static std::optional<std::vector<RouteLeg>> listFromDirections(const nlohmann::json* legs);
};

}  // namespace peregra
