/*
 * Draws a spinning wheel of eight spokes. While it runs, a timer moves phase_ on by one spoke
 * every 90 ms, about 0.7 seconds a turn, and asks for a repaint; paintEvent derives each spoke's
 * opacity from its distance to that phase. Starting and stopping switch the timer and the
 * visibility together.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <QPainter>
#include <QTimer>
#include <cmath>
#include <numbers>

namespace peregra::platform::ui {

namespace {
constexpr int spokes = 8;
QColor styleColor(ActivityIndicatorView::Style style) {
    return style == ActivityIndicatorView::Style::gray ? QColor(142, 142, 147) : QColor(Qt::white);
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget* parent)
    : View(parent), style_(style), color_(styleColor(style)) {
    timer_ = new QTimer(this);
    timer_->setInterval(90);
    connect(timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % spokes;
        update();
    });
    const int side = style == Style::whiteLarge ? 37 : 20;
    setSize(side, side);
    // Starts out hidden, and startAnimating shows it.
    hide();
}

ActivityIndicatorView::~ActivityIndicatorView() = default;

// The style brings its own colour and replaces one set before, so a custom colour has to be set
// after the style.
void ActivityIndicatorView::setStyle(Style style) {
    style_ = style;
    color_ = styleColor(style);
    update();
}

void ActivityIndicatorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While the wheel turns, only the wish is stored; stopAnimating acts on it.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    timer_->start();
    show();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    timer_->stop();
    if (hidesWhenStopped_) hide();
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = style_ == Style::whiteLarge ? 37 : 20;
    const QPointF c = rect().center() + QPointF(0.5, 0.5);
    const double outer = side / 2;
    const double inner = outer * 0.45;
    const double thickness = side / 10;
    for (int i = 0; i < spokes; ++i) {
        // The quarter turn taken off puts spoke 0 at the top; the others follow clockwise, as y
        // grows downwards.
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        QColor color = color_;
        // The spoke at the phase is darkest; the others fade behind it.
        const int age = (phase_ - i + spokes) % spokes;
        // At phase 2, spoke 2 has age 0 and is opaque, spoke 1 has 0.9, and spoke 3, the oldest
        // with age 7, has 0.3. A stopped wheel is evenly half transparent.
        color.setAlphaF(static_cast<float>(animating_ ? 1.0 - age * 0.1 : 0.5));
        painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         c + QPointF(std::cos(angle) * outer * 0.95, std::sin(angle) * outer * 0.95));
    }
}

}  // namespace peregra::platform::ui
