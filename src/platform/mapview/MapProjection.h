#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "platform/maps/WebMercator.h"

namespace peregra::platform::mapview {

// One frame's mapping between the Web Mercator plane and a view's points: the world point in
// the middle of the view, the zoom and the view's size.
class MapProjection {
public:
    MapProjection(maps::WorldPoint center, double zoom, QSizeF size)
        : center_(center), zoom_(zoom), scale_(maps::WebMercator::scale(zoom)), size_(size) {}

    maps::WorldPoint center() const { return center_; }
    double zoom() const { return zoom_; }
    // Points per world unit.
    double scale() const { return scale_; }
    QSizeF size() const { return size_; }

    QPointF toView(const maps::WorldPoint& point) const {
        return {(point.x - center_.x) * scale_ + size_.width() / 2,
                (point.y - center_.y) * scale_ + size_.height() / 2};
    }
    maps::WorldPoint toWorld(const QPointF& point) const {
        return {center_.x + (point.x() - size_.width() / 2) / scale_,
                center_.y + (point.y() - size_.height() / 2) / scale_};
    }
    // The part of the world plane the view shows, in world units.
    QRectF visibleWorld() const {
        const maps::WorldPoint topLeft = toWorld({0, 0});
        return {topLeft.x, topLeft.y, size_.width() / scale_, size_.height() / scale_};
    }

private:
    maps::WorldPoint center_;
    double zoom_;
    double scale_;
    QSizeF size_;
};

}  // namespace peregra::platform::mapview
