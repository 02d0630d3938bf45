#pragma once

#include <QColor>
#include <optional>
#include <string>

class QLabel;

namespace peregra {

// The coloured rating badge of the cards: a present rating r is written as `text` on the colour
// of hue r / 10 / 3 (0 red, 5 yellow, 10 green), saturation 1, brightness 1; a missing rating is
// "--" on white. Ratings outside 0 to 10 take the hue clamped into the colour circle's 0 to 1.
struct RatingBadge {
    static QColor colorFor(double rating);
    // Shows `text` on the colour of `rating`, or "--" on white without a rating. Returns the
    // background colour it set.
    static QColor apply(QLabel& badge, const std::optional<double>& rating, const std::string& text);
    // The badge's look for a background colour.
    static QString styleSheet(const QColor& background);
};

}  // namespace peregra
