/*
 * Turns a rating into a badge's text and background, with style() giving the fixed looks once and
 * apply() the part that changes with each rating.
 */
#include "places/RatingBadge.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"

namespace peregra {

QColor RatingBadge::colorFor(double rating) {
    // A rating of 7.5 gives hue 0.25; 12 gives 0.4, still inside the range, and -1 is raised to 0.
    const double hue = std::clamp(rating / 10.0 / 3.0, 0.0, 1.0);
    return QColor::fromHsvF(static_cast<float>(hue), 1.0F, 1.0F, 1.0F);
}

void RatingBadge::style(platform::ui::Label& badge) {
    badge.setTextColor(QColor(28, 28, 30));
    badge.setFontSize(12);
    badge.setBold(true);
    badge.setTextAlignment(Qt::AlignCenter);
    badge.setTextInset(6);
    badge.setCornerRadius(6);
    badge.setBorderWidth(1);
    badge.setBorderColor(QColor(0, 0, 0, 20));
    badge.setBackgroundColor(Qt::white);
    badge.setMinimumSize(40, 22);
    badge.setMaximumSize(static_cast<int>(maximumWidth), 22);
}

QColor RatingBadge::apply(platform::ui::Label& badge, const std::optional<double>& rating,
                          const std::string& text) {
    // Checked before colorFor(), because clamping does not turn a NaN into a valid hue.
    const bool shown = rating && std::isfinite(*rating);
    const QColor background = shown ? colorFor(*rating) : QColor(Qt::white);
    badge.setText(shown ? text : std::string("--"));
    badge.setBackgroundColor(background);
    return background;
}

}  // namespace peregra
