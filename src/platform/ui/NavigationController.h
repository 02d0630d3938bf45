#pragma once

#include <QPointer>
#include <vector>

#include "platform/ui/ViewController.h"

class QPixmap;

namespace peregra::platform::ui {

class NavigationBar;

// A stack of screens under a navigation bar. The bar shows the top screen's navigation item:
// its title, its left and right bar button items and, above the root, a back button titled
// with the screen below's backBarButtonItem (an empty title shows only the arrow; without a
// back item, the screen below's title). It owns the screens of its stack; a screen popped or
// replaced is deleted once control is back in the event loop.
class NavigationController : public ViewController {
    Q_OBJECT

public:
    NavigationController();
    explicit NavigationController(ViewController* root);
    ~NavigationController() override;

    const std::vector<QPointer<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<ViewController*>& controllers, bool animated);
    ViewController* topViewController() const;
    ViewController* rootViewController() const;

    void pushViewController(ViewController* controller, bool animated);
    // Return the popped screens (null at the root), alive until control is back in the loop.
    ViewController* popViewController(bool animated);
    std::vector<ViewController*> popToRootViewController(bool animated);
    std::vector<ViewController*> popToViewController(ViewController& controller, bool animated);

    // The bar; its look (background and shadow images, translucency, tints) is set on it.
    NavigationBar& navigationBar();
    // A hidden bar gives its place to the screens.
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    NavigationController* asNavigationController() override { return this; }
    std::vector<ViewController*> stackedViewControllers() const override;
    void pushOntoStack(ViewController* controller, bool animated) override;
    void popStackTo(ViewController& controller, bool animated) override;
    void childDestroyed(ViewController& child) override;
    void loadView() override;
    std::vector<ViewController*> childrenForAppearance() const override;
    void placeChildrenForAppearance() override;

private:
    void placeTop();
    void transition(ViewController* leaving, ViewController* arriving, bool animated, bool pushing);
    void slide(const QPixmap& before, View& arrivingView, bool pushing);
    void layoutContent();
    void refreshBar();

    std::vector<QPointer<ViewController>> stack_;
    NavigationBar* bar_ = nullptr;
    bool barHidden_ = false;
    View* content_ = nullptr;
};

}  // namespace peregra::platform::ui
