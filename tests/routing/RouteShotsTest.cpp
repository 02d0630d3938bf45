// Renders the map screen with a route and the route description offscreen for a person to look
// at (support/Screenshots.h: only with PEREGRA_SHOTS_DIR set).

#include <cmath>

#include "RouteScreenTestSupport.h"
#include "app/MainScreens.h"
#include "platform/mapview/MapLayer.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace peregra::test {
namespace {

// A walk from the casino down to the harbour and up to the palace.
const std::vector<platform::maps::Coordinate> walk{
    {43.73940, 7.42760}, {43.73850, 7.42700}, {43.73760, 7.42580}, {43.73640, 7.42480}, {43.73560, 7.42330},
    {43.73470, 7.42230}, {43.73380, 7.42150}, {43.73280, 7.42080}, {43.73200, 7.42020}, {43.73140, 7.41970}};

class RouteShotsTest : public RouteScreenTest {};

TEST_F(RouteShotsTest, MapScreenAndRouteDescription) {
    // The macro also declares `directory`, which each saveShot below dereferences, so it has to
    // come before them.
    PEREGRA_SHOTS_OR_SKIP(directory);
    const auto layer = makeBaseMap(services->settings);
    ASSERT_NE(layer, nullptr);
    mapView().setBaseMap(layer);
    mapView().setHidden(false);

    auto casino = cityStop("Casino", 43.7394, 7.4276);
    auto harbour = cityStop("Port Hercule", 43.7347, 7.4223);
    auto palace = cityStop("Prince's Palace", 43.7314, 7.4197);
    tabs->routePlaces->route = {casino, harbour, palace};
    // Both answers are queued before the tap, because tapping Go is what sends the requests.
    routeServer.enqueue(StubAnswer::json("[]"));
    directions.enqueue(
        StubAnswer::json(directionsAnswer(pathThrough(walk), 43.7400, 7.4282, 43.7310, 7.4192)));
    tapGo();
    // Bounds appear once the directions answer has been taken in; the copy for the description
    // further down dereferences them and responseRoute, so it cannot run before this.
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    QTest::mouseClick(&mapView(), Qt::LeftButton, {},
                      mapView().markerFrame(*mapView().markers()[2]).center().toPoint());
    EXPECT_TRUE(saveShot(window(), *directory, "map-screen"));

    // The description screen is given only `services`, so the layer has to be there before the
    // screen is made; the map screen got its layer directly.
    services->baseMap = layer;
    // The record takes the path and bounds the map screen already holds. With a stored path the
    // description draws without asking the directions service, for which no second answer is
    // queued.
    auto stored = DBRoute::copyOf(*map->responseRoute);
    stored->polylinePoints = map->polylinePoints;
    stored->coordBounds = std::make_shared<CoordinateBounds>(*map->coordinateBounds);
    auto* screen = new RouteDescriptionViewController(services);
    screen->route = stored;
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    profileStack->pushViewController(screen, false);
    EXPECT_TRUE(saveShot(window(), *directory, "route-description"));
}

TEST_F(RouteShotsTest, OddRoutesFiguresNumbersAndWindows) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    const auto layer = makeBaseMap(services->settings);
    ASSERT_NE(layer, nullptr);
    mapView().setBaseMap(layer);
    mapView().setHidden(false);
    // A fixed time keeps the arrival figure the same in every run; the description screen below
    // gets the same clock.
    map->clock = [] { return QDateTime(QDate(2024, 5, 17), QTime(16, 44)); };

    // Thirty stops on a loop round the harbour, long titles, the second stop where the first is
    // (a leg of 0 m).
    std::vector<std::shared_ptr<PlaceRoute>> stops;
    std::vector<platform::maps::Coordinate> loop;
    std::vector<std::pair<double, double>> legs;
    for (int i = 0; i < 30; ++i) {
        // Stops lie 12° apart, except that i = 1 reuses angle 0: stops 1 and 2 both sit at
        // 43.7350, 7.4292, and stop 3 follows at 24°.
        const double angle = 2 * 3.14159265 * (i == 1 ? 0 : i) / 30;
        const double latitude = 43.7350 + 0.0045 * std::sin(angle), longitude = 7.4230 + 0.0062 * std::cos(angle);
        std::string title = "Stop " + std::to_string(i + 1);
        // True for i = 3, 10, 17 and 24, that is stops 4, 11, 18 and 25.
        if (i % 7 == 3) title = "The very long name of a small square by the harbour, number " + std::to_string(i + 1);
        stops.push_back(cityStop(title, latitude, longitude));
        loop.push_back({latitude, longitude});
        // Each leg ends at stop i, so the first stop adds none and 30 stops give 29 legs; a count
        // that doesn't match the stops would leave the bar without figures. Leg i = 2 is 125 m and
        // 94 s, the last one 395 m and 283 s.
        if (i > 0) legs.push_back({i == 1 ? 0.0 : 105.0 + 10 * i, i == 1 ? 0.0 : 80.0 + 7 * i});
    }
    tabs->routePlaces->route = stops;
    routeServer.enqueue(StubAnswer::json("[]"));
    // These bounds are the loop's centre plus and minus its radii: 43.7350 ± 0.0045 and 7.4230 ±
    // 0.0062.
    directions.enqueue(StubAnswer::json(
        directionsAnswerWithLegs(pathThrough(loop), legs, 43.7395, 7.4292, 43.7305, 7.4168)));
    tapGo();
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    // The window of a long-titled stop at the map's edge.
    const auto& markers = mapView().markers();
    // For i = 24 the angle is 288°, which puts the stop at about latitude 43.7307, just above the
    // southern bound of 43.7305.
    QTest::mouseClick(&mapView(), Qt::LeftButton, {}, mapView().markerFrame(*markers[24]).center().toPoint());
    EXPECT_TRUE(saveShot(window(), *directory, "odd-map-30-stops"));

    services->baseMap = layer;
    auto stored = DBRoute::copyOf(*map->responseRoute);
    stored->polylinePoints = map->polylinePoints;
    stored->coordBounds = std::make_shared<CoordinateBounds>(*map->coordinateBounds);
    // With the legs kept, the rows show the answer's own distances and times; without them the
    // figures would be worked out from the path.
    stored->legs = map->legs;
    auto* screen = new RouteDescriptionViewController(services);
    screen->route = stored;
    screen->clock = map->clock;
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    profileStack->pushViewController(screen, false);
    EXPECT_TRUE(saveShot(window(), *directory, "odd-description-30-stops"));
    // Moves the same list down by 432 + 102 = 534, after the unscrolled shot has been saved.
    screen->tableView->setContentOffset(QPointF(0, 4 * 108 + 3 * 34));
    EXPECT_TRUE(saveShot(window(), *directory, "odd-description-scrolled"));
}

}  // namespace
}  // namespace peregra::test
