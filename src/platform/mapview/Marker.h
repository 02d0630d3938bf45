#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <any>
#include <string>

#include "platform/maps/Coordinate.h"
#include "platform/ui/Image.h"

namespace peregra::platform::mapview {

// A pin at a coordinate. Its information window shows the title (bold) over the snippet; an
// empty text is left out, and a marker with neither opens no window. `userData` refers to what
// the marker shows, for the delegate. Made with std::make_shared and added to a map view.
class Marker {
public:
    explicit Marker(maps::Coordinate at = {}) : position(at) {}

    maps::Coordinate position;
    std::string title;
    std::string snippet;
    std::any userData;
    // The default pin (markerImage() in red) when null.
    ui::Image icon;

    // The default pin filled with `tint`; the same image for the same colour.
    static ui::Image markerImage(const QColor& tint = QColor(234, 67, 53));
    // The default pin filled with `tint` with `label` (a few characters, a number) in white in
    // its head instead of the dot; the same image for the same colour and label.
    static ui::Image markerImage(const QColor& tint, const QString& label);
    // The size of the default pin in points; its tip is the bottom middle.
    static constexpr double pinWidth = 27;
    static constexpr double pinHeight = 43;

    // The icon as drawn, at device pixel ratio `scale` (kept between frames).
    const QPixmap& pixmap(qreal scale) const;

private:
    mutable QPixmap pixmap_;
    mutable ui::Image drawnIcon_;
};

}  // namespace peregra::platform::mapview
