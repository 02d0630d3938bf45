#include "platform/mapview/Marker.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <map>

namespace peregra::platform::mapview {

ui::Image Marker::markerImage(const QColor& tint) {
    // One image per colour, so that markers of a colour share it (and compare equal).
    static std::map<QRgb, ui::Image> made;
    if (const auto found = made.find(tint.rgba()); found != made.end()) return found->second;
    // Drawn at three pixels per point so that it stays sharp on dense screens.
    constexpr int density = 3;
    QImage image(static_cast<int>(pinWidth) * density, static_cast<int>(pinHeight) * density,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(density);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = pinWidth / 2 - 1;
    const QPointF centre(pinWidth / 2, radius + 1);
    QPainterPath pin;
    pin.moveTo(pinWidth / 2, pinHeight - 1);
    pin.cubicTo(pinWidth / 2 - 3, pinHeight - 12, 1, radius + 9, 1, centre.y());
    pin.arcTo(QRectF(1, 1, 2 * radius, 2 * radius), 180, -180);
    pin.cubicTo(pinWidth - 1, radius + 9, pinWidth / 2 + 3, pinHeight - 12, pinWidth / 2, pinHeight - 1);
    painter.setPen(QPen(tint.darker(150), 1));
    painter.setBrush(tint);
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint.darker(170));
    painter.drawEllipse(centre, 4.5, 4.5);
    painter.end();
    return made.emplace(tint.rgba(), ui::Image::fromQImage(image)).first->second;
}

const QPixmap& Marker::pixmap(qreal scale) const {
    static const ui::Image defaultPin = markerImage();
    const ui::Image& source = icon.isNull() ? defaultPin : icon;
    if (pixmap_.isNull() || pixmap_.devicePixelRatio() != scale || !(source == drawnIcon_)) {
        drawnIcon_ = source;
        pixmap_ = source.pixmap(source.size(), scale);
    }
    return pixmap_;
}

}  // namespace peregra::platform::mapview
