#pragma once

#include <QPointer>
#include <vector>

#include "platform/ui/ViewController.h"

class QAbstractButton;

namespace peregra::platform::ui {

class TabBar;
class TabBarController;

// Asked and told about the user's tab selections (taps on the tab bar), never about selections
// made by code.
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

// Screens by index under a tab bar, one shown at a time. Each tab's button shows the screen's
// tabBarItem. It owns its tabs; a tab replaced is deleted once control is back in the loop.
class TabBarController : public ViewController {
    Q_OBJECT

public:
    TabBarController();
    ~TabBarController() override;

    const std::vector<QPointer<ViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(const std::vector<ViewController*>& controllers);

    int selectedIndex() const { return selectedIndex_; }
    // Selects by code: the delegate is not asked nor told. Out-of-range indices are ignored.
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;

    TabBarControllerDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(TabBarControllerDelegate* delegate) { delegate_ = delegate; }

    TabBar& tabBar();
    // The button of tab `index` (for tests: QTest::mouseClick on it selects as the user does).
    QAbstractButton* tabButton(int index);
    // What a tap on tab `index` does: nothing for a disabled item; else asks the delegate,
    // selects and tells the delegate.
    void userSelectTab(int index);

protected:
    TabBarController* asTabBarController() override { return this; }
    void loadView() override;
    std::vector<ViewController*> childrenForAppearance() const override;
    void placeChildrenForAppearance() override;
    void childDestroyed(ViewController& child) override;

private:
    void placeSelected();
    void rebuildBar();
    void showSelected(int previous, bool animated);
    void layoutContent();

    std::vector<QPointer<ViewController>> tabs_;
    int selectedIndex_ = 0;
    TabBarControllerDelegate* delegate_ = nullptr;
    TabBar* tabBar_ = nullptr;
    View* content_ = nullptr;
};

}  // namespace peregra::platform::ui
