#pragma once

#include "platform/ui/Control.h"

class QVariantAnimation;

namespace peregra::platform::ui {

// An on/off switch of the platform's fixed size (51 × 31 points, whatever frame it is given).
// A tap (or Space or Return) flips it and runs the action; setOn by code runs nothing.
class Switch : public Control {
    Q_OBJECT

public:
    static constexpr int switchWidth = 51;
    static constexpr int switchHeight = 31;

    explicit Switch(QWidget* parent = nullptr);
    explicit Switch(const QRectF& frame, QWidget* parent = nullptr);
    ~Switch() override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    // An invalid colour: the platform's green.
    void setOnTintColor(const QColor& color);

protected:
    void press() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveKnob(bool animated);

    bool on_ = false;
    bool pressed_ = false;
    double knob_ = 0;  // 0 off … 1 on
    QColor onTint_;
    QVariantAnimation* animation_ = nullptr;
};

}  // namespace peregra::platform::ui
