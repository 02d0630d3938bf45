// The profile tab's root: the two lists and their empty states, "Add" into the route, the
// shrinking header, and the favourites calls that the map and place screens make through it.
#include "AccountTestEnvironment.h"

#include <QAbstractButton>

#include "account/ProfileView.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/PlaceUpdate.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/RouteCardViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteDescriptionViewController.h"
#include "routing/RouteSummaryBar.h"
#include "support/DiagnosticLines.h"

namespace peregra::test {
namespace {

// Signs in with a chosen number of favourite places and keeps plain pointers to the profile screen
// and its table, neither of which the fixture owns. The tests then act on the table as a user
// would, or change the user's lists directly, and read the outcome from the screen. The header
// helpers read the height constraint and the avatar's transparency, which are expected to move
// together.
class ProfileTest : public AccountTest {
protected:
    // The ids and titles count from 1 while the rows count from 0, so row 0 shows "Place 1". A
    // count of 0 gives an empty list, not a missing one.
    void signInWithPlaces(int count) {
        nlohmann::json places = nlohmann::json::array();
        for (int i = 1; i <= count; ++i)
            places.push_back(place(std::to_string(i), "Place " + std::to_string(i)));
        signIn("profile-token", profileJson("ann", places));
        screen = profile();
        ASSERT_NE(screen, nullptr);
        table = screen->tableView;
    }
    // The second segment shows the routes. The click goes through the real segment button, so the
    // table is switched by the same path as for a user.
    void showRoutes() {
        QTest::mouseClick(screen->profileView->tabs->segmentButton(1), Qt::LeftButton);
        ASSERT_EQ(screen->profileView->tabs->selectedSegmentIndex(), 1);
    }
    // The empty state is a label set as the table's background view. An empty result means that
    // there is no background view or that it is not a label.
    std::string emptyMessage() const {
        auto* label = dynamic_cast<ui::Label*>(table->backgroundView());
        return label != nullptr ? label->text() : "";
    }
    double header() const { return screen->headerHeightConstraint->constant(); }
    double avatarAlpha() const { return screen->profileView->profileImage->alpha(); }
    // Sets the offset from code; userScroll() in the header test stands for a drag by the user.
    void scrollTo(double y) { table->setContentOffset(QPointF(0, y)); }

    ProfileViewController* screen = nullptr;
    ui::TableView* table = nullptr;
};

TEST_F(ProfileTest, EmptyListsSayWhatIsMissing) {
    signInWithPlaces(0);
    EXPECT_EQ(screen->profileView->userName->text(), "ann");
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(emptyMessage(), ProfileViewController::noPlacesMessage);
    EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::None);

    auto route = std::make_shared<DBRoute>();
    route->rating = 7;
    // The route goes straight into the user's list while the places are on screen; it is seen once
    // showRoutes() switches the segment.
    screen->user()->routes.push_back(route);
    showRoutes();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->backgroundView(), nullptr);
    EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::SingleLine);
    EXPECT_TRUE(screen->editActionsForRowAtIndexPath(*table, {0, 0}).empty()) << "routes offer no action";
    EXPECT_FALSE(screen->canEditRowAtIndexPath(*table, {0, 0}));

    screen->user()->routes.clear();
    // The list was emptied without the table being told, so the table is made to ask for its rows
    // again. The second segment is still selected, so the message is now the one for routes.
    table->reloadData();
    EXPECT_EQ(emptyMessage(), ProfileViewController::noRoutesMessage);
}

// The route is compared by pointer. It starts with a copy of the first place, Add brings it to two
// entries, and a second Add of the same place leaves it at two.
TEST_F(ProfileTest, AddPutsTheVeryPlaceIntoTheRouteOnce) {
    signInWithPlaces(2);
    const std::shared_ptr<PlaceRoute> first = screen->user()->places[0];
    // An equal but separate record does not count as the place.
    screen->routePlaces->route.push_back(std::make_shared<PlaceRoute>(*first));
    PeregraTabBarViewController* shownTabs = tabs();
    ASSERT_NE(shownTabs, nullptr);
    // The profile and the tab controller hold the same route object, which is how a place added
    // here can turn up in the editor tab without being passed along.
    ASSERT_EQ(screen->routePlaces, shownTabs->routePlaces);

    const auto actions = screen->editActionsForRowAtIndexPath(*table, {0, 0});
    ASSERT_EQ(actions.size(), 1U);
    EXPECT_EQ(actions[0]->title(), "Add");
    EXPECT_EQ(actions[0]->backgroundColor(), QColor::fromRgbF(125 / 255.0, 178 / 255.0, 8 / 255.0, 1));

    // Opens the row's actions as a swipe does; the buttons on the cell are looked up only after
    // that.
    ASSERT_TRUE(table->userSwipeRow({0, 0}));
    ui::TableViewCell* cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->swipeActionButtons().size(), 1U);
    QTest::mouseClick(cell->swipeActionButtons()[0], Qt::LeftButton);
    ASSERT_EQ(screen->routePlaces->route.size(), 2U);
    EXPECT_EQ(screen->routePlaces->route[1], first);

    // Same place by its index, this time without the swipe. Its pointer is already in the route,
    // so nothing is appended.
    screen->addFavoritePlaceToRoute(0);
    EXPECT_EQ(screen->routePlaces->route.size(), 2U);

    // The route places editor shows the new stop.
    QTest::mouseClick(shownTabs->tabButton(PeregraTabBarViewController::editorTab), Qt::LeftButton);
    auto* stack = dynamic_cast<ui::NavigationController*>(
        shownTabs->viewControllers().at(PeregraTabBarViewController::editorTab).get());
    ASSERT_NE(stack, nullptr);
    auto* editor = dynamic_cast<PropertiesTableViewController*>(stack->rootViewController());
    ASSERT_NE(editor, nullptr);
    // Two rows: the copy put in at the start and the place that was added.
    EXPECT_EQ(editor->tableView().numberOfRowsInSection(0), 2);
}

TEST_F(ProfileTest, TheHeaderShrinksWithTheListAndGrowsBackOnlyAtItsTop) {
    signInWithPlaces(12);
    // Precondition for the rest: the header can give up 100 points, from 200 down to 100, and the
    // list must be longer than its table by more than that. With a list that is too short the
    // header does not move, as the next test shows.
    ASSERT_GT(table->contentHeight(), table->frame().height() + 100);
    EXPECT_EQ(header(), 200);
    EXPECT_EQ(screen->profileView->frame().height(), 200);

    table->userScroll(30);  // the user drags the list up by 30 points
    EXPECT_EQ(header(), 170);
    // The avatar fades with the share of the range that is left: (170 - 100) / (200 - 100) = 0.7.
    EXPECT_NEAR(avatarAlpha(), 0.7, 1e-9);
    EXPECT_EQ(table->contentOffset().y(), 0) << "the header took the scroll, the list stayed";
    EXPECT_EQ(screen->profileView->frame().height(), 170);
    EXPECT_EQ(table->frame().top(), 170) << "the list moved up with the header's edge";

    // A move of 200 is more than the 70 points the header still has to give, so it stops at its
    // lower limit of 100, where the avatar is fully transparent.
    scrollTo(200);
    EXPECT_EQ(header(), 100);
    EXPECT_NEAR(avatarAlpha(), 0, 1e-9);
    scrollTo(400);
    scrollTo(250);  // back up in the middle of the list: nothing
    EXPECT_EQ(header(), 100);
    EXPECT_EQ(table->contentOffset().y(), 250);
    // The move back of 270 points ends above the top of the list. The header lacks only 100
    // points, so it ends at 200 and goes no further.
    scrollTo(-20);  // pulled past its top
    EXPECT_EQ(header(), 200);
    EXPECT_NEAR(avatarAlpha(), 1, 1e-9);
}

TEST_F(ProfileTest, AShortListNeverMovesTheHeader) {
    signInWithPlaces(1);
    scrollTo(30);
    EXPECT_EQ(header(), 200);
    EXPECT_EQ(avatarAlpha(), 1);
    // The remembered offset is 0 as well, so a later scroll is not measured from the 30 set here.
    EXPECT_EQ(screen->collapsing.previousScrollOffset, 0);
}

// The two calls differ without a token: updating a place ends silently, while adding a route shows
// its alert. Neither reaches the server.
TEST_F(ProfileTest, FavouritesWithoutATokenSendNothing) {
    signInWithPlaces(1);
    const std::size_t before = server.requestCount();
    // Takes the token from the user object of the screen, which is the one these calls go by.
    screen->user()->token.reset();
    screen->updateFavoritePlace(screen->user()->places[0], PlaceUpdate::addplace);
    drainEvents();
    EXPECT_EQ(alertOf(*screen), nullptr);
    screen->addFavoriteRoute(std::make_shared<DBRoute>());
    ASSERT_NE(alertOf(*screen), nullptr);
    EXPECT_EQ(alertOf(*screen)->alertTitle(), "Favorite routes error");
    EXPECT_EQ(alertOf(*screen)->message(), "Cannot add the route to favorites");
    closeAlert(*screen);
    drainEvents();
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(ProfileTest, FavouritesCallsSayOkOrShowTheirAlert) {
    signInWithPlaces(1);
    const std::size_t before = server.requestCount();
    struct Case {
        PlaceUpdate update;
        const char* path;
        StubAnswer answer;
        bool ok;
    };
    // Any JSON will do as a success, a bare number as well as an object. The last answer has both
    // a failing status and a body that is not JSON.
    const Case cases[] = {
        {PlaceUpdate::removeplace, "/api/profile/removeplace", StubAnswer::json("7"), true},
        {PlaceUpdate::addplace, "/api/profile/addplace", StubAnswer::json("{\"done\":true}"), true},
        {PlaceUpdate::addplace, "/api/profile/addplace", StubAnswer::text("not json", 500), false},
    };
    std::size_t sent = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // New in each round, so the "OK" of an earlier call cannot end this round's wait.
        DiagnosticLines lines;
        server.enqueue(c.answer);
        screen->updateFavoritePlace(screen->user()->places[0], c.update);
        // Waits for this round's request first; only then is the last entry of requests() the one
        // to look at.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == sent + 1; }));
        ++sent;
        const StubRequest request = server.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, c.path);
        EXPECT_EQ(request.header("Authorization"), "Bearer profile-token");
        if (c.ok) {
            // A successful call is recognised by its diagnostic line, a failed one by its alert.
            ASSERT_TRUE(waitUntil([&] { return !lines.lines().empty(); }));
            EXPECT_EQ(lines.lines().back(), "OK");
        } else {
            ASSERT_TRUE(waitUntil([&] { return alertOf(*screen) != nullptr; }));
            EXPECT_EQ(alertOf(*screen)->alertTitle(), "Favorite places error");
            EXPECT_EQ(alertOf(*screen)->message(), "Cannot update favorite places");
            closeAlert(*screen);
        }
    }
    // After the three rounds sent equals before + 3, so this call must bring the count to before +
    // 4.
    server.enqueue(StubAnswer::json("{}"));
    screen->addFavoriteRoute(std::make_shared<DBRoute>());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == sent + 1; }));
    EXPECT_EQ(server.requests().back().target, "/api/profile/updateroute");
}

TEST_F(ProfileTest, SelectingARowOpensThatPlaceOrRoute) {
    signInWithPlaces(2);
    table->userTapRow({0, 1});
    ui::NavigationController* stack = screen->navigationController();
    ASSERT_NE(stack, nullptr);
    auto* place = dynamic_cast<PlaceDescriptionViewController*>(stack->topViewController());
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->placeRoute, screen->user()->places[1]);
    // The selection is cleared when the screen opens, so the row is not left marked on the way
    // back.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    stack->popViewController(false);
    drainEvents();

    // Two routes, so that opening row 1 can be told from opening the first one. The comparison
    // below is again by pointer.
    for (int i = 0; i < 2; ++i) screen->user()->routes.push_back(std::make_shared<DBRoute>());
    showRoutes();
    table->userTapRow({0, 1});
    auto* route = dynamic_cast<RouteDescriptionViewController*>(stack->topViewController());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->route, screen->user()->routes[1]);
}

// Follows the figures from the directions answer into the route object, then to the summary bar,
// and after going back to the card in the list.
TEST_F(ProfileTest, AFavouriteOpenedFromTheProfileShowsItsFiguresThereAndOnItsCard) {
    // The directions service, answering with a leg per pair of stops.
    StubHttpServer directions;
    AppSettings& settings = settingsForStart();
    // Has to be set before signInWithPlaces(), which starts the screens with these settings.
    settings.directionsServiceBaseURL = directions.baseURL();
    // Three stops make two pairs, hence two legs. Together they give 2 x 2400 m = 4.8 km and 2 x
    // 1740 s = 3480 s = 58 min, the figures expected below.
    nlohmann::json answer = {
        {"status", "OK"},
        {"routes",
         {{{"overview_polyline", {{"points", "_p~iF~ps|U_ulLnnqC_mqNvxq`@"}}},
           {"bounds", {{"northeast", {{"lat", 43.75}, {"lng", 7.44}}}, {"southwest", {{"lat", 43.72}, {"lng", 7.40}}}}},
           {"legs",
            {{{"distance", {{"value", 2400}}}, {"duration", {{"value", 1740}}}},
             {{"distance", {{"value", 2400}}}, {"duration", {{"value", 1740}}}}}}}}}};
    directions.enqueue(StubAnswer::json(answer.dump()));

    signInWithPlaces(0);
    auto favourite = std::make_shared<DBRoute>();
    for (const char* position : {"43.731 7.411", "43.733 7.413", "43.735 7.415"}) {
        auto stop = std::make_shared<PlaceRoute>();
        stop->type = "unknown";
        stop->id = position;
        stop->title = position;
        stop->coordinates = PlaceCoordinates::fromText(position);
        stop->trueType = "PlaceModel";
        stop->trueID = position;
        favourite->route.push_back(stop);
    }
    favourite->rating = 8;
    screen->user()->routes.push_back(favourite);
    showRoutes();
    // Looks the cell up anew on each call, since the table may have replaced it in between. "no
    // card" keeps a missing cell apart from a card whose figures are empty.
    const auto cardFigures = [&] {
        auto* card = dynamic_cast<RouteCardViewCell*>(table->cellForRowAtIndexPath({0, 0}));
        return card != nullptr ? card->ui.figures->text() : std::string("no card");
    };
    EXPECT_EQ(cardFigures(), "") << "not known before the route was walked";

    table->userTapRow({0, 0});
    ui::NavigationController* stack = screen->navigationController();
    ASSERT_NE(stack, nullptr);
    auto* description = dynamic_cast<RouteDescriptionViewController*>(stack->topViewController());
    ASSERT_NE(description, nullptr);
    // The legs are stored in the favourite itself, the same object the list shows, and that is how
    // the card gets its figures later.
    ASSERT_TRUE(waitUntil([&] { return favourite->legs.has_value(); }));
    drainEvents();
    ASSERT_NE(description->summaryBar(), nullptr);
    // rfind() with position 0 tests for a prefix. The arrival time that follows depends on the
    // clock and is left out of the comparison.
    EXPECT_EQ(description->summaryBar()->summary().rfind("4.8 km \u00b7 58 min \u00b7 arrive ", 0), 0U)
        << description->summaryBar()->summary();

    stack->popViewController(false);
    drainEvents();
    EXPECT_EQ(cardFigures(), "4.8 km \u00b7 58 min");
}

}  // namespace
}  // namespace peregra::test
