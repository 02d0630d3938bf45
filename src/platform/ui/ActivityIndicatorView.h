/*
 * Declares the busy spinner: style and colour decide its look, while a flag, a spoke counter and a
 * timer hold its motion.
 */
#pragma once

#include "platform/ui/View.h"

class QTimer;

namespace peregra::platform::ui {

// The spinning wheel of a load in progress. Hidden while stopped when hidesWhenStopped (the
// default).
class ActivityIndicatorView : public View {
    Q_OBJECT

public:
    enum class Style { gray, white, whiteLarge };

    explicit ActivityIndicatorView(Style style = Style::gray, QWidget* parent = nullptr);
    ~ActivityIndicatorView() override;

    Style indicatorStyle() const { return style_; }
    void setStyle(Style style);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    QColor color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    // The most opaque spoke, 0 to 7. Stopping keeps it, so the wheel goes on from the same place.
    int phase_ = 0;
    // A child of this view, so Qt deletes it.
    QTimer* timer_ = nullptr;
};

}  // namespace peregra::platform::ui
