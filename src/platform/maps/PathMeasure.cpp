#include "platform/maps/PathMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace peregra::platform::maps {

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Where along segment i of `path` a point lies nearest, and how far from it: worked out on a
// plane tangent at the point, which is exact enough over the length of one segment.
struct Foot {
    double fraction = 0;  // 0 at the segment's start, 1 at its end
    double metres = 0;    // from the point to the segment
};

Foot footOn(const Coordinate& start, const Coordinate& end, const Coordinate& point) {
    const double east = std::cos(radians(point.latitude));
    const auto x = [&](const Coordinate& c) { return radians(c.longitude - point.longitude) * east; };
    const auto y = [&](const Coordinate& c) { return radians(c.latitude - point.latitude); };
    const double ax = x(start), ay = y(start), bx = x(end), by = y(end);
    const double dx = bx - ax, dy = by - ay;
    const double squared = dx * dx + dy * dy;
    double t = squared > 0 ? -(ax * dx + ay * dy) / squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = ax + t * dx, py = ay + t * dy;
    return {t, std::hypot(px, py) * PathMeasure::earthRadiusMetres};
}

// A place on the path: segment index and fraction along it.
struct Cut {
    std::size_t segment = 0;
    double fraction = 0;
};

}  // namespace

double PathMeasure::metresBetween(const Coordinate& a, const Coordinate& b) {
    const double phi1 = radians(a.latitude), phi2 = radians(b.latitude);
    const double dPhi = phi2 - phi1, dLambda = radians(b.longitude - a.longitude);
    const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                     std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    return 2 * earthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

double PathMeasure::length(const std::vector<Coordinate>& path) {
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i) total += metresBetween(path[i - 1], path[i]);
    return total;
}

std::vector<double> PathMeasure::pieceLengths(const std::vector<Coordinate>& path,
                                              const std::vector<Coordinate>& stops) {
    if (stops.size() < 2 || path.empty()) return {};
    const std::size_t segments = path.size() > 1 ? path.size() - 1 : 0;
    const std::size_t inner = stops.size() - 2;
    std::vector<Cut> cuts;
    if (inner > 0 && segments > 0) {
        // Each inner stop's foot on each segment; then the order-keeping choice of one foot per
        // stop with the least summed distance, by dynamic programming over (stop, segment).
        constexpr double none = std::numeric_limits<double>::infinity();
        std::vector<std::vector<Foot>> feet(inner, std::vector<Foot>(segments));
        for (std::size_t s = 0; s < inner; ++s)
            for (std::size_t g = 0; g < segments; ++g) feet[s][g] = footOn(path[g], path[g + 1], stops[s + 1]);
        std::vector<std::vector<double>> best(inner, std::vector<double>(segments, none));
        std::vector<std::vector<std::size_t>> from(inner, std::vector<std::size_t>(segments, 0));
        for (std::size_t g = 0; g < segments; ++g) best[0][g] = feet[0][g].metres;
        for (std::size_t s = 1; s < inner; ++s) {
            double earlier = none;  // the best of the previous stop on segments before g
            std::size_t earlierAt = 0;
            for (std::size_t g = 0; g < segments; ++g) {
                double chosen = earlier;
                std::size_t chosenAt = earlierAt;
                // The previous stop on this same segment, no further along it.
                if (feet[s - 1][g].fraction <= feet[s][g].fraction && best[s - 1][g] < chosen) {
                    chosen = best[s - 1][g];
                    chosenAt = g;
                }
                if (chosen < none) {
                    best[s][g] = chosen + feet[s][g].metres;
                    from[s][g] = chosenAt;
                }
                if (best[s - 1][g] < earlier) {
                    earlier = best[s - 1][g];
                    earlierAt = g;
                }
            }
        }
        std::size_t at = static_cast<std::size_t>(
            std::min_element(best[inner - 1].begin(), best[inner - 1].end()) - best[inner - 1].begin());
        cuts.resize(inner);
        for (std::size_t s = inner; s-- > 0;) {
            cuts[s] = {at, feet[s][at].fraction};
            at = from[s][at];
        }
    } else {
        cuts.assign(inner, Cut{});
    }

    // Metres from the path's start to a cut.
    std::vector<double> along(path.size(), 0);
    for (std::size_t i = 1; i < path.size(); ++i) along[i] = along[i - 1] + metresBetween(path[i - 1], path[i]);
    const auto metresTo = [&](const Cut& cut) {
        if (segments == 0) return 0.0;
        return along[cut.segment] + cut.fraction * (along[cut.segment + 1] - along[cut.segment]);
    };
    std::vector<double> pieces;
    double previous = 0;
    for (const Cut& cut : cuts) {
        const double here = std::max(previous, metresTo(cut));
        pieces.push_back(here - previous);
        previous = here;
    }
    pieces.push_back(along.back() - previous);
    return pieces;
}

}  // namespace peregra::platform::maps
