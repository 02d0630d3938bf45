#include "places/RatingBadge.h"

#include <QLabel>
#include <algorithm>

namespace peregra {

QColor RatingBadge::colorFor(double rating) {
    const double hue = std::clamp(rating / 10.0 / 3.0, 0.0, 1.0);
    return QColor::fromHsvF(static_cast<float>(hue), 1.0F, 1.0F, 1.0F);
}

QString RatingBadge::styleSheet(const QColor& background) {
    return QString(
               "color: #1C1C1E; font-size: 12px; font-weight: bold; border-radius: 6px; "
               "padding: 0 6px; border: 1px solid rgba(0, 0, 0, 20); background: %1;")
        .arg(background.name(QColor::HexRgb));
}

QColor RatingBadge::apply(QLabel& badge, const std::optional<double>& rating, const std::string& text) {
    const QColor background = rating ? colorFor(*rating) : QColor(Qt::white);
    badge.setText(rating ? QString::fromStdString(text) : QStringLiteral("--"));
    badge.setStyleSheet(styleSheet(background));
    return background;
}

}  // namespace peregra
