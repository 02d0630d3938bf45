#pragma once

#include <QPointF>
#include <QSizeF>
#include <functional>

#include "platform/ui/View.h"

class QWheelEvent;

namespace peregra::platform::ui {

// A view that shows part of a larger content and moves it underneath. The content lives in
// `contentView` (owned by the scroll view, as wide as it), whose size is the content size: a
// height constraint on it (LayoutConstraint) grows or shrinks what can be scrolled. The offset
// is the content point at the scroll view's top-left corner. Offsets set by code are taken as
// given; the user's scrolling (the mouse wheel) stays within the content.
class ScrollView : public View {
    Q_OBJECT

public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    View* contentView() const { return content_; }
    QSizeF contentSize() const;
    void setContentSize(const QSizeF& size);

    QPointF contentOffset() const { return offset_; }
    // Animated changes go through View::animate (at once when animations are off).
    void setContentOffset(const QPointF& offset, bool animated = false);
    // The user drags the content by `dy` points (positive moves it up).
    void userScroll(double dy);

    // Runs after every change of the offset.
    void setDidScrollAction(std::function<void(ScrollView&)> action) { didScroll_ = std::move(action); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeContent();

    View* content_ = nullptr;
    QPointF offset_;
    std::function<void(ScrollView&)> didScroll_;
};

}  // namespace peregra::platform::ui
