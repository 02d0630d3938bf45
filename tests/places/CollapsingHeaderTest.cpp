// The collapsing header rule on a real table below a real header in a form-like layout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "PlaceTestEnvironment.h"
#include "places/CollapsingHeader.h"
#include "places/CollapsingView.h"
#include "places/CollapsingViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;

// A 300-point screen: a header of 88 above a table of `rows` rows of 44 points, the rule
// applied on every scroll event.
class Screen : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The delegate is set only after `height` exists, because the scroll callback dereferences it.
    explicit Screen(int rows) : rows_(rows) {
        auto* layout = new QVBoxLayout(&root);  // owned by the root
        // With no margins or spacing the header and the table share the 300 points exactly, which
        // the height checks count on: 88 + 212 at the start, 78 + 222 after a scroll of 10.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header = new QWidget(&root);  // owned by the root
        table = new ui::TableView(&root);
        layout->addWidget(header);
        layout->addWidget(table);
        height = new ui::LayoutConstraint(*header, ui::LayoutConstraint::Attribute::height, 88);
        table->setDataSource(this);
        table->setDelegate(this);
        root.resize(390, 300);
        root.show();
        // Lets the first layout happen, so that tests start from settled sizes.
        test::drainEvents();
    }
    // The table is a child of `root`, which as the first member is destroyed last, after `rule`.
    // Clearing both pointers first keeps the table from calling back into a half-destroyed Screen.
    ~Screen() override {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }

    int numberOfRowsInSection(ui::TableView&, int) override { return rows_; }
    // Blank cells will do, as only the number of rows and their height matter. No height is
    // overridden, so rows take the table's default.
    std::unique_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
        return std::make_unique<ui::TableViewCell>();
    }
    void scrollViewDidScroll(ui::TableView& list) override { rule.scrollViewDidScroll(list, *height); }

    // Sets the offset by code, which reaches the rule through scrollViewDidScroll. The rule may
    // put the offset back, so `offset()` can differ from `y` right afterwards.
    void scrollTo(double y) { table->setContentOffset(QPointF(0, y)); }
    double offset() const { return table->contentOffset().y(); }

    QWidget root;
    QWidget* header = nullptr;
    ui::TableView* table = nullptr;
    ui::LayoutConstraint* height = nullptr;
    // Shortest and tallest header height; the tallest equals the constraint's starting constant.
    CollapsingHeader rule{44, 88};

private:
    int rows_;
};

using CollapsingHeaderTest = test::PlacesTest;

// Each absorbed scroll puts the offset back to 0, so the next target is again the full distance:
// 88 - 10 = 78, then 78 - 60 = 18, held at 44. Events are not drained in between, so the new
// heights must be in place when scrollTo returns.
TEST_F(CollapsingHeaderTest, TheHeaderAbsorbsScrollingDownAndTheListStays) {
    Screen screen(40);
    screen.scrollTo(10);
    EXPECT_EQ(screen.height->constant(), 78);
    EXPECT_EQ(screen.offset(), 0);
    EXPECT_EQ(screen.header->height(), 78);
    EXPECT_EQ(screen.table->height(), 300 - 78);  // the list takes what the header gave up

    screen.scrollTo(60);  // 60 more: stops at the minimum
    EXPECT_EQ(screen.height->constant(), 44);
    EXPECT_EQ(screen.offset(), 0);

    screen.scrollTo(100);  // collapsed: now the list moves
    EXPECT_EQ(screen.height->constant(), 44);
    EXPECT_EQ(screen.offset(), 100);
    EXPECT_EQ(screen.rule.previousScrollOffset, 100);
}

// 88 - 60 would be 28, so the header stops at 44 after taking 44 points. The other 16 are dropped,
// not passed on to the list.
TEST_F(CollapsingHeaderTest, SixtyPointsDownFromTheTallestHeaderStopAtTheShortest) {
    Screen screen(40);
    screen.scrollTo(60);
    EXPECT_EQ(screen.height->constant(), 44);
    EXPECT_EQ(screen.offset(), 0);
    EXPECT_EQ(screen.rule.previousScrollOffset, 0);
}

TEST_F(CollapsingHeaderTest, GrowsBackOnlyWhenPulledAtOrAboveTheTop) {
    Screen screen(40);
    // Takes exactly 88 - 44 = 44 points, so the following scroll to 300 moves the list alone.
    screen.scrollTo(44);
    screen.scrollTo(300);
    ASSERT_EQ(screen.height->constant(), 44);
    ASSERT_EQ(screen.offset(), 300);

    screen.scrollTo(200);  // up in the middle of the list: the list moves, the header not
    EXPECT_EQ(screen.height->constant(), 44);
    EXPECT_EQ(screen.offset(), 200);
}

TEST_F(CollapsingHeaderTest, PullingPastTheTopGrowsItUpToTheMaximum) {
    Screen screen(40);
    screen.scrollTo(44);
    ASSERT_EQ(screen.height->constant(), 44);
    ASSERT_EQ(screen.offset(), 0);

    // A negative offset is a pull past the top: 44 + 30 = 74. The next pull would give 74 + 40 =
    // 114 and is held at 88.
    screen.scrollTo(-30);
    EXPECT_EQ(screen.height->constant(), 74);
    EXPECT_EQ(screen.offset(), 0);
    screen.scrollTo(-40);
    EXPECT_EQ(screen.height->constant(), 88);
    EXPECT_EQ(screen.offset(), 0);
}

TEST_F(CollapsingHeaderTest, ContentThatFitsBesideACollapsedHeaderNeverMovesIt) {
    // 300 - 88 = 212 points for the list; 5 rows (220) fit once the header is at 44.
    Screen screen(5);
    // 8 is as far as this list can scroll: 220 points of rows in 212 points of space.
    screen.scrollTo(8);
    EXPECT_EQ(screen.height->constant(), 88);
    EXPECT_EQ(screen.offset(), 8);
    EXPECT_EQ(screen.rule.previousScrollOffset, 0);  // not updated either
}

// The fraction is (height - 100) / (200 - 100), so 170 gives 0.7. A height below the minimum, such
// as 90, gives 0 and not a negative value.
TEST(CollapsingHeaderFractionTest, RunsFromZeroClosedToOneOpen) {
    const CollapsingHeader rule{100, 200};
    EXPECT_EQ(rule.expandedFraction(200), 1);
    EXPECT_DOUBLE_EQ(rule.expandedFraction(170), 0.7);
    EXPECT_EQ(rule.expandedFraction(100), 0);
    EXPECT_EQ(rule.expandedFraction(90), 0);
}

}  // namespace
}  // namespace peregra

namespace peregra {
namespace {

TEST_F(CollapsingHeaderTest, TheStandAloneScreenCollapsesOnlyWhenItsOffsetIsSetByCode) {
    auto* screen = new CollapsingViewController;
    platform::ui::Window window;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    test::drainEvents();
    CollapsingView& view = *screen->collapsingView;
    EXPECT_EQ(view.imageTitle->text(), "Hello");
    EXPECT_EQ(view.imageView->image().name(), "Background");
    EXPECT_EQ(view.headerHeightConstraint->constant(), 88);
    ui::TableView& list = *view.tableView;
    ASSERT_EQ(list.numberOfRowsInSection(0), 40);
    EXPECT_EQ(list.cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Cell 0");
    // Asked of the screen as data source, so the last row need not be scrolled into view.
    EXPECT_EQ(screen->cellForRowAtIndexPath(list, {0, 39})->textLabel()->text(), "Cell 39");

    list.userScroll(200);  // a drag does nothing
    EXPECT_EQ(list.contentOffset().y(), 0);
    // The drag left the offset at 0, so this is a scroll of 10 and the header goes from 88 to 78,
    // as in the tests with `Screen`.
    list.setContentOffset(QPointF(0, 10));
    EXPECT_EQ(view.headerHeightConstraint->constant(), 78);
    EXPECT_EQ(list.contentOffset().y(), 0);
    EXPECT_EQ(view.header->height(), 78);
}

}  // namespace
}  // namespace peregra
