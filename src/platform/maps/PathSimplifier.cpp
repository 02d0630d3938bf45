/*
 * Picks the points to keep by splitting index ranges at their farthest point, starting from the
 * whole line. Ranges wait on an explicit stack, and marks in `keep` make the result independent of
 * the order they are taken in. Distances stay squared throughout, so no square root is needed.
 */
#include "platform/maps/PathSimplifier.h"

#include <utility>

namespace peregra::platform::maps {

namespace {
// Squared distance from `p` to the segment a–b.
double squaredSegmentDistance(const WorldPoint& p, const WorldPoint& a, const WorldPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double x = a.x;
    double y = a.y;
    const double length = dx * dx + dy * dy;
    // When both ends coincide, as in a closed line, this avoids dividing by zero and measures to
    // `a`.
    if (length > 0) {
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
        // Past an end, the end itself is nearest: a (0,0), b (4,0), p (6,1) give t = 24/16 = 1.5,
        // so the result is 2² + 1² = 5.
        if (t >= 1) {
            x = b.x;
            y = b.y;
        } else if (t > 0) {
            x += dx * t;
            y += dy * t;
        }
    }
    const double ex = p.x - x;
    const double ey = p.y - y;
    return ex * ex + ey * ey;
}
}  // namespace

std::vector<std::size_t> simplifyPath(const std::vector<WorldPoint>& points, double tolerance) {
    const std::size_t count = points.size();
    if (count <= 2) {
        std::vector<std::size_t> all(count);
        for (std::size_t i = 0; i < count; ++i) all[i] = i;
        return all;
    }
    std::vector<char> keep(count, 0);
    keep.front() = keep.back() = 1;
    const double limit = tolerance * tolerance;
    std::vector<std::pair<std::size_t, std::size_t>> pending{{0, count - 1}};
    while (!pending.empty()) {
        const auto [first, last] = pending.back();
        pending.pop_back();
        double farthest = 0;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double distance = squaredSegmentDistance(points[i], points[first], points[last]);
            if (distance > farthest) {
                farthest = distance;
                index = i;
            }
        }
        // A point exactly at the tolerance is dropped. While `index` is still `first`, `farthest`
        // is 0 and cannot exceed `limit`, so each split falls strictly inside the range.
        if (farthest > limit) {
            keep[index] = 1;
            if (index - first > 1) pending.emplace_back(first, index);
            if (last - index > 1) pending.emplace_back(index, last);
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < count; ++i) {
        if (keep[i] != 0) kept.push_back(i);
    }
    return kept;
}

}  // namespace peregra::platform::maps
