// While a route is being built the map shows what is under way and offers "Cancel"; a cancelled
// build stays cancelled however late its answers come.
#include <QTest>

#include "RouteScreenTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "routing/RouteProgressView.h"
#include "support/DiagnosticLines.h"

namespace peregra::test {
namespace {

const std::string walkedPath = pathThrough({{43.7310, 7.4110}, {43.7320, 7.4120}});
const char* const ordering = "Ordering the stops…";
const char* const findingPath = "Finding the walking path…";
const char* const droppedLine = "A cancelled route build's late answer was dropped.";

class RouteBuildProgressTest : public RouteScreenTest {
protected:
    RouteProgressView& progress() const {
        RouteProgressView* panel = map->progressView();
        if (panel == nullptr) std::abort();
        return *panel;
    }
    bool panelShows(const std::string& line) const {
        return progress().isVisible() && progress().stepLabel().text() == line && indicator().isVisible();
    }
    void tapCancel() {
        ASSERT_TRUE(progress().cancelButton().isVisible());
        QTest::mouseClick(progress().cancelButton().qButton(), Qt::LeftButton);
    }
    // An answer that comes long after the test has cancelled the build it belongs to.
    static StubAnswer late(StubAnswer answer) {
        answer.delay = std::chrono::milliseconds(800);
        return answer;
    }
    // The composed A, B, C as the route server walks them: C, B, A.
    static nlohmann::json reversedAnswer() {
        return nlohmann::json::array({placeAnswer("c", "C", 43.733, 7.413),
                                      placeAnswer("b", "B", 43.732, 7.412),
                                      placeAnswer("a", "A", 43.731, 7.411)});
    }
    void composeABC() {
        tabs->routePlaces->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412),
                                    cityStop("C", 43.733, 7.413)};
    }
    bool logged(const DiagnosticLines& log, const std::string& line) const {
        return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
    }
};

TEST_F(RouteBuildProgressTest, ThePanelSaysWhichStepIsUnderWayAndGoesWhenTheRouteIsDrawn) {
    EXPECT_FALSE(progress().isVisible());
    composeABC();
    routeServer.enqueue(late(StubAnswer::json(reversedAnswer().dump())));
    directions.enqueue(late(StubAnswer::json(directionsAnswer(walkedPath))));
    tapGo();

    EXPECT_TRUE(panelShows(ordering));
    EXPECT_EQ(progress().cancelButton().title(), "Cancel");
    EXPECT_TRUE(progress().cancelButton().isEnabled());
    // Plainly in sight: inside the map screen, across most of its width, above the map.
    const QRectF screen = map->view()->bounds();
    EXPECT_TRUE(screen.contains(progress().frame())) << "panel outside the screen";
    EXPECT_GT(progress().frame().width(), screen.width() * 0.75);
    EXPECT_GE(progress().frame().height(), 44);
    EXPECT_GT(map->view()->children().indexOf(&progress()), map->view()->children().indexOf(&mapView()));

    ASSERT_TRUE(waitUntil([&] { return directions.requestCount() == 1; }));
    EXPECT_TRUE(panelShows(findingPath));
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    EXPECT_FALSE(progress().isVisible());
    EXPECT_FALSE(indicator().isVisible());
    EXPECT_TRUE(tabs->routeMode);
}

TEST_F(RouteBuildProgressTest, AFailedBuildTakesThePanelAway) {
    composeABC();
    routeServer.enqueue(StubAnswer::text("<html>busy</html>", 503));
    tapGo();
    ASSERT_TRUE(waitForAlert("Route Error"));
    EXPECT_FALSE(progress().isVisible());
    EXPECT_FALSE(tabs->routeMode);
}

TEST_F(RouteBuildProgressTest, CancelEndsRouteModeAndTheLateAnswerChangesNothing) {
    struct Case {
        const char* name;
        StubAnswer server;
        std::optional<StubAnswer> directions;  // none: the route server's answer comes late
        std::vector<std::string> stopsAfter;   // the route under composition once all is over
    };
    const std::vector<Case> cases{
        {"while ordering, a late route",
         late(StubAnswer::json(reversedAnswer().dump())),
         std::nullopt,
         {"A", "B", "C"}},
        {"while ordering, a late refusal",
         late(StubAnswer::json(R"({"error":["Too busy."]})", 503)),
         std::nullopt,
         {"A", "B", "C"}},
        // The server's order has reached the editor by then, as after a failed walking path.
        {"while finding the path, a late path",
         StubAnswer::json(reversedAnswer().dump()),
         late(StubAnswer::json(directionsAnswer(walkedPath))),
         {"C", "B", "A"}},
        {"while finding the path, a late refusal",
         StubAnswer::json(reversedAnswer().dump()),
         late(StubAnswer::json(R"({"status":"OVER_QUERY_LIMIT","routes":[]})")),
         {"C", "B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubHttpServer server;
        StubHttpServer directionsService;
        AppSettings& settings = services->settings;
        setRouteServer(settings, server.baseURL());
        settings.directionsServiceBaseURL = directionsService.baseURL();
        server.enqueue(c.server);
        // Were the late route taken, its walk would be drawn at once.
        directionsService.enqueue(c.directions ? *c.directions
                                               : StubAnswer::json(directionsAnswer(walkedPath)));
        composeABC();
        DiagnosticLines log;

        tapGo();
        if (c.directions) {
            ASSERT_TRUE(waitUntil([&] { return directionsService.requestCount() == 1; }));
            ASSERT_TRUE(panelShows(findingPath));
        } else {
            ASSERT_TRUE(panelShows(ordering));
        }
        tapCancel();

        // Route mode ends as after a failed build, but nothing is said.
        EXPECT_FALSE(tabs->routeMode);
        EXPECT_EQ(goItem().image().name(), "play");
        EXPECT_TRUE(goItem().isEnabled());
        EXPECT_FALSE(progress().isVisible());
        EXPECT_FALSE(indicator().isAnimating());
        EXPECT_TRUE(mapView().settings().scrollGestures);
        EXPECT_TRUE(mapView().markers().empty());
        EXPECT_EQ(shownAlert(), nullptr);

        ASSERT_TRUE(waitUntil([&] { return logged(log, droppedLine); }));
        drainEvents();
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_TRUE(mapView().markers().empty());
        EXPECT_TRUE(mapView().polylines().empty());
        EXPECT_FALSE(map->coordinateBounds.has_value());
        EXPECT_EQ(directionsService.requestCount(), c.directions ? 1U : 0U);
        EXPECT_FALSE(tabs->routeMode);
        EXPECT_EQ(stopTitles(), c.stopsAfter);
        EXPECT_EQ(editorRows(), 3);
    }
}

TEST_F(RouteBuildProgressTest, ABuildStartedAfterCancelTakesOnlyItsOwnAnswers) {
    composeABC();
    // The cancelled build's answer walks C, B, A; the next one's keeps A, B, C.
    routeServer.enqueue(late(StubAnswer::json(reversedAnswer().dump())));
    DiagnosticLines log;
    tapGo();
    // The late answer is the first request's once that has arrived.
    ASSERT_TRUE(waitUntil([&] { return routeServer.requestCount() == 1; }));
    tapCancel();
    ASSERT_FALSE(tabs->routeMode);

    routeServer.enqueue(StubAnswer::json(
        nlohmann::json::array({placeAnswer("a", "A", 43.731, 7.411), placeAnswer("b", "B", 43.732, 7.412),
                               placeAnswer("c", "C", 43.733, 7.413)})
            .dump()));
    directions.enqueue(StubAnswer::json(directionsAnswer(walkedPath)));
    tapGo();
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value() && logged(log, droppedLine); }));
    drainEvents();
    EXPECT_EQ(stopTitles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(directions.requestCount(), 1U);
    ASSERT_EQ(directions.requests()[0].target.rfind("/maps/api/directions/json?origin=43.731,7.411&", 0), 0U);
    EXPECT_EQ(mapView().polylines().size(), 1U);
    EXPECT_EQ(mapView().markers().size(), 3U);
    EXPECT_TRUE(tabs->routeMode);
    EXPECT_FALSE(progress().isVisible());
    EXPECT_EQ(shownAlert(), nullptr);
}

}  // namespace
}  // namespace peregra::test
