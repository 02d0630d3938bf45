// What the navigation bar shows for a stack: the back button's title from the screen below,
// bar button items that follow their changes, and the bar's look deciding where the screen's
// view starts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Shows a navigation stack in a real window and reads the bar's buttons, title and geometry back
// after each change. The fixture titles the root screen "Places" and turns animations off, so
// pushes, pops and changes of look can be checked right away. Tests change the root's navigation
// item or the bar itself; where an item changes after its button exists, they drain events before
// asking the bar for that button again.
class NavigationBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        root->setTitle("Places");
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // Emptying the window first lets whatever the removal posts run while the window member
        // still exists.
        window.setRootViewController(nullptr);
        test::drainEvents();
    }
    NavigationBar& bar() { return navigation->navigationBar(); }

    ViewController* root = new ViewController;
    // Takes root in its constructor, so root must stay declared above it: members are initialised
    // in declaration order.
    NavigationController* navigation = new NavigationController(root);
    Window window;
};

TEST_F(NavigationBarTest, TheBackButtonTakesItsTitleAndTintFromTheScreenBelow) {
    const struct {
        const char* name;
        std::shared_ptr<BarButtonItem> backItem;
        std::string shown;
    } cases[] = {
        {"no back item: the title below", nullptr, "Places"},
        {"an empty back item: the arrow only", BarButtonItem::makeTitle("", BarButtonItem::Style::plain), ""},
        {"a titled back item", BarButtonItem::makeTitle("List", BarButtonItem::Style::plain), "List"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The back item is set on the screen below, not on the pushed one.
        root->navigationItem().setBackBarButtonItem(c.backItem);
        auto* pushed = new ViewController;
        pushed->setTitle("Hermitage");
        navigation->pushViewController(pushed, false);
        EXPECT_EQ(bar().shownTitle(), "Hermitage");
        BarButton* back = bar().backButton();
        ASSERT_NE(back, nullptr);
        // Null and empty differ: no item falls back to "Places", while an item titled "" shows no
        // text at all.
        EXPECT_EQ(back->text().toStdString(), c.shown);
        // Back to the root alone, so that the next case pushes onto the same stack.
        navigation->popViewController(false);
        test::drainEvents();
    }
    // A white back item tints the arrow white.
    auto white = BarButtonItem::makeTitle("", BarButtonItem::Style::plain);
    white->setTintColor(Qt::white);
    root->navigationItem().setBackBarButtonItem(white);
    navigation->pushViewController(new ViewController, false);
    ASSERT_NE(bar().backButton(), nullptr);
    EXPECT_EQ(bar().backButton()->effectiveTint(), QColor(Qt::white));
}

TEST_F(NavigationBarTest, BarButtonsRunTheirActionsAndFollowTheirItems) {
    int added = 0;
    auto add = BarButtonItem::makeSystem(BarButtonItem::SystemItem::add, [&](BarButtonItem&) { ++added; });
    root->navigationItem().setRightBarButtonItems({root->editButtonItem(), add});
    BarButton* addButton = bar().buttonFor(*add);
    ASSERT_NE(addButton, nullptr);
    QTest::mouseClick(addButton, Qt::LeftButton);
    EXPECT_EQ(added, 1);
    // The first right item is the rightmost.
    BarButton* editButton = bar().buttonFor(*root->editButtonItem());
    ASSERT_NE(editButton, nullptr);
    EXPECT_GT(editButton->x(), addButton->x());

    // The edit button toggles editing and its own title.
    QTest::mouseClick(editButton, Qt::LeftButton);
    EXPECT_TRUE(root->isEditing());
    EXPECT_EQ(root->editButtonItem()->title(), "Done");
    test::drainEvents();
    // Asked for again after the drain, so the test holds whether the bar keeps its button or makes
    // a new one for the changed title.
    QTest::mouseClick(bar().buttonFor(*root->editButtonItem()), Qt::LeftButton);
    EXPECT_FALSE(root->isEditing());
    EXPECT_EQ(root->editButtonItem()->title(), "Edit");

    // A disabled item's button does nothing.
    add->setEnabled(false);
    test::drainEvents();
    QTest::mouseClick(bar().buttonFor(*add), Qt::LeftButton);
    // Still the 1 from the first click.
    EXPECT_EQ(added, 1);
}

TEST_F(NavigationBarTest, ATransparentTranslucentBarLetsTheScreenReachUnderIt) {
    const double top = root->view()->mapTo(&window, QPoint(0, 0)).y();
    EXPECT_EQ(top, NavigationBar::height);

    // An empty Image is a value that is set; std::nullopt below is what brings the default back.
    bar().setBackgroundImage(Image());
    bar().setShadowImage(Image());
    bar().setTranslucent(true);
    EXPECT_TRUE(bar().isTransparent());
    // No events are drained in between, so the screen's view has to move at once.
    EXPECT_EQ(root->view()->mapTo(&window, QPoint(0, 0)).y(), 0);

    // The defaults back: below the bar again.
    bar().setBackgroundImage(std::nullopt);
    // The bar is still translucent here: restoring the two images is enough to push the screen
    // down again.
    bar().setShadowImage(std::nullopt);
    EXPECT_EQ(root->view()->mapTo(&window, QPoint(0, 0)).y(), NavigationBar::height);
}

}  // namespace
}  // namespace peregra::platform::ui
