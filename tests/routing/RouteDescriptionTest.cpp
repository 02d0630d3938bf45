// The route description as the profile opens it: pushed on the profile tab's stack with a
// stored route, previewing it, listing its stops and starting it on the map tab.
#include "RouteScreenTestSupport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "support/DiagnosticLines.h"

namespace peregra::test {
namespace {

// The one string goes into the stubbed directions answer and is compared with what the record
// holds afterwards, so a path altered on its way into the record would show.
const std::string path = pathThrough({{43.7300, 7.4100}, {43.7350, 7.4200}, {43.7400, 7.4300}});

// Tests fill the directions stub, if the screen will need it, make a record with favorite() and
// push the screen with open(). They keep their own pointer to the record or the screen, so what
// the screen writes can be read back directly.
class RouteDescriptionTest : public RouteScreenTest {
protected:
    // The route is set before the push, so the screen already has it when it comes up. Draining
    // the events lets queued work run before the caller looks. The returned pointer is for looking
    // only; the stack keeps the screen, so it must not be used after a pop.
    RouteDescriptionViewController* open(std::shared_ptr<DBRoute> shown) {
        auto* screen = new RouteDescriptionViewController(services);
        screen->route = std::move(shown);
        tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
        profileStack->pushViewController(screen, false);
        drainEvents();
        return screen;
    }

    // Leaves polylinePoints and coordBounds unset, which is what makes the screen ask for
    // directions. A test that wants a stored path fills in both.
    static std::shared_ptr<DBRoute> favorite() {
        auto route = std::make_shared<DBRoute>();
        route->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412),
                        cityStop("C", 43.733, 7.413)};
        route->rating = 8;
        return route;
    }
};

TEST_F(RouteDescriptionTest, AFavouriteWithoutAPathAsksOnceAndKeepsWhatItGets) {
    directions.enqueue(StubAnswer::json(directionsAnswer(path)));
    const auto kept = favorite();
    const auto screen = open(kept);
    // The bounds appearing in the record is the sign that the answer has been taken in, not merely
    // that the request went out.
    ASSERT_TRUE(waitUntil([&] { return kept->coordBounds != nullptr; }));
    ASSERT_EQ(directions.requestCount(), 1U);
    // The first stop becomes the origin, the last the destination and those between the waypoints:
    // A, B, C is asked as A, C, then B.
    EXPECT_EQ(directions.requests()[0].target,
              "/maps/api/directions/json?origin=43.731,7.411&destination=43.733,7.413&waypoints=43.732,7.412"
              "&mode=walking&key=directions-key");
    EXPECT_EQ(kept->polylinePoints, path);
    // 7.40 lies west of both the path's 7.4100 and the stops' 7.411, so bounds worked out from
    // either would fail here.
    EXPECT_EQ(kept->coordBounds->southwest->longitude, 7.40);
    auto* preview = screen->mapView.data();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->markers().size(), 3U);
    EXPECT_EQ(preview->polylines().size(), 1U);
    EXPECT_FALSE(preview->settings().scrollGestures);
    EXPECT_FALSE(preview->settings().zoomGestures);
    auto* table = screen->tableView.data();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);

    // Go: the map tab draws the same record's path at once, the route server is not asked.
    ASSERT_NE(screen->goButton, nullptr);
    EXPECT_TRUE(screen->goButton->isEnabled());
    screen->goButtonPressed(*screen->goButton);
    drainEvents();
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::mapTab);
    EXPECT_TRUE(tabs->routeMode);
    EXPECT_EQ(goItem().image().name(), "stop");
    EXPECT_EQ(routeServer.requestCount(), 0U);
    // Still the one request from the preview: a second would mean that the path kept in the record
    // was not reused.
    EXPECT_EQ(directions.requestCount(), 1U);
    EXPECT_EQ(mapView().polylines().size(), 1U);
    EXPECT_EQ(mapView().markers().size(), 3U);
    EXPECT_EQ(stopTitles(), (std::vector<std::string>{"A", "B", "C"}));

    // Back on the description while route mode is on, go cannot be pressed.
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    drainEvents();
    EXPECT_FALSE(screen->goButton->isEnabled());
}

TEST_F(RouteDescriptionTest, AStoredPathIsPreviewedWithoutARequest) {
    const auto kept = favorite();
    kept->polylinePoints = path;
    // These corners reach well beyond the path, which spans only 43.73 to 43.74 and 7.41 to 7.43.
    // The fill of 1.0 expected below therefore holds for a camera fitted to the stored bounds, not
    // to the path or the stops.
    kept->coordBounds = std::make_shared<CoordinateBounds>(
        CoordinateBounds{std::make_shared<CodableCoord>(CodableCoord{43.76, 7.45}),
                         std::make_shared<CodableCoord>(CodableCoord{43.70, 7.38})});
    const auto screen = open(kept);
    drainEvents();
    EXPECT_EQ(directions.requestCount(), 0U);
    auto* preview = screen->mapView.data();
    ASSERT_NE(preview, nullptr);
    EXPECT_NEAR(fillOfMarkerArea(*preview, {43.76, 7.45}, {43.70, 7.38}), 1.0, 1e-4);
    EXPECT_EQ(preview->markers().size(), 3U);
}

TEST_F(RouteDescriptionTest, AFailedPreviewShowsOnlyTheMarkersAndSaysWhy) {
    struct Case {
        const char* name;
        StubAnswer answer;
    };
    for (const Case& c : {Case{"not JSON", StubAnswer::text("down", 502)},
                          Case{"no routes", StubAnswer::json(R"({"routes":[]})")}}) {
        SCOPED_TRACE(c.name);
        directions.enqueue(c.answer);
        DiagnosticLines log;
        const auto kept = favorite();
        // The stub counts across both cases, so each waits for one more than it found: 1 in the
        // first, 2 in the second.
        const std::size_t before = directions.requestCount();
        const auto screen = open(kept);
        // A counted request has only reached the stub; the log line shows that the screen has
        // dealt with the answer too.
        ASSERT_TRUE(
            waitUntil([&] { return directions.requestCount() == before + 1 && !log.lines().empty(); }));
        drainEvents();
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(log.lines().back().rfind("Error: ", 0), 0U);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_FALSE(kept->polylinePoints.has_value());
        EXPECT_EQ(kept->coordBounds, nullptr);
        auto* preview = screen->mapView.data();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->markers().size(), 3U);
        EXPECT_TRUE(preview->polylines().empty());
        // Takes the screen off again so that the next case starts from the same stack.
        profileStack->popViewController(false);
        drainEvents();
    }
}

TEST_F(RouteDescriptionTest, ARowOpensItsStop) {
    directions.enqueue(StubAnswer::json(directionsAnswer(path)));
    const auto screen = open(favorite());
    auto* table = screen->tableView.data();
    ASSERT_NE(table, nullptr);
    // Section 0, row 1: the second stop, B.
    table->userTapRow({0, 1});
    drainEvents();
    // The profile's own screen, the route description and the stop's description, which is
    // therefore at index 2.
    ASSERT_EQ(profileStack->viewControllers().size(), 3U);
    auto* description =
        dynamic_cast<PlaceDescriptionViewController*>(profileStack->viewControllers()[2].get());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->placeRoute, screen->route->route[1]);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    ASSERT_NE(screen->navigationItem().backBarButtonItem(), nullptr);
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->tintColor(), QColor(Qt::white));
}

}  // namespace
}  // namespace peregra::test
