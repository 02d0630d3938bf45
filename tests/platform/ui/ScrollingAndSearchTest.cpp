// What screens built on lists rely on beyond rows: scroll events from the wheel as from a drag,
// a list that does not scroll by hand, a footer replaced while a row comes into view, and the
// search controller in a navigation item.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using test::drainEvents;

// Drives a table view and a search controller as a user would and checks what their listeners are
// told. Rows feeds the table and logs its scroll callbacks as short strings, so that a test can
// compare their order and offsets; the scrolling fixture shows a table on it and sends wheel turns
// and drags. In the second half, a screen that owns a search controller logs its updates while it
// stands in a navigation stack. The helpers drain events after input, so that what it sets off has
// happened before the checks.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int count) : count_(count) {}
    int numberOfRowsInSection(TableView&, int) override { return count_; }
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
        return std::make_unique<TableViewCell>();
    }
    void willDisplayCell(TableView& table, TableViewCell&, IndexPath path) override {
        // Acts only as the last row is about to be shown, so the footer is replaced from inside
        // the table's own display callback.
        if (!replaceFooterOnLastRow || path.row != count_ - 1) return;
        auto footer = std::make_unique<View>();
        footer->setSize(table.width(), 44);
        // Counted before use, so the first footer is "footer1", and a second replacement would
        // show in both the name and the count.
        footer->setObjectName("footer" + QString::number(++footersMade));
        table.setTableFooterView(std::move(footer));
    }
    void scrollViewWillBeginDragging(TableView&) override { events.push_back("begin"); }
    void scrollViewDidScroll(TableView& table) override {
        events.push_back("scroll " + std::to_string(static_cast<int>(table.contentOffset().y())));
    }
    void scrollViewDidEndDragging(TableView&, bool decelerate) override {
        events.push_back(decelerate ? "end decelerating" : "end");
    }

    std::vector<std::string> events;
    bool replaceFooterOnLastRow = false;
    int footersMade = 0;

private:
    int count_;
};

class ScrollingTest : public ::testing::Test {
protected:
    void show(Rows& rows) {
        table = std::make_unique<TableView>();
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->setSize(390, 440);  // ten rows of 44
        table->show();
        drainEvents();
    }
    void turnWheel(int notches) {
        // One notch is 120 units of angle, and a negative angle scrolls down, so positive notches
        // move towards the end of the list.
        QWheelEvent wheel(QPointF(50, 50), table->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table.get(), &wheel);
        drainEvents();
    }
    // A negative dy pulls the content up: -200 goes from y 300 through 200 to 100.
    void dragBy(int dy) {
        // The gestures go to the inner viewport, found by its object name, not to the table
        // itself.
        QWidget* viewport = table->findChild<QWidget*>("tableViewport");
        ASSERT_NE(viewport, nullptr);
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 300));
        QTest::mouseMove(viewport, QPoint(50, 300 + dy / 2));
        QTest::mouseMove(viewport, QPoint(50, 300 + dy));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 300 + dy));
        drainEvents();
    }
    std::unique_ptr<TableView> table;
};

TEST_F(ScrollingTest, AWheelTurnReadsAsAShortDragAndStopsAtTheEnds) {
    Rows rows(30);
    show(rows);
    turnWheel(1);
    // One notch moves the list by 66, one and a half rows of 44, in a single scroll between a
    // begin and an end.
    EXPECT_EQ(rows.events, (std::vector<std::string>{"begin", "scroll 66", "end"}));
    EXPECT_EQ(table->contentSize(), QSizeF(390, 30 * 44));
    EXPECT_EQ(table->frame().height(), 440);

    rows.events.clear();
    turnWheel(100);
    // 30 rows are 1320 high and 440 of that is visible, so the offset stops at 880, far short of
    // what 100 notches of 66 would give.
    EXPECT_EQ(table->contentOffset().y(), 30 * 44 - 440);
    turnWheel(1);  // at the end: no scroll, but the drag still ends there
    EXPECT_EQ(rows.events.back(), "end");
    // Begin directly before end shows that no scroll was reported between them.
    EXPECT_EQ(rows.events[rows.events.size() - 2], "begin");
}

TEST_F(ScrollingTest, WithScrollingOffNeitherDragNorWheelMovesItButCodeDoes) {
    Rows rows(30);
    show(rows);
    table->setScrollEnabled(false);
    dragBy(-200);
    turnWheel(3);
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_TRUE(rows.events.empty());
    table->setContentOffset(QPointF(0, 10));
    // A move by code reports the scroll alone, without the begin and end of a drag.
    EXPECT_EQ(rows.events, (std::vector<std::string>{"scroll 10"}));
    table->setContentOffset(QPointF(0, -25));  // code may go past the ends
    EXPECT_EQ(table->contentOffset().y(), -25);
}

TEST_F(ScrollingTest, AFooterReplacedAsTheLastRowComesIntoViewTakesItsPlace) {
    // Twelve rows are 528 high and the table shows 440, so the last row starts out of view and no
    // footer is made until the wheel turns.
    Rows rows(12);
    rows.replaceFooterOnLastRow = true;
    show(rows);
    EXPECT_EQ(rows.footersMade, 0);
    turnWheel(10);
    // Exactly one: taking in the new footer must not announce the last row a second time, which
    // would make another.
    ASSERT_EQ(rows.footersMade, 1);
    QWidget* footer = table->tableFooterView();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->objectName(), "footer1");
    // 528 for the rows and 44 for the new footer.
    EXPECT_EQ(table->contentHeight(), 12 * 44 + 44);
    drainEvents();
    EXPECT_TRUE(footer->isVisible());
    // The last row, index 11, must keep its cell although the footer changed while it was coming
    // into view.
    EXPECT_NE(table->cellForRowAtIndexPath({0, 11}), nullptr);
}

// A screen holding a search controller, recording what it is told.
class Searching : public ViewController, public SearchResultsUpdating, public SearchBarDelegate {
public:
    Searching() {
        search.setSearchResultsUpdater(this);
        search.searchBar().setDelegate(this);
        search.searchBar().setPlaceholder("Search places");
        // The navigation item is given the address of a member, so the search controller lives
        // exactly as long as this screen.
        navigationItem().setSearchController(&search);
    }
    void updateSearchResults(SearchController& controller) override {
        told.push_back((controller.isActive() ? "active:" : "inactive:") +
                       controller.searchBar().text().value_or("<none>"));
    }
    void searchBarSearchButtonClicked(SearchBar& bar) override { told.push_back("search:" + *bar.text()); }

    SearchController search;
    std::vector<std::string> told;
};

class SearchControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        screen = new Searching;
        stack = new NavigationController(screen);
        window = std::make_unique<Window>();
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        drainEvents();
    }
    void TearDown() override {
        // Destroys the stack and the screen with the window, so both raw pointers are dead after
        // this.
        window.reset();
        drainEvents();
    }
    QLineEdit* edit() { return screen->search.searchBar().textField().lineEdit(); }

    Searching* screen;
    NavigationController* stack;
    std::unique_ptr<Window> window;
};

TEST_F(SearchControllerTest, TheBarSitsBelowTheNavigationBarAndReportsTheUsersTyping) {
    SearchBar& bar = screen->search.searchBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.frame().top(), NavigationBar::height);
    // The screen starts below both bars, so the search bar takes up room instead of covering the
    // content.
    EXPECT_EQ(screen->view()->mapTo(window.get(), QPoint(0, 0)).y(),
              static_cast<int>(NavigationBar::height + SearchBar::height));
    EXPECT_FALSE(bar.text().has_value());
    EXPECT_EQ(bar.placeholder(), "Search places");

    edit()->setFocus();
    drainEvents();
    QTest::keyClicks(edit(), "ab");
    QTest::keyClick(edit(), Qt::Key_Return);
    // Focus alone starts the search and reports it before any text exists. Each key then gives one
    // update, and Return reaches the delegate without another update.
    EXPECT_EQ(screen->told,
              (std::vector<std::string>{"active:<none>", "active:a", "active:ab", "search:ab"}));
    EXPECT_TRUE(bar.cancelButton().isVisible());

    QTest::mouseClick(bar.cancelButton().qButton(), Qt::LeftButton);
    drainEvents();
    // Cancelling leaves an empty text, not a missing one, so the entry ends at the colon.
    EXPECT_EQ(screen->told.back(), "inactive:");
    EXPECT_FALSE(screen->search.isActive());
    EXPECT_FALSE(bar.cancelButton().isVisible());
}

TEST_F(SearchControllerTest, TheVeilDimsTheContentWhileActiveUnlessTurnedOffAndATapOnItEndsTheSearch) {
    screen->search.setActive(true);
    drainEvents();
    // Asked for only after the search has started, since there is no veil while it is inactive.
    View* veil = screen->search.dimmingView();
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->isVisible());
    QTest::mouseClick(veil, Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(screen->search.isActive());
    EXPECT_EQ(screen->search.dimmingView(), nullptr);

    // Set while the search is inactive, so the next start makes no veil at all.
    screen->search.setObscuresBackgroundDuringPresentation(false);
    screen->search.setActive(true);
    EXPECT_EQ(screen->search.dimmingView(), nullptr);
}

TEST_F(SearchControllerTest, APushedScreenWithoutABarHidesTheOneBelow) {
    // The new screen's navigation item has no search controller, so the bar below has to make way.
    stack->pushViewController(new ViewController, false);
    drainEvents();
    EXPECT_FALSE(screen->search.searchBar().isVisible());
    stack->popViewController(false);
    drainEvents();
    // The screen below kept its search controller, so the same bar comes back after the pop.
    EXPECT_TRUE(screen->search.searchBar().isVisible());
}

}  // namespace
}  // namespace peregra::platform::ui
