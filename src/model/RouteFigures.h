#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/RouteLeg.h"

namespace peregra {

struct DBRoute;
struct PlaceRoute;

// The distance and walking time of a route, leg by leg: as the directions service gave them,
// or worked out from the route's stored path where it gave none.
struct RouteFigures {
    // Walking speed for figures worked out from a path: 5 km/h, as the directions service's
    // local stand-in walks.
    static constexpr double walkingMetresPerSecond = 5000.0 / 3600.0;

    // One per pair of consecutive stops.
    std::vector<RouteLeg> legs;
    // Worked out from the path rather than given by the directions service.
    bool computed = false;

    double distanceMetres() const;
    double durationSeconds() const;
    // The whole route as legText writes a leg: "4.8 km · 58 min".
    std::string totalText() const;

    // The service's legs when there is one for each pair of the `stopCount` stops.
    static std::optional<RouteFigures> fromLegs(const std::optional<std::vector<RouteLeg>>& legs,
                                                std::size_t stopCount);
    // The encoded path's great-circle length, cut where it passes nearest to each stop in
    // order, at walking speed. Nothing for a malformed path, fewer than two stops or a stop
    // without coordinates.
    static std::optional<RouteFigures> fromPath(const std::string& encodedPath,
                                                const std::vector<std::shared_ptr<PlaceRoute>>& stops);
    // The route's own legs win; else its stored path; else nothing.
    static std::optional<RouteFigures> of(const DBRoute& route);

    // "735 m" below a kilometre (rounded to 10 m), else "4.8 km".
    static std::string distanceText(double metres);
    // "58 min" below an hour (rounded to the minute), else "1 h 5 min" (or "2 h").
    static std::string durationText(double seconds);
    // "735 m · 9 min".
    static std::string legText(const RouteLeg& leg);
};

}  // namespace peregra
