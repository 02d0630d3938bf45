// The tab bar's delegate hears about the user's taps on the tab bar and nothing else.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Tells a tab chosen by code from one chosen by a tap, through a delegate that logs its calls as
// text. A "should" line holds the index of the screen asked about, a "did" line that index and the
// selected index at that moment, so the log also shows whether the selection had changed by then.
// The fixture shows three plain screens in a window and taps by clicking a tab's button, which
// takes the user's path instead of setSelectedIndex.
class NotingDelegate : public TabBarControllerDelegate {
public:
    bool shouldSelectViewController(TabBarController& tabs, ViewController& screen) override {
        calls.push_back("should " + std::to_string(indexOf(tabs, screen)));
        return allow;
    }
    void didSelectViewController(TabBarController& tabs, ViewController& screen) override {
        calls.push_back("did " + std::to_string(indexOf(tabs, screen)) + " selected " +
                        std::to_string(tabs.selectedIndex()));
    }
    // Compares addresses, so it finds this very screen and not one like it. A screen outside the
    // tabs gives -1 and would show up in the log as "should -1".
    static int indexOf(TabBarController& tabs, ViewController& screen) {
        for (std::size_t i = 0; i < tabs.viewControllers().size(); ++i) {
            if (tabs.viewControllers()[i].get() == &screen) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<std::string> calls;
    // Read at each question, so a test can start refusing after the fixture is set up.
    bool allow = true;
};

class TabBarDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        tabs->setViewControllers({new ViewController, new ViewController, new ViewController});
        tabs->setDelegate(&delegate);
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // Runs while the delegate, whose address the tab bar was given, still exists.
        window.setRootViewController(nullptr);
        test::drainEvents();
    }
    void tap(int index) { QTest::mouseClick(tabs->tabButton(index), Qt::LeftButton); }

    NotingDelegate delegate;
    TabBarController* tabs = new TabBarController;
    Window window;
};

TEST_F(TabBarDelegateTest, CodeSelectsWithoutAskingOrTelling) {
    tabs->setSelectedIndex(2);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_TRUE(tabs->viewControllers()[1]->view()->isVisible());
}

TEST_F(TabBarDelegateTest, AUserTapAsksThenSelectsThenTells) {
    tap(2);
    // The last 2 is read inside the call, so it shows that the selection changes before the
    // delegate is told.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"should 2", "did 2 selected 2"}));
    EXPECT_TRUE(tabs->viewControllers()[2]->view()->isVisible());
    EXPECT_FALSE(tabs->viewControllers()[0]->view()->isVisible());
}

TEST_F(TabBarDelegateTest, ARefusedTapKeepsTheTabAndTellsNothing) {
    delegate.allow = false;
    tap(1);
    // Comparing the whole list also rules out a "did" line.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"should 1"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(TabBarDelegateTest, ADisabledItemCannotBeTapped) {
    tabs->viewControllers()[1]->tabBarItem().setEnabled(false);
    tap(1);
    // A disabled tab does not even raise the question.
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // The same tap works once the item is enabled again, so the flag stopped it above and not a
    // click that missed.
    tabs->viewControllers()[1]->tabBarItem().setEnabled(true);
    tap(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

}  // namespace
}  // namespace peregra::platform::ui
