#pragma once

#include <QColor>
#include <QRectF>
#include <map>
#include <memory>
#include <vector>

#include "platform/maps/Coordinate.h"
#include "platform/maps/WebMercator.h"

namespace peregra::platform::mapview {

// A line through coordinates, drawn `strokeWidth` points wide in `strokeColor` (its alpha is
// the opacity). Made with std::make_shared and added to a map view.
class Polyline {
public:
    explicit Polyline(std::vector<maps::Coordinate> path = {});

    const std::vector<maps::Coordinate>& path() const { return path_; }
    void setPath(std::vector<maps::Coordinate> path);

    double strokeWidth = 1.0;
    QColor strokeColor = QColor(0, 0, 255);

    // The path as drawn at integer zoom `level`: simplified so that no point it drops lies more
    // than half a point from the line drawn, in runs of consecutive points with the world
    // rectangle each covers, so a frame skips the runs out of view. Made on first use per level.
    struct Run {
        std::size_t first = 0;  // index into points; the run ends where the next begins (+1)
        std::size_t last = 0;
        QRectF bounds;
    };
    struct Level {
        std::vector<maps::WorldPoint> points;
        std::vector<Run> runs;
    };
    const Level& level(int zoomLevel) const;

private:
    std::vector<maps::Coordinate> path_;
    std::vector<maps::WorldPoint> projected_;
    mutable std::map<int, Level> levels_;
};

}  // namespace peregra::platform::mapview
