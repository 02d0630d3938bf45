#include "platform/mapview/Marker.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <map>

namespace peregra::platform::mapview {

ui::Image Marker::markerImage(const QColor& tint) { return markerImage(tint, QString()); }

ui::Image Marker::markerImage(const QColor& tint, const QString& label) {
    // One image per colour and label, so that markers alike share it (and compare equal).
    static std::map<std::pair<QRgb, QString>, ui::Image> made;
    const auto key = std::make_pair(tint.rgba(), label);
    if (const auto found = made.find(key); found != made.end()) return found->second;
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
    if (label.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint.darker(170));
        painter.drawEllipse(centre, 4.5, 4.5);
    } else {
        // As large as the head allows: up to two digits at full size, more a little smaller.
        QFont font;
        font.setBold(true);
        font.setPixelSize(label.size() <= 2 ? 14 : label.size() == 3 ? 11 : 9);
        const QRectF head(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        QPainterPath text;
        const QFontMetricsF metrics(font);
        const QPointF baseline(centre.x() - metrics.horizontalAdvance(label) / 2,
                               centre.y() + (metrics.ascent() - metrics.descent()) / 2);
        text.addText(baseline, font, label);
        // A thin dark rim keeps white digits readable on a light colour.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(tint.darker(220), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setClipRect(head);
        painter.drawPath(text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(text);
    }
    painter.end();
    return made.emplace(key, ui::Image::fromQImage(image)).first->second;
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
