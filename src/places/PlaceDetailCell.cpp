/*
 * Stacks a wrapping caption above an optional wrapping detail text and works out how tall the row
 * must be to hold them. heightFor() and layoutLabels() share the same insets and gap, so a change
 * to one must be made in the other, or texts are cut off.
 */
#include "places/PlaceDetailCell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
constexpr double kInset = 16;
constexpr double kVertical = 10;
constexpr double kGap = 4;
constexpr double kMinimumHeight = 44;
}  // namespace

PlaceDetailCell::PlaceDetailCell() : TableViewCell(Style::Subtitle) {
    setSelectionStyle(SelectionStyle::None);
    textLabel = new ui::Label(contentView());
    textLabel->setNumberOfLines(0);
    textLabel->setFontSize(16);
    detailTextLabel = new ui::Label(contentView());
    detailTextLabel->setNumberOfLines(0);
    detailTextLabel->setFontSize(14);
    detailTextLabel->setTextColor(QColor(109, 109, 114));
}

PlaceDetailCell::~PlaceDetailCell() = default;

void PlaceDetailCell::setTexts(const std::string& caption, const std::optional<std::string>& detail) {
    textLabel->setText(caption);
    // The hidden flag is what heightFor() and layoutLabels() test, so it is set before the labels
    // are laid out again; an empty but present detail still counts as a line.
    detailTextLabel->setHidden(!detail);
    detailTextLabel->setText(detail.value_or(""));
    layoutLabels();
}

double PlaceDetailCell::heightFor(double width) const {
    const double inner = std::max(0.0, width - 2 * kInset);
    // With a caption 19 high and no detail this gives 20 + 19 = 39, raised to 44; a detail 17 high
    // adds 4 + 17 and gives 60.
    double height = 2 * kVertical + textLabel->sizeThatFits(inner).height();
    if (!detailTextLabel->isHidden()) height += kGap + detailTextLabel->sizeThatFits(inner).height();
    return std::max(kMinimumHeight, std::ceil(height));
}

void PlaceDetailCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    layoutLabels();
}

void PlaceDetailCell::layoutLabels() {
    // Below a width of 32 the insets would leave a negative width, so it stops at 0.
    const double inner = std::max(0.0, contentView()->width() - 2 * kInset);
    const double captionHeight = textLabel->sizeThatFits(inner).height();
    textLabel->setFrame(QRectF(kInset, kVertical, inner, captionHeight));
    const double detailHeight =
        detailTextLabel->isHidden() ? 0 : detailTextLabel->sizeThatFits(inner).height();
    detailTextLabel->setFrame(QRectF(kInset, kVertical + captionHeight + kGap, inner, detailHeight));
}

}  // namespace peregra
