#pragma once

#include "platform/ui/Control.h"

class QSlider;

namespace peregra::platform::ui {

// A value between a minimum and a maximum chosen by dragging a thumb. A continuous slider
// runs its action at every change while the thumb moves; a non-continuous one when it is let
// go. Values set by code run nothing. With the focus, the arrow keys move the value by one
// keyboard step (Right and Up increase it), Page Up and Page Down by ten, Home and End to the
// ends; each key press is a finished change and runs the action.
class Slider : public Control {
    Q_OBJECT

public:
    explicit Slider(QWidget* parent = nullptr);
    explicit Slider(const QRectF& frame, QWidget* parent = nullptr);
    ~Slider() override;

    float value() const { return value_; }
    // Clamped to the range.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // A hundredth of the range, in whole units when the range spans ten units or more (a
    // priority from 1 to 100 moves by 1).
    float keyboardStep() const;
    // The user moves the value by `steps` keyboard steps, or to `value`: clamped, and the action
    // runs when the value changed.
    void userStep(int count);
    void userSetValue(float value);

    // The Qt slider underneath (drag or key presses on it act as the user does).
    QSlider* qSlider() const { return slider_; }

protected:
    bool handleKey(QKeyEvent& event) override;
    bool takesPress() const override { return false; }
    void resizeEvent(QResizeEvent* event) override;
    void tintColorDidChange() override;
    void changeEvent(QEvent* event) override;

private:
    void setUp();
    void showValue();
    void applyStyle();

    QSlider* slider_ = nullptr;
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    bool showing_ = false;
};

}  // namespace peregra::platform::ui
