/*
 * Builds a panel of wheel, two-line label and cancel button, and leaves it hidden. showStep and
 * finish then switch it on and off together with the wheel; showStep may be called again for each
 * new step without a finish in between.
 */
#include "routing/RouteProgressView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
constexpr double inset = 16;
constexpr double wheelSide = 20;
constexpr double cancelWidth = 76;
}  // namespace

// The width of 320 is only a starting size: on resizing, the label takes up the change and the
// button keeps to the right edge.
RouteProgressView::RouteProgressView(ui::ActivityIndicatorView* indicator, QWidget* parent)
    : View(QRectF(0, 0, 320, panelHeight), parent), indicator_(indicator) {
    setBackgroundColor(Qt::white);
    setCornerRadius(14);
    setBorderWidth(1);
    setBorderColor(QColor(0, 0, 0, 40));
    const double width = bounds().width();

    indicator_->setCenter(QPointF(inset + wheelSide / 2, panelHeight / 2));
    indicator_->setAutoresizingMask(ui::flexibleTopMargin | ui::flexibleBottomMargin);
    addSubview(indicator_);

    // With the starting width the label runs from 48 to 236 and the button from 240 to 316.
    const double labelX = inset + wheelSide + 12;
    stepLabel_ = new ui::Label(QRectF(labelX, 0, width - labelX - cancelWidth - 8, panelHeight));
    stepLabel_->setFontSize(15);
    stepLabel_->setNumberOfLines(2);
    stepLabel_->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    addSubview(stepLabel_);

    cancelButton_ = new ui::Button(QRectF(width - cancelWidth - 4, 0, cancelWidth, panelHeight));
    cancelButton_->setTitle(tr("Cancel").toStdString());
    cancelButton_->setBold(true);
    cancelButton_->setAutoresizingMask(ui::flexibleLeftMargin | ui::flexibleHeight);
    addSubview(cancelButton_);

    // Keeps the panel out of sight until the first showStep.
    hide();
}

RouteProgressView::~RouteProgressView() = default;

void RouteProgressView::showStep(const std::string& line) {
    stepLabel_->setText(line);
    indicator_->startAnimating();
    show();
    // Brings the panel above sibling widgets that were added or raised after it.
    raise();
}

void RouteProgressView::finish() {
    indicator_->stopAnimating();
    hide();
}

void RouteProgressView::setCancelAction(std::function<void()> action) {
    cancelButton_->setAction(std::move(action));
}

}  // namespace peregra
