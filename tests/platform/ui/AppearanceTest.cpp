// The appearance callbacks, in the order the containers call them, as a user moves through
// the screens: a push, a pop through the back button, a tab switch.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using Log = std::vector<std::string>;

// Screens append their name and the callback they received to a shared log, which the tests
// compare with an exact sequence. The fixture's window hosts a navigation or tab controller, and
// pushes, pops and tab changes then drive the screens through it. Clearing the log between steps
// keeps each comparison to one transition. The log must outlive the screens, since they hold a
// reference to it.
class RecordingScreen : public ViewController {
public:
    RecordingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

protected:
    void viewDidLoad() override { log_.push_back(name_ + " didLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
    Log& log_;
};

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { View::setAnimationsEnabled(false); }
    void TearDown() override {
        window.setRootViewController(nullptr);
        test::drainEvents();
    }
    // Declared before the window so that it is destroyed after it; screens still held there can
    // write to the log until the end.
    Log log;
    Window window;
};

TEST_F(AppearanceTest, PushAndBackButtonPopCallBothScreensInOrder) {
    auto* a = new RecordingScreen("A", log);
    a->setTitle("First");
    auto* navigation = new NavigationController(a);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"A didLoad", "A willAppear", "A didAppear"}));

    log.clear();
    auto* b = new RecordingScreen("B", log);
    navigation->pushViewController(b, true);
    // Both "will" calls come before both "did" calls, with the leaving screen first in each pair.
    // Loading comes ahead of them all, since the arriving view has to exist first.
    EXPECT_EQ(log, (Log{"B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_FALSE(a->view()->isVisible());
    EXPECT_TRUE(b->view()->isVisible());
    EXPECT_EQ(b->navigationController(), navigation);

    log.clear();
    QAbstractButton* back = navigation->navigationBar().backButton();
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    // There is no "A didLoad" here: the view of A was kept while B covered it, so going back only
    // shows it again.
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(navigation->topViewController(), a);
    // With one screen left there is nothing to go back to, so the bar has no back button.
    EXPECT_EQ(navigation->navigationBar().backButton(), nullptr);
    EXPECT_TRUE(a->view()->isVisible());
}

TEST_F(AppearanceTest, AnAnimatedPushSlidesTheScreensButTellsThemTheSameWay) {
    auto* a = new RecordingScreen("A", log);
    auto* navigation = new NavigationController(a);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    log.clear();

    // Switched on after the first screen is up, so that the pushes and pops below are what slides.
    View::setAnimationsEnabled(true);
    auto* b = new RecordingScreen("B", log);
    navigation->pushViewController(b, true);
    EXPECT_EQ(log, (Log{"B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
    // The callbacks have already run in full while B is still to the right of its place; they
    // don't wait for the slide.
    EXPECT_GT(b->view()->x(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return b->view()->x() == 0; }));
    test::drainEvents();
    // Objects passed to deleteLater may outlast ordinary event processing, so their deletion is
    // forced here to show that B stays in place once the leftovers of the slide are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b->view()->frame().topLeft(), QPointF(0, 0));

    // A pop slides the picture of the leaving screen away; a pop while sliding is safe too.
    navigation->pushViewController(new RecordingScreen("C", log), true);
    navigation->popViewController(true);
    // This pop arrives while the slide of the one before is under way. The stack goes from A, B, C
    // to A, B and then to A.
    navigation->popViewController(true);
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_TRUE(test::waitUntil([&] { return a->view()->x() == 0; }));
    View::setAnimationsEnabled(false);
}

TEST_F(AppearanceTest, TabSwitchLoadsTheArrivingScreenAndCallsBoth) {
    auto* first = new RecordingScreen("A", log);
    auto* second = new RecordingScreen("B", log);
    auto* tabs = new TabBarController;
    tabs->setViewControllers({first, second});
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"A didLoad", "A willAppear", "A didAppear"}));
    EXPECT_FALSE(second->isViewLoaded());

    log.clear();
    tabs->setSelectedIndex(1);
    // Unlike a push, a tab switch tells the arriving screen first that it will appear, and then
    // the leaving one that it will disappear.
    EXPECT_EQ(log, (Log{"B didLoad", "B willAppear", "A willDisappear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(first->tabBarController(), tabs);
}

TEST_F(AppearanceTest, ScreensOutsideAShownWindowAreNotToldTheyAppear) {
    auto* a = new RecordingScreen("A", log);
    auto* navigation = new NavigationController(a);
    // Loading the container's own view does not load the screens in it, so the log lacks even
    // their "didLoad" entries.
    navigation->loadViewIfNeeded();
    navigation->pushViewController(new RecordingScreen("B", log), false);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace peregra::platform::ui
