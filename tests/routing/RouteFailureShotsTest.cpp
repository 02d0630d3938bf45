// Renders the map screen while a route is being built, a failed build's alert and the alert of a
// navigation link nothing could open, for a person to look at (support/Screenshots.h: only with
// PEREGRA_SHOTS_DIR set).
#include <QTest>

#include "RouteScreenTestSupport.h"
#include "app/MainScreens.h"
#include "platform/mapview/MapLayer.h"
#include "platform/ui/Button.h"
#include "routing/RouteProgressView.h"
#include "support/Screenshots.h"

namespace peregra::test {
namespace {

// One test takes three shots in a row on the same map screen, so each build has to be over, and
// its alert closed, before the next begins.
class RouteFailureShotsTest : public RouteScreenTest {
protected:
    // Also composes the three stops that every build in the test starts from.
    void showCity() {
        const auto layer = makeBaseMap(services->settings);
        ASSERT_NE(layer, nullptr);
        mapView().setBaseMap(layer);
        mapView().setCamera(platform::mapview::CameraPosition::make(43.7350, 7.4230, 15));
        mapView().setHidden(false);
        tabs->routePlaces->route = {cityStop("Casino", 43.7394, 7.4276),
                                    cityStop("Port Hercule", 43.7347, 7.4223),
                                    cityStop("Prince's Palace", 43.7314, 7.4197)};
    }
};

TEST_F(RouteFailureShotsTest, BuildProgressAndFailureAlerts) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    showCity();
    StubAnswer slow = StubAnswer::json("[]");
    // Half a second without an answer keeps the build in progress while the shot is saved and
    // Cancel is clicked.
    slow.delay = std::chrono::milliseconds(500);
    routeServer.enqueue(slow);
    tapGo();
    RouteProgressView* progress = map->progressView();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->isVisible());
    EXPECT_TRUE(saveShot(window(), *directory, "route-build-progress"));
    QTest::mouseClick(progress->cancelButton().qButton(), Qt::LeftButton);
    // Route mode must be off here, or the next tap on go would not start a new build.
    ASSERT_FALSE(tabs->routeMode);

    routeServer.enqueue(
        StubAnswer::json(R"({"error":["The route cannot be ordered: no place of the tag is left."]})", 422));
    tapGo();
    ASSERT_TRUE(waitForAlert("Route Error"));
    EXPECT_TRUE(saveShot(window(), *directory, "route-error-alert"));
    ASSERT_TRUE(tapAlert("Ok"));

    // Refuses every link, so the hand-off below ends in the alert.
    useLinkOpener([](const std::string&) { return false; });
    // An empty list does not stop the build: it still goes on to ask for directions.
    routeServer.enqueue(StubAnswer::json("[]"));
    // The corners enclose all three stops, whose latitudes run from 43.7314 to 43.7394 and
    // longitudes from 7.4197 to 7.4276.
    directions.enqueue(StubAnswer::json(
        directionsAnswer(pathThrough({{43.7394, 7.4276}, {43.7347, 7.4223}, {43.7314, 7.4197}}), 43.7400,
                         7.4282, 43.7310, 7.4192)));
    ASSERT_TRUE(waitUntil([&] { return shownAlert() == nullptr; }));
    tapGo();
    // The bounds are set once the path has arrived, and only then is the hand-off button pressed.
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    ui::Button* handOff = map->googleButton();
    ASSERT_NE(handOff, nullptr);
    QTest::mouseClick(handOff->qButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForAlert("Cannot open the navigation link"));
    EXPECT_TRUE(saveShot(window(), *directory, "navigation-link-alert"));
}

}  // namespace
}  // namespace peregra::test
