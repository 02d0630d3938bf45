#include "routing/LegRowCell.h"

#include "model/RouteFigures.h"
#include "platform/ui/Label.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
// Under the middle of the stop cards' pictures.
constexpr double lineX = 58;
}  // namespace

LegRowCell::LegRowCell() {
    setSelectionStyle(SelectionStyle::None);
    // To the row's right edge less the same margin, growing and shrinking with the row.
    auto* label = new ui::Label(QRectF(lineX + 16, 0, contentView()->width() - lineX - 32, height), contentView());
    label->setFontSize(14);
    label->setTextColor(QColor(90, 90, 96));
    label->setAutoresizingMask(ui::flexibleWidth);
    label_ = label;
    auto* line = new ui::View(QRectF(lineX - 1.5, 0, 3, height), contentView());
    line->setBackgroundColor(QColor::fromRgbF(0, 0, 1, 0.6F));
    line->setAutoresizingMask(ui::flexibleHeight);
    setSize(width(), static_cast<int>(height));
}

LegRowCell::~LegRowCell() = default;

void LegRowCell::configure(const RouteLeg& leg) {
    if (auto* label = label_.data()) label->setText(RouteFigures::legText(leg));
}

std::string LegRowCell::text() const { return label_ ? label_->text() : std::string(); }

}  // namespace peregra
