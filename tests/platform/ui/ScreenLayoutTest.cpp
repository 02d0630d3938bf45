// A screen's subviews that follow its view's size still fill it once a container has placed the
// view, whether it is the root of a navigation stack or of a tab.
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

class FilledScreen : public ViewController {
public:
    Label* filler = nullptr;

protected:
    void viewDidLoad() override {
        filler = new Label(view());  // owned by the view
        filler->setText("filler");
        filler->setFrame(view()->bounds());
        filler->setAutoresizingMask(flexibleWidth | flexibleHeight);
    }
};

TEST(ScreenLayoutTest, AFillingSubviewFillsItsScreenInsideTheContainers) {
    View::setAnimationsEnabled(false);
    auto* inStack = new FilledScreen;
    auto* inTab = new FilledScreen;
    auto* tabs = new TabBarController;
    tabs->setViewControllers({new NavigationController(inStack), inTab});
    Window window;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    test::drainEvents();

    ASSERT_NE(inStack->filler, nullptr);
    EXPECT_EQ(inStack->filler->frame(), inStack->view()->bounds());

    tabs->setSelectedIndex(1);
    test::drainEvents();
    ASSERT_NE(inTab->filler, nullptr);
    EXPECT_EQ(inTab->filler->frame(), inTab->view()->bounds());
    window.setRootViewController(nullptr);
    test::drainEvents();
}

}  // namespace
}  // namespace peregra::platform::ui
