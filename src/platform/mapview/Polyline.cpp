/*
 * Prepares a path for drawing at different zooms. Setting the path projects it once into world
 * coordinates; the first request for a zoom level simplifies those points, cuts them into runs
 * with bounds and keeps the result for later requests until the path is replaced.
 */
#include "platform/mapview/Polyline.h"

#include <algorithm>

#include "platform/maps/PathSimplifier.h"

namespace peregra::platform::mapview {

namespace {
constexpr std::size_t pointsPerRun = 32;
}

Polyline::Polyline(std::vector<maps::Coordinate> path) { setPath(std::move(path)); }

void Polyline::setPath(std::vector<maps::Coordinate> path) {
    path_ = std::move(path);
    projected_.clear();
    projected_.reserve(path_.size());
    for (const maps::Coordinate& c : path_) projected_.push_back(maps::WebMercator::project(c));
    // The kept levels hold points of the old path, so they go with it; a reference returned
    // earlier by level() dangles from here on.
    levels_.clear();
}

const Polyline::Level& Polyline::level(int zoomLevel) const {
    const auto found = levels_.find(zoomLevel);
    if (found != levels_.end()) return found->second;

    Level level;
    const double tolerance = 0.5 / maps::WebMercator::scale(zoomLevel);
    for (std::size_t index : maps::simplifyPath(projected_, tolerance))
        level.points.push_back(projected_[index]);
    // Runs share their end points, so drawing consecutive runs leaves no gap.
    for (std::size_t first = 0; first + 1 < level.points.size(); first += pointsPerRun) {
        // With 70 points the runs are 0 to 32, 32 to 64 and 64 to 69.
        const std::size_t last = std::min(first + pointsPerRun, level.points.size() - 1);
        double left = level.points[first].x, right = left, top = level.points[first].y, bottom = top;
        for (std::size_t i = first + 1; i <= last; ++i) {
            left = std::min(left, level.points[i].x);
            right = std::max(right, level.points[i].x);
            top = std::min(top, level.points[i].y);
            bottom = std::max(bottom, level.points[i].y);
        }
        level.runs.push_back({first, last, QRectF(QPointF(left, top), QPointF(right, bottom))});
    }
    // The loop above needs two points to make a run, so a lone point gets its own.
    if (level.points.size() == 1) {
        const maps::WorldPoint p = level.points.front();
        level.runs.push_back({0, 0, QRectF(p.x, p.y, 0, 0)});
    }
    return levels_.emplace(zoomLevel, std::move(level)).first->second;
}

}  // namespace peregra::platform::mapview
