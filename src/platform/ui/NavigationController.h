#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

class QPixmap;

namespace peregra::platform::ui {

class NavigationBar;

// A stack of screens under a navigation bar. The bar shows the top screen's navigation item:
// its title, its left and right bar button items and, above the root, a back button titled
// with the screen below's backBarButtonItem (an empty title shows only the arrow; without a
// back item, the screen below's title).
class NavigationController : public ViewController {
    Q_OBJECT

public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    ViewController* topViewController() const;
    ViewController* rootViewController() const;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Returns the popped screen, or null at the root.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController& controller,
                                                                     bool animated);

    // The bar; its look (background and shadow images, translucency, tints) is set on it.
    NavigationBar& navigationBar();
    // A hidden bar gives its place to the screens.
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    NavigationController* asNavigationController() override { return this; }
    std::vector<ViewController*> stackedViewControllers() const override;
    void pushOntoStack(std::shared_ptr<ViewController> controller, bool animated) override;
    void popStackTo(ViewController& controller, bool animated) override;
    void loadView() override;
    std::vector<ViewController*> childrenForAppearance() const override;
    void placeChildrenForAppearance() override;

private:
    void placeTop();
    void transition(ViewController* leaving, ViewController* arriving, bool animated, bool pushing);
    void slide(const QPixmap& before, View& arrivingView, bool pushing);
    void layoutContent();
    void refreshBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    NavigationBar* bar_ = nullptr;  // owned by the view
    bool barHidden_ = false;
    View* content_ = nullptr;  // owned by the view
};

}  // namespace peregra::platform::ui
