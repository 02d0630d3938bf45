/*
 * Draws a two-state control and flips it when a left click starts and ends on it. The state in on_
 * changes at once, while knob_ travels between 0 and 1 behind it and gives paintEvent both the
 * track's colour and the knob's place. User flips pass through press, which also runs the action;
 * setOn just changes the state and moves the knob.
 */
#include "platform/ui/Switch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace peregra::platform::ui {

Switch::Switch(QWidget* parent) : Control(parent) {
    setCursor(Qt::PointingHandCursor);
    setSize(switchWidth, switchHeight);
}

Switch::Switch(const QRectF& frame, QWidget* parent) : Switch(parent) { setFrame(frame); }

Switch::~Switch() = default;

void Switch::setOn(bool on, bool animated) {
    on_ = on;
    moveKnob(animated);
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

void Switch::moveKnob(bool animated) {
    const double target = on_ ? 1.0 : 0.0;
    // A running animation would go on writing knob_ over the new target, so it is stopped before
    // either path.
    if (animation_ != nullptr) animation_->stop();
    if (!animated || !View::animationsEnabled()) {
        knob_ = target;
        update();
        return;
    }
    if (animation_ == nullptr) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(180);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            knob_ = value.toDouble();
            update();
        });
    }
    // Starting from the knob's present place lets a flip made halfway turn back without a jump.
    animation_->setStartValue(knob_);
    animation_->setEndValue(target);
    animation_->start();
}

// The correcting setSize brings another resizeEvent, but by then the size matches and the
// recursion ends.
void Switch::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    // The platform's switch keeps its own size.
    if (width() != switchWidth || height() != switchHeight) setSize(switchWidth, switchHeight);
}

void Switch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

void Switch::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on the release of whichever button, so letting go of the right button during a left
    // press cancels the tap.
    pressed_ = false;
    event->accept();
    if (!tapped || !isEnabled()) return;
    press();
}

void Switch::press() {
    // The state changes before the action runs, so a handler reading isOn sees the new value.
    setOn(!on_, true);
    sendAction();
}

void Switch::paintEvent(QPaintEvent* event) {
    Control::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, 0.5, switchWidth - 1.0, switchHeight - 1.0);
    const QColor onColor = onTint_.isValid() ? onTint_ : QColor(52, 199, 89);
    const QColor offColor(229, 229, 234);
    QColor fill;
    // Blends each channel by knob_: with the default colours, red goes from 229 to 52 and is about
    // 140 halfway.
    fill.setRgbF(offColor.redF() + (onColor.redF() - offColor.redF()) * static_cast<float>(knob_),
                 offColor.greenF() + (onColor.greenF() - offColor.greenF()) * static_cast<float>(knob_),
                 offColor.blueF() + (onColor.blueF() - offColor.blueF()) * static_cast<float>(knob_));
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double diameter = switchHeight - 4.0;
    // The diameter is 31 - 4 = 27, so x runs from 2 when off to 2 + (51 - 4 - 27) = 22 when on.
    const double x = 2 + (switchWidth - 4.0 - diameter) * knob_;
    // The shadow is drawn first and 0.8 lower, so the white knob covers all but its lower edge.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, 2.8, diameter, diameter));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, 2, diameter, diameter));
}

}  // namespace peregra::platform::ui
