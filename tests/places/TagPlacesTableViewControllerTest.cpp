// A tag's place list, opened from the search tab's tags segment as the user does.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>

#include "BrowsingTestEnvironment.h"
#include "places/PlaceCardViewCell.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "support/DiagnosticLines.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;
using test::StubAnswer;

// Each test registers its answers on `server` before open(), and openTag() then pushes the tag's
// screen onto searchStack. The totals given to awaitRequests() include the search tab's own first
// page, /api/places/20/1, so the first tag opened makes 2 and a second one makes 3.
class TagPlacesTest : public test::BrowsingTest {
protected:
    // Opens the tag in row `row` of the tags segment: Trending, Sights, Museum, Food, Drinks,
    // Coffee, Arts.
    TagPlacesTableViewController* openTag(int row) {
        // The row numbers hold for the tags segment only, so it has to be selected before the tap.
        selectSegment(SearchViewController::tagsSegment);
        table().userTapRow({0, row});
        drainEvents();
        // The newest screen is at the back of the stack. The cast gives null if the tap pushed
        // nothing or a screen of another type.
        auto screen =
            dynamic_cast<TagPlacesTableViewController*>(searchStack->viewControllers().back().get());
        // An ASSERT cannot be used in a function that returns a value, so a null screen is still
        // returned and each caller asserts on it before using it.
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // Gives null both when the table has no footer and when the footer is some other view. The
    // failure test relies on the second case.
    static ui::ActivityIndicatorView* indicator(TagPlacesTableViewController& screen) {
        return qobject_cast<ui::ActivityIndicatorView*>(screen.tableView().tableFooterView());
    }
};

TEST_F(TagPlacesTest, FoodAsksForItsPlacesAndListsThemInServerOrder) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    server.answerTarget(
        "/api/places/tag/food",
        StubAnswer::json(R"([{"id":"f1","title":"Pelmennaya","coordinates":"55.76 37.62","rating":9},)"
                         R"({"title":"Stolovaya","coordinates":"55.77 37.63"}])"));
    // Holding the answer keeps the request pending until release(), which gives the test time to
    // see the indicator turning. It must be set before the tag is opened.
    server.hold("/api/places/tag/food");
    open();
    auto screen = openTag(3);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->category, "Food");
    EXPECT_EQ(screen->title(), "Food");
    EXPECT_EQ(screen->route, tabs->routePlaces);
    ASSERT_NE(indicator(*screen), nullptr);
    EXPECT_TRUE(indicator(*screen)->isAnimating());
    awaitRequests(2);
    // The request has reached the server but its answer is held, so arrival alone must not stop
    // the indicator.
    EXPECT_TRUE(indicator(*screen)->isAnimating());
    server.release();
    // This is an ASSERT because the lines below index places[1] and ask for row 0.
    ASSERT_TRUE(test::waitUntil([&] { return screen->places.size() == 2; }));
    drainEvents();
    EXPECT_EQ(server.requests().back().target, "/api/places/tag/food");
    EXPECT_EQ(screen->tableView().numberOfRowsInSection(0), 2);
    auto* first = dynamic_cast<PlaceCardViewCell*>(screen->tableView().cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ui.nameOfPlace->text(), "Pelmennaya");
    // The second place has no "id" in the answer, so its coordinates text serves as its trueID.
    // Places with an id keep that id, as "s1" and "p1" show in the last test.
    EXPECT_EQ(screen->places[1]->trueID, "55.77 37.63");
    EXPECT_FALSE(indicator(*screen)->isAnimating());

    // A row opens the description of its place.
    screen->tableView().userTapRow({0, 1});
    drainEvents();
    auto* description = dynamic_cast<PlaceDescriptionViewController*>(searchStack->topViewController());
    ASSERT_NE(description, nullptr);
    // Row 1 must lead to places[1], so table rows and the list share one index.
    EXPECT_EQ(description->placeRoute, screen->places[1]);
    // The back button shown over the description is taken from the screen beneath it, so the tint
    // is looked up on the list's navigation item.
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->tintColor(), QColor(Qt::white));
}

TEST_F(TagPlacesTest, AnEmptyOrFailedAnswerLeavesAnEmptyList) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    server.answerTarget("/api/places/tag/coffee", StubAnswer::json("[]"));
    // This is valid JSON with status success, and it fails only because its one place has no
    // coordinates. One bad entry fails the answer as a whole.
    server.answerTarget("/api/places/tag/drinks", StubAnswer::json(R"([{"title":"no coordinates"}])"));
    open();
    auto coffee = openTag(5);
    ASSERT_NE(coffee, nullptr);
    awaitRequests(2);
    // An empty answer stops the indicator, once it has landed.
    ASSERT_TRUE(test::waitUntil([&] { return !indicator(*coffee)->isAnimating(); }));
    drainEvents();
    EXPECT_EQ(coffee->tableView().numberOfRowsInSection(0), 0);
    EXPECT_TRUE(indicator(*coffee)->isHidden());
    // Going back uncovers the tags table for the next tap. `coffee` is a plain pointer to a screen
    // that has now left the stack, so it is not used again.
    searchStack->popViewController(false);
    drainEvents();

    // Capturing starts after the coffee screen is finished, so the lines found below belong to the
    // drinks request.
    test::DiagnosticLines lines;
    auto drinks = openTag(4);
    ASSERT_NE(drinks, nullptr);
    awaitRequests(3);
    // A failed answer is reported, once it has landed.
    ASSERT_TRUE(test::waitUntil([&] {
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // prefix test.
        return std::any_of(lines.lines().begin(), lines.lines().end(),
                           [](const std::string& line) { return line.rfind("Error: ", 0) == 0; });
    }));
    drainEvents();
    EXPECT_EQ(drinks->tableView().numberOfRowsInSection(0), 0);
    EXPECT_EQ(indicator(*drinks), nullptr);  // the failure row stands in its place: no spinner turns
    // back() on an empty vector is undefined, hence the ASSERT before it.
    ASSERT_FALSE(lines.lines().empty());
    EXPECT_EQ(lines.lines().back().rfind("Error: ", 0), 0U);
}

TEST_F(TagPlacesTest, AddPutsAPlaceInOnceEvenWhenTheSearchTabAddedItFirst) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(test::pageJson(1, 1)));
    server.answerTarget("/api/places/tag/sights",
                        StubAnswer::json(R"([{"id":"s1","title":"Kremlin","coordinates":"55.75 37.61"},)"
                                         R"({"id":"p1","title":"Place 1","coordinates":"55.7 37.6"}])"));
    open();
    awaitPage(1);
    swipeAndTapAdd(table(), 0);  // "Place 1" from the cache
    auto sights = openTag(1);
    ASSERT_NE(sights, nullptr);
    awaitRequests(2);
    ASSERT_TRUE(test::waitUntil([&] { return sights->places.size() == 2; })) << sights->places.size();
    drainEvents();
    // The route holds "p1" from the search tab at this point. The first add of Kremlin makes it
    // p1, s1; the second add of Kremlin and the add of "Place 1" are duplicates and must change
    // nothing, even though "Place 1" comes from a different answer this time.
    swipeAndTapAdd(sights->tableView(), 0);
    swipeAndTapAdd(sights->tableView(), 0);
    swipeAndTapAdd(sights->tableView(), 1);
    EXPECT_EQ(routeIDs(), (std::vector<std::string>{"p1", "s1"}));
}

}  // namespace
}  // namespace peregra
