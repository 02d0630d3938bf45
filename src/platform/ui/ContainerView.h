#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace peregra::platform::ui {

// The root view of a container screen: tells its controller when its size changes, so that
// the bars and the children's views are laid out again.
class ContainerView : public View {
    Q_OBJECT

public:
    explicit ContainerView(std::function<void()> layout, QWidget* parent = nullptr)
        : View(parent), layout_(std::move(layout)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        View::resizeEvent(event);
        if (layout_) layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace peregra::platform::ui
