/*
 * Turns a failed load into the texts of a list row and lays that row out by hand. LoadFailure::of
 * chooses the headline and the detail, the view's constructor puts them into labels above a
 * button, and layoutFor measures and places the parts, once for the row's first size and again on
 * a resize.
 */
#include "places/LoadFailureView.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace peregra {

namespace ui = platform::ui;

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 6;
constexpr int kButtonHeight = 36;
constexpr int kButtonWidth = 140;

// Rounded up so the last line is not clipped: a text 38.2 points high takes 39. A hidden label
// takes no room.
int heightOf(const ui::Label& label, int width) {
    if (label.isHidden()) return 0;
    return static_cast<int>(std::ceil(label.sizeThatFits(width).height()));
}

}  // namespace

// The first case that fits wins: no answer, then a server text that is not empty, then the
// description. An empty server text counts as none, so with the description "Bad answer" the
// headline is "Bad answer".
LoadFailure LoadFailure::of(bool reachedServer, const std::string& description,
                            const std::optional<std::string>& serverText) {
    if (!reachedServer)
        return {QCoreApplication::translate("peregra::LoadFailure", "Cannot reach the route server")
                    .toStdString(),
                QCoreApplication::translate("peregra::platform::net", description.c_str()).toStdString()};
    if (serverText && !serverText->empty()) return {*serverText, ""};
    if (description.empty())
        return {QCoreApplication::translate("peregra::LoadFailure", "Cannot reach the route server")
                    .toStdString(),
                ""};
    return {description, ""};
}

LoadFailureView::LoadFailureView(const LoadFailure& failure, int width, std::function<void()> tryAgain)
    : failure_(failure) {
    setObjectName("loadFailure");
    headline_ = new ui::Label(this);
    headline_->setNumberOfLines(0);
    headline_->setFontSize(16);
    headline_->setBold(true);
    headline_->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    headline_->setText(failure.headline);
    detail_ = new ui::Label(this);
    detail_->setNumberOfLines(0);
    detail_->setFontSize(14);
    detail_->setTextColor(QColor(110, 110, 115));
    detail_->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    detail_->setText(failure.detail);
    detail_->setHidden(failure.detail.empty());
    tryAgain_ = new ui::Button(this);
    tryAgain_->setObjectName("tryAgain");
    tryAgain_->setTitle(tr("Try again").toStdString());
    tryAgain_->setBold(true);
    tryAgain_->setAction(std::move(tryAgain));
    // Comes last because the height depends on the fonts, the texts and whether the detail is
    // hidden.
    setSize(width, layoutFor(width));
}

LoadFailureView::~LoadFailureView() = default;

int LoadFailureView::layoutFor(int width) {
    // A row narrower than its two margins still gives the labels one point: a width of 30 would
    // otherwise leave -2.
    const int textWidth = std::max(1, width - 2 * kMargin);
    int y = kMargin;
    const int headline = heightOf(*headline_, textWidth);
    headline_->setFrame(QRectF(kMargin, y, textWidth, headline));
    y += headline;
    if (!detail_->isHidden()) {
        const int detail = heightOf(*detail_, textWidth);
        y += kGap;
        detail_->setFrame(QRectF(kMargin, y, textWidth, detail));
        y += detail;
    }
    y += kGap;
    tryAgain_->setFrame(QRectF((width - kButtonWidth) / 2.0, y, kButtonWidth, kButtonHeight));
    // A headline 20 points high without a detail gives 16 + 20 + 6 + 36 + 8 = 86; a detail 17
    // points high adds 6 + 17 and makes it 109.
    return y + kButtonHeight + kMargin / 2;
}

void LoadFailureView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The table sets the width; the height stays the one taken for it when the row was made.
    layoutFor(event->size().width());
}

}  // namespace peregra
