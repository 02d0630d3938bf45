#pragma once

#include <functional>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace peregra::platform::ui {

// The root view of a container screen: tells its controller when its size changes, so that
// the bars and the children's views are laid out again.
class ContainerView : public View {
    Q_OBJECT

public:
    explicit ContainerView(std::function<void()> layout, QWidget* parent = nullptr)
        : View(parent), layout_(std::move(layout)) {}

    // A container's root view as every container starts it: white, the window's default size,
    // with `content` (named `contentName`) inside it for the children's views.
    static ContainerView* makeRoot(std::function<void()> layout, View*& content, const char* contentName) {
        auto* root = new ContainerView(std::move(layout));
        root->setBackgroundColor(Qt::white);
        root->setSize(Window::defaultWidth, Window::defaultHeight);
        content = new View(root);
        content->setObjectName(QString::fromLatin1(contentName));
        return root;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        View::resizeEvent(event);
        if (layout_) layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace peregra::platform::ui
