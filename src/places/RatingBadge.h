#pragma once

#include <QColor>
#include <optional>
#include <string>

namespace peregra {

namespace platform::ui {
class Label;
}

// The coloured rating badge of the cards: a present rating r is written as `text` on the colour
// of hue r / 10 / 3 (0 red, 5 yellow, 10 green), saturation 1, brightness 1; a missing rating, or
// one that is not a finite number, is "--" on white. Ratings outside 0 to 10 take the hue clamped
// into the colour circle's 0 to 1. However long the text, the badge stays narrow enough to leave
// the card's title its room.
struct RatingBadge {
    static constexpr double maximumWidth = 64;

    static QColor colorFor(double rating);
    // Gives `badge` the badge's looks on a white background.
    static void style(platform::ui::Label& badge);
    // Shows `text` on the colour of `rating`, or "--" on white without a rating. Returns the
    // background colour it set.
    static QColor apply(platform::ui::Label& badge, const std::optional<double>& rating,
                        const std::string& text);
};

}  // namespace peregra
