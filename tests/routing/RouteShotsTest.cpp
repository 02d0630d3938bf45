// Renders the map screen with a route and the route description offscreen for a person to look
// at (support/Screenshots.h: only with PEREGRA_SHOTS_DIR set).

#include "RouteScreenTestSupport.h"
#include "app/MainScreens.h"
#include "platform/mapview/MapLayer.h"
#include "support/Screenshots.h"

namespace peregra::test {
namespace {

// A walk from the casino down to the harbour and up to the palace.
const std::vector<platform::maps::Coordinate> walk{
    {43.73940, 7.42760}, {43.73850, 7.42700}, {43.73760, 7.42580}, {43.73640, 7.42480}, {43.73560, 7.42330},
    {43.73470, 7.42230}, {43.73380, 7.42150}, {43.73280, 7.42080}, {43.73200, 7.42020}, {43.73140, 7.41970}};

class RouteShotsTest : public RouteScreenTest {};

TEST_F(RouteShotsTest, MapScreenAndRouteDescription) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    AppSettings settings = AppSettings::current();
    const auto layer = makeBaseMap(settings);
    ASSERT_NE(layer, nullptr);
    mapView().setBaseMap(layer);
    mapView().setHidden(false);

    auto casino = cityStop("Casino", 43.7394, 7.4276);
    auto harbour = cityStop("Port Hercule", 43.7347, 7.4223);
    auto palace = cityStop("Prince's Palace", 43.7314, 7.4197);
    tabs->routePlaces->route = {casino, harbour, palace};
    routeServer.enqueue(StubAnswer::json("[]"));
    directions.enqueue(
        StubAnswer::json(directionsAnswer(pathThrough(walk), 43.7400, 7.4282, 43.7310, 7.4192)));
    tapGo();
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    QTest::mouseClick(&mapView(), Qt::LeftButton, {},
                      mapView().markerFrame(*mapView().markers()[2]).center().toPoint());
    EXPECT_TRUE(saveShot(window(), *directory, "map-screen"));

    platform::mapview::MapView::setDefaultBaseMap(layer);
    auto stored = DBRoute::copyOf(*map->responseRoute);
    stored->polylinePoints = map->polylinePoints;
    stored->coordBounds = std::make_shared<CoordinateBounds>(*map->coordinateBounds);
    auto screen = std::make_shared<RouteDescriptionViewController>();
    screen->route = stored;
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    profileStack->pushViewController(screen, false);
    EXPECT_TRUE(saveShot(window(), *directory, "route-description"));
    platform::mapview::MapView::setDefaultBaseMap(nullptr);
}

}  // namespace
}  // namespace peregra::test
