/*
 * Wraps a horizontal QSlider whose whole-number positions mirror a float value. Movement of the Qt
 * slider arrives through valueChanged, is turned into value_ and may run the action. Values from
 * code and from keys go the other way, through setValue, which clamps them and lets showValue
 * place the thumb. The showing_ flag keeps the two directions apart, so a position set from the
 * value is not read back as user input.
 */
#include "platform/ui/Slider.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace peregra::platform::ui {

namespace {
// Positions of the Qt slider; the value is kept as a float beside it.
constexpr int steps = 10000;
}  // namespace

Slider::Slider(QWidget* parent) : Control(parent) { setUp(); }

Slider::Slider(const QRectF& frame, QWidget* parent) : Control(parent) {
    setUp();
    setFrame(frame);
}

Slider::~Slider() = default;

void Slider::setUp() {
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    // Without focus on the inner slider, key presses are left to handleKey on this control.
    slider_->setFocusPolicy(Qt::NoFocus);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (showing_) return;
        // With a range of 1 to 100, position 5000 gives 1 + 99 * 5000 / 10000 = 50.5.
        value_ = minimum_ + (maximum_ - minimum_) * static_cast<float>(position) / steps;
        // While the thumb is down a non-continuous slider stays quiet and leaves the report to
        // sliderReleased; a change with the thumb up has no release to follow it, so it is
        // reported here.
        if (continuous_ || !slider_->isSliderDown()) sendAction();
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (!continuous_) sendAction();
    });
    applyStyle();
    showValue();
}

void Slider::setValue(float value, bool /*animated*/) {
    // std::clamp needs a lower bound no greater than the upper one, which the inner max
    // guarantees.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    showValue();
}

void Slider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    // A minimum above the maximum drags it along: setting 5 on a range of 0 to 1 gives 5 to 5, and
    // the value becomes 5.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

float Slider::keyboardStep() const {
    const float span = maximum_ - minimum_;
    // A span of 99 gives 0.99, rounded to 1; a span of 10 would round to 0, hence the floor of 1.
    if (span >= 10) return std::max(1.0F, std::round(span / 100));
    return span / 100;
}

void Slider::userStep(int count) { userSetValue(value_ + static_cast<float>(count) * keyboardStep()); }

void Slider::userSetValue(float value) {
    if (!isEnabled()) return;
    const float before = value_;
    setValue(value);
    // Compared after clamping, so a step past either end changes nothing and runs nothing.
    if (value_ != before) sendAction();
}

bool Slider::handleKey(QKeyEvent& event) {
    // Arrow keys can carry the keypad flag, so it is ignored; with another modifier held, the key
    // is left unhandled.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (event.key()) {
        case Qt::Key_Right:
        case Qt::Key_Up:
            userStep(1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Down:
            userStep(-1);
            return true;
        case Qt::Key_PageUp:
            userStep(10);
            return true;
        case Qt::Key_PageDown:
            userStep(-10);
            return true;
        case Qt::Key_Home:
            userSetValue(minimum_);
            return true;
        case Qt::Key_End:
            userSetValue(maximum_);
            return true;
        default:
            return false;
    }
}

void Slider::showValue() {
    const float span = maximum_ - minimum_;
    const int position = span > 0 ? static_cast<int>(std::lround((value_ - minimum_) / span * steps)) : 0;
    // Otherwise valueChanged would overwrite value_ with its rounded position, turning 0.12344
    // into 0.1234 in a range of 0 to 1, and could run the action.
    showing_ = true;
    slider_->setValue(position);
    showing_ = false;
}

void Slider::applyStyle() {
    const QColor fill = isEnabled() ? tintColor() : QColor(190, 190, 195);
    slider_->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: #e3e3e8; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: white; border: 1px solid #d1d1d6;"
                       " width: 22px; height: 22px; margin: -9px 0; border-radius: 11px; }")
            .arg(fill.name()));
}

void Slider::changeEvent(QEvent* event) {
    Control::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) applyStyle();
}

void Slider::tintColorDidChange() { applyStyle(); }

void Slider::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    slider_->setGeometry(rect());
}

}  // namespace peregra::platform::ui
