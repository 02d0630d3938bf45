// The search tab as a user meets it: the real screen in the main tab bar, the route server played
// by a stub on loopback, the cache in real SQLite.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWheelEvent>
#include <nlohmann/json.hpp>

#include "BrowsingTestEnvironment.h"
#include "places/PlaceCardViewCell.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/maps/PickedPlace.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/placepicker/PlacePickerViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "store/TagModel.h"
#include "support/DiagnosticLines.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;
using test::pageJson;
using test::StubAnswer;

class SearchTest : public test::BrowsingTest {
protected:
    // Null both when there is no footer and when the footer is some other view, so tests can tell
    // a spinner from a plain footer.
    ui::ActivityIndicatorView* footerIndicator() {
        return qobject_cast<ui::ActivityIndicatorView*>(table().tableFooterView());
    }
    // A row without a card gives a text that matches no place, so the test fails on a comparison
    // and not on a null pointer.
    std::string shownName(int row) {
        auto* card = dynamic_cast<PlaceCardViewCell*>(table().cellForRowAtIndexPath({0, row}));
        return card != nullptr ? card->ui.nameOfPlace->text() : "<no card>";
    }
    int rows() { return table().numberOfRowsInSection(0); }
};

// The last number in each path is the position to start from, one more than the places received so
// far: 1, then 1 + 20 = 21, then 21 + 7 = 28.
TEST_F(SearchTest, PagesInTwentyAtATimeAsTheUserDragsToTheEndUntilAnEmptyPage) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 20)));
    server.answerTarget("/api/places/20/21", StubAnswer::json(pageJson(21, 7)));
    server.answerTarget("/api/places/20/28", StubAnswer::json("[]"));
    open();
    awaitPage(1);
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(shownName(0), "Place 20");  // best rated first
    ASSERT_NE(footerIndicator(), nullptr);
    EXPECT_TRUE(footerIndicator()->isAnimating());

    dragToEnd();
    awaitPage(2);
    EXPECT_EQ(rows(), 27);
    // The drag left the list at its end, so it goes back to the top before row 0 is read. The
    // second page brought better rated places, which now stand first.
    table().setContentOffset(QPointF(0, 0));
    EXPECT_EQ(shownName(0), "Place 27");
    EXPECT_EQ(search->currentObjectNumber, 28);

    dragToEnd();
    awaitPage(3);
    ASSERT_NE(footerIndicator(), nullptr);
    // The empty page leaves the spinner in place as the footer but stops and hides it.
    EXPECT_FALSE(footerIndicator()->isAnimating());
    EXPECT_TRUE(footerIndicator()->isHidden());
    EXPECT_EQ(rows(), 27);

    // The end of the list asks again for the same position.
    dragToEnd();
    awaitPage(4);
    // An empty page neither moves the position on nor blocks later requests, which is why the last
    // path appears twice.
    EXPECT_EQ(targets(), (std::vector<std::string>{"/api/places/20/1", "/api/places/20/21",
                                                   "/api/places/20/28", "/api/places/20/28"}));
    EXPECT_FALSE(search->isNowLoadingData);
}

TEST_F(SearchTest, ALongCacheBuildsOnlyTheObjectsOfTheRowsOnScreen) {
    // One answer carries all 500 places although the path asks for 20, which fills the cache
    // without any paging.
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 500)));
    open();
    // The page is decoded and saved after its request has arrived; wait for its rows.
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 500; })) << rows();
    drainEvents();
    EXPECT_EQ(shownName(0), "Place 500");
    // A screenful of cards and the batch around it, never the whole list.
    EXPECT_LT(search->placesFetchedResultsController->numberOfBuiltObjects(), 100U);
}

TEST_F(SearchTest, TheMouseWheelAndARealDragToTheEndPageLikeAFinger) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 20)));
    server.answerTarget("/api/places/20/21", StubAnswer::json(pageJson(21, 20)));
    server.answerTarget("/api/places/20/41", StubAnswer::json("[]"));
    open();
    awaitPage(1);  // the list holds its first page before the wheel turns
    QWidget* viewport = table().findChild<QWidget*>("tableViewport");
    ASSERT_NE(viewport, nullptr);
    // Wheel turns down to the end.
    for (int turn = 0; turn < 40 && server.requestCount() < 2; ++turn) {
        // An angle delta of 120 is one notch of an ordinary wheel, and the minus sign turns it
        // towards the user, which scrolls down.
        QWheelEvent wheel(QPointF(100, 100), table().mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&table(), &wheel);
        drainEvents();
    }
    awaitPage(2);  // and its second before the finger drags
    EXPECT_EQ(targets().back(), "/api/places/20/21");

    // A real drag of the finger (the mouse) from the bottom to the top, many times over.
    for (int drag = 0; drag < 30 && server.requestCount() < 3; ++drag) {
        // The finger moves in steps of 40 pixels so that the view sees a drag and not a single
        // jump. In a viewport 500 high the moves run 490, 450 and so on down to 50, and the extra
        // move reaches 10, where the button is released.
        const int bottom = viewport->height() - 10;
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, bottom));
        for (int y = bottom; y > 10; y -= 40) QTest::mouseMove(viewport, QPoint(100, y));
        QTest::mouseMove(viewport, QPoint(100, 10));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 10));
        drainEvents();
    }
    awaitRequests(3);
    EXPECT_EQ(targets().back(), "/api/places/20/41");
}

TEST_F(SearchTest, NoSecondPageRequestWhileOneIsInFlightNorFromTheTagsSegment) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 3)));
    server.answerTarget("/api/places/20/4", StubAnswer::json(pageJson(4, 2)));
    // Holding the answer keeps the second page in flight for as long as the test needs to drag
    // again; release() lets it through.
    server.hold("/api/places/20/4");
    server.answerTarget("/api/places/20/6", StubAnswer::json("[]"));
    open();
    awaitPage(1);

    dragToEnd();  // three rows fit: the list is at its end already
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount() == 2; }));
    EXPECT_TRUE(search->isNowLoadingData);
    // Both drags reach the end of the list while isNowLoadingData is set, so neither may send a
    // request.
    dragToEnd();
    dragToEnd();
    awaitRequests(2);
    server.release();
    // The flag drops once the held answer has been dealt with, so the rows can be counted after
    // it: 3 + 2 = 5.
    ASSERT_TRUE(test::waitUntil([&] { return !search->isNowLoadingData; }));
    EXPECT_EQ(server.requestCount(), 2U);
    EXPECT_EQ(rows(), 5);

    selectSegment(SearchViewController::tagsSegment);
    // The tags segment still has a footer view, but not the spinner, since there is nothing more
    // to load there.
    EXPECT_EQ(table().tableFooterView() != nullptr && footerIndicator() == nullptr, true);
    dragToEnd();
    test::drainEvents();
    EXPECT_EQ(server.requestCount(), 2U);
    // These are the seven tags, not the five places: the same table serves both segments.
    EXPECT_EQ(rows(), 7);

    selectSegment(SearchViewController::placesSegment);
    ASSERT_NE(footerIndicator(), nullptr);
    // Paging takes up where it stopped. Five places have come in, so the next position is 6,
    // unchanged by the visit to the tags.
    dragToEnd();
    awaitRequests(3);
    EXPECT_EQ(targets().back(), "/api/places/20/6");
}

TEST_F(SearchTest, FailedOrUndecodablePagesAreOneErrorLineAndTheSamePageIsAskedAgain) {
    // The rating is text where a number is needed, so the page cannot be decoded and none of it
    // reaches the list.
    server.answerTarget("/api/places/20/1", StubAnswer::json(R"([{"id":"x","rating":"high"}])"));
    open();
    test::DiagnosticLines lines;
    awaitPage(1);
    // The first answer may have landed before the capture began; drag once more to see it.
    dragToEnd();
    awaitPage(2);
    // A failed page does not move the position, so the drag asks for position 1 again.
    EXPECT_EQ(targets().back(), "/api/places/20/1");
    ASSERT_FALSE(lines.lines().empty());
    // rfind with a start of 0 can match only at the beginning, so this checks that the line starts
    // with "Error: ".
    EXPECT_EQ(lines.lines().back().rfind("Error: ", 0), 0U) << lines.lines().back();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(search->isNowLoadingData);
    EXPECT_EQ(footerIndicator(), nullptr);  // the failure row stands in its place: no spinner turns
}

TEST_F(SearchTest, TypingInThePlacesSegmentSearchesNothingAndTheSearchButtonAsksTheServer) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 4)));
    // The second place has no id on purpose, to show what stands in for it further down.
    server.answerTarget("/api/places/title/Red%20Square",
                        StubAnswer::json(R"([{"id":"r1","title":"Red Square","coordinates":"55.75 37.62"},)"
                                         R"({"title":"Red Gate","coordinates":"55.77 37.65"}])"));
    open();
    awaitPage(1);
    type("Red Square");
    // Still only the first page's request: typing alone sends nothing in this segment.
    EXPECT_EQ(server.requestCount(), 1U);
    EXPECT_EQ(rows(), 4);  // the cache, unfiltered

    pressSearch();
    EXPECT_TRUE(search->didEnteredTitle);
    // The cache showed four rows, so a count of two can only mean that the server's answer has
    // replaced them.
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 2; })) << rows();
    drainEvents();
    EXPECT_EQ(server.requestCount(), 2U);
    // The results keep the order in which the server sent them.
    EXPECT_EQ(shownName(0), "Red Square");
    EXPECT_EQ(shownName(1), "Red Gate");
    EXPECT_EQ(search->filteredPlaces[1]->trueID, "55.77 37.65");  // no id: the coordinates
    // While searching with text, the end of the list pages nothing in.
    dragToEnd();
    EXPECT_FALSE(search->isNowLoadingData);
    EXPECT_EQ(server.requestCount(), 2U);

    // Any change of the text goes back to the cache.
    type("!");
    // Once the flag is down the list reads from the cache again, so its four rows return without a
    // new request.
    EXPECT_FALSE(search->didEnteredTitle);
    EXPECT_EQ(rows(), 4);
}

TEST_F(SearchTest, AnAnswerForATextTheUserHasChangedSinceIsDropped) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    StubAnswer late = StubAnswer::json(R"([{"id":"m","title":"Manege","coordinates":"55.75 37.61"}])");
    // The delay makes the answer for "Man" arrive after the one for "Mane", the reverse of the
    // order in which they were asked.
    late.delay = std::chrono::milliseconds(300);
    server.answerTarget("/api/places/title/Man", late);
    server.answerTarget(
        "/api/places/title/Mane",
        StubAnswer::json(R"([{"id":"m2","title":"Manege square","coordinates":"55.7 37.6"}])"));
    open();
    awaitRequests(1);
    type("Man");
    pressSearch();
    // type() adds to what is there, so the text is now "Mane" and the pending search for "Man" is
    // out of date.
    type("e");
    pressSearch();  // the second search answers first
    ASSERT_TRUE(test::waitUntil([&] { return search->filteredPlaces.size() == 1; }));
    // The first page and the two searches make three.
    awaitRequests(3);
    // The condition never holds, so this waits out the full 400 ms. That is longer than the 300 ms
    // delay, so the late answer has had time to arrive and would show below if it were taken.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(400));
    ASSERT_EQ(search->filteredPlaces.size(), 1U);
    EXPECT_EQ(search->filteredPlaces[0]->trueID, "m2");
    EXPECT_EQ(shownName(0), "Manege square");
}

TEST_F(SearchTest, ATitleTravelsAsOnePathSegmentWhateverItHolds) {
    struct Case {
        const char* typed;
        const char* target;
    };
    // Spaces alone are sent as typed, not trimmed away. The characters "/", "?", "#" and "%" would
    // otherwise split the path, end it or start an escape, so they are percent-encoded. Cyrillic
    // letters go as their UTF-8 bytes, two to a letter: "К" becomes %D0%9A.
    const Case cases[] = {
        {"   ", "/api/places/title/%20%20%20"},
        {"a/b?c#d%e", "/api/places/title/a%2Fb%3Fc%23d%25e"},
        {"Красная площадь",
         "/api/places/title/"
         "%D0%9A%D1%80%D0%B0%D1%81%D0%BD%D0%B0%D1%8F%20%D0%BF%D0%BB%D0%BE%D1%89%D0%B0%D0%B4%D1%8C"},
    };
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    open();
    awaitRequests(1);
    // Starts at one for the page asked for on opening; each search then adds exactly one request,
    // even the one for blanks.
    std::size_t sent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clearText();
        type(c.typed);
        pressSearch();
        awaitRequests(++sent);
        EXPECT_EQ(targets().back(), c.target);
    }
}

TEST_F(SearchTest, TagsNarrowInAnyLetterCaseAndComeBackAllSevenTrendingFirst) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    open();
    selectSegment(SearchViewController::tagsSegment);
    ASSERT_EQ(rows(), 7);
    EXPECT_EQ(shownName(0), "Trending");
    // The typed text may be a part of the title or the whole of it, in any mix of capitals.
    for (const char* typed : {"CoF", "cof", "COFFEE"}) {
        SCOPED_TRACE(typed);
        clearText();
        type(typed);
        ASSERT_EQ(rows(), 1);
        EXPECT_EQ(shownName(0), "Coffee");
    }
    clearText();
    ASSERT_EQ(rows(), 7);
    EXPECT_EQ(shownName(0), "Trending");
    // Checking the last tag as well as the first shows that the full list is back in descending
    // order of title, from "Trending" to "Arts".
    EXPECT_EQ(TagModel(search->tagsFetchedResultsController->fetchedObjects().back()).title(), "Arts");
    // The search button does nothing here.
    type("s");
    pressSearch();
    // The single request is the page of places from opening, so neither filtering the tags nor the
    // search button has reached the server.
    EXPECT_EQ(server.requestCount(), 1U);
}

TEST_F(SearchTest, AddPutsAPlaceInOnceAndATagAsOftenAsAsked) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 2)));
    open();
    awaitPage(1);
    // The editor is visited first so that its list already exists. The row counts further down
    // then show that adding a stop reloads it, not that it loads for the first time.
    tabs->userSelectTab(PeregraTabBarViewController::editorTab);
    test::drainEvents();
    tabs->userSelectTab(PeregraTabBarViewController::searchTab);
    test::drainEvents();

    auto action = swipeAndTapAdd(table(), 0);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->title(), "Add");
    EXPECT_EQ(action->style(), ui::ContextualAction::Style::Default);
    EXPECT_EQ(action->backgroundColor(), QColor(125, 178, 8));
    // The same place is added again, and the route must still hold it once. Row 0 is "p2" because
    // the better rated place comes first.
    swipeAndTapAdd(table(), 0);
    EXPECT_EQ(routeIDs(), (std::vector<std::string>{"p2"}));
    // The editor's list was reloaded with it.
    EXPECT_EQ(editor->tableView().numberOfRowsInSection(0), 1);

    selectSegment(SearchViewController::tagsSegment);
    swipeAndTapAdd(table(), 3);  // "Food"
    swipeAndTapAdd(table(), 3);
    // One place and two equal tags: the check for duplicates that applies to places does not apply
    // to tags.
    ASSERT_EQ(tabs->routePlaces->route.size(), 3U);
    EXPECT_EQ(tabs->routePlaces->route[1]->trueType, "Tag");
    EXPECT_EQ(tabs->routePlaces->route[2]->title, "Food");
    EXPECT_EQ(editor->tableView().numberOfRowsInSection(0), 3);
}

TEST_F(SearchTest, APlaceWithoutRatingShowsNoneInTheListAndAsAStopInTheEditor) {
    // The store keeps -1 for the missing rating; neither card may show it.
    server.answerTarget("/api/places/20/1",
                        StubAnswer::json(R"([{"id":"p1","title":"Bench","coordinates":"55.7 37.6"}])"));
    open();
    awaitPage(1);
    ASSERT_EQ(rows(), 1);
    auto* listed = dynamic_cast<PlaceCardViewCell*>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ui.ratingOfPlace->text(), "--");

    swipeAndTapAdd(table(), 0);
    ASSERT_EQ(routeIDs(), (std::vector<std::string>{"p1"}));
    // The stored -1 turns back into an empty optional when the stop is made from the model, and
    // toJson() then leaves the key out altogether.
    EXPECT_EQ(tabs->routePlaces->route[0]->rating, std::nullopt);
    EXPECT_FALSE(tabs->routePlaces->route[0]->toJson().contains("rating")) << "no -1 travels with the stop";

    tabs->userSelectTab(PeregraTabBarViewController::editorTab);
    test::drainEvents();
    auto* stop = dynamic_cast<PlaceCardViewCell*>(editor->tableView().cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->ui.nameOfPlace->text(), "Bench");
    EXPECT_EQ(stop->ui.ratingOfPlace->text(), "--");
    EXPECT_EQ(stop->ratingColor(), QColor(Qt::white));
    // The accessible name is a text of its own, apart from the rating label, so it is checked
    // separately for the stored value.
    EXPECT_FALSE(stop->accessibleName().contains("-1")) << stop->accessibleName().toStdString();
}

TEST_F(SearchTest, APickedPlaceJoinsTheRouteOnceAndACancelJoinsNothing) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    open();
    auto right = search->navigationItem().rightBarButtonItem();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->image().name(), "google-places");
    EXPECT_EQ(right->image().renderingMode(), ui::Image::RenderingMode::alwaysOriginal);

    // Opens the picker, fills it in and confirms, as a user would. An ASSERT inside a lambda
    // returns from the lambda alone, so it has to return nothing.
    const auto pickAt = [&](const std::string& latitude, const std::string& longitude) {
        right->trigger();
        test::drainEvents();
        auto* picker = dynamic_cast<platform::placepicker::PlacePickerViewController*>(
            search->presentedViewController());
        ASSERT_NE(picker, nullptr);
        picker->nameField().setText("Bench by the pond");
        picker->latitudeField().setText(latitude);
        picker->longitudeField().setText(longitude);
        QTest::mouseClick(picker->pickButton().qButton(), Qt::LeftButton);
        test::drainEvents();
        EXPECT_EQ(search->presentedViewController(), nullptr);
    };
    pickAt("55.75", "37.62");
    pickAt(" 55.750000 ", "37.62");  // the same point
    // The id of a picked place is its coordinates as text. Blanks and trailing zeros do not count,
    // so " 55.750000 " gives "55.75 37.62" once more and the second pick is turned away as a
    // duplicate.
    ASSERT_EQ(tabs->routePlaces->route.size(), 1U);
    const PlaceRoute& picked = *tabs->routePlaces->route[0];
    EXPECT_EQ(picked.trueType, "GooglePlace");
    EXPECT_EQ(picked.id, "55.75 37.62");
    EXPECT_EQ(picked.title, "Bench by the pond");

    // Capturing starts only now, after the two picks, so that the single line expected below can
    // come only from the cancel.
    test::DiagnosticLines lines;
    right->trigger();
    test::drainEvents();
    auto* picker =
        dynamic_cast<platform::placepicker::PlacePickerViewController*>(search->presentedViewController());
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->cancelButton().qButton(), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(search->presentedViewController(), nullptr);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"No place selected"}));
    EXPECT_EQ(tabs->routePlaces->route.size(), 1U);
}

TEST_F(SearchTest, RowsOpenThePlaceDescriptionOrTheTagsPlaceList) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 2)));
    server.answerTarget("/api/places/tag/museum", StubAnswer::json("[]"));
    open();
    awaitPage(1);
    table().userTapRow({0, 0});
    test::drainEvents();
    auto* description = dynamic_cast<PlaceDescriptionViewController*>(searchStack->topViewController());
    ASSERT_NE(description, nullptr);
    ASSERT_NE(description->placeRoute, nullptr);
    // Row 0 holds the better rated of the two places, which is "p2".
    EXPECT_EQ(description->placeRoute->trueID, "p2");
    EXPECT_EQ(description->placeRoute->trueType, "PlaceModel");
    // The back button is an item of the search screen, set according to the row tapped: white for
    // a place's description, and without a tint of its own for a tag's list, where the colour is
    // invalid.
    EXPECT_EQ(search->navigationItem().backBarButtonItem()->tintColor(), QColor(Qt::white));
    // The tapped row does not stay selected, so nothing is highlighted when the user comes back.
    EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
    searchStack->popViewController(false);
    test::drainEvents();

    selectSegment(SearchViewController::tagsSegment);
    table().userTapRow({0, 2});  // "Museum"
    test::drainEvents();
    auto* tagPlaces = dynamic_cast<TagPlacesTableViewController*>(searchStack->topViewController());
    ASSERT_NE(tagPlaces, nullptr);
    EXPECT_EQ(tagPlaces->category, "Museum");
    EXPECT_FALSE(search->navigationItem().backBarButtonItem()->tintColor().isValid());
    // The page of places and the tag's list make two; opening the place description sent no
    // request.
    awaitRequests(2);
    EXPECT_EQ(targets().back(), "/api/places/tag/museum");
}

TEST_F(SearchTest, TheSearchBarSitsInTheNavigationItemWithoutDimmingTheList) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    open();
    ui::SearchController* controller = search->navigationItem().searchController();
    ASSERT_EQ(controller, search->searchController.get());
    EXPECT_EQ(controller->searchBar().placeholder(), "Search places");
    EXPECT_FALSE(controller->obscuresBackgroundDuringPresentation());
    EXPECT_TRUE(search->definesPresentationContext());
    EXPECT_TRUE(controller->searchBar().isVisible());
    // Typing is what makes the search active. The list must stay usable meanwhile, so no dimming
    // view may appear over it.
    type("x");
    EXPECT_TRUE(controller->isActive());
    EXPECT_EQ(controller->dimmingView(), nullptr);
    QTest::mouseClick(controller->searchBar().cancelButton().qButton(), Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(controller->isActive());
    // Cancelling ends the search and empties the text too, so no old text is left to filter by.
    EXPECT_EQ(search->searchText(), "");
}

}  // namespace
}  // namespace peregra
