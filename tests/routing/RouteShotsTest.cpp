// Renders the map screen with a route and the route description offscreen to PNG files for a
// person to look at. Not part of the normal run:
//   routing_tests --gtest_also_run_disabled_tests --gtest_filter='*Shots*'
// writes to $PEREGRA_SHOTS_DIR, else to shots/ at the top of the source tree (ignored by git).
#include <QDir>

#include "RouteScreenTestSupport.h"
#include "app/MainScreens.h"
#include "platform/mapview/MapLayer.h"

namespace peregra::test {
namespace {

QString shotsDirectory() {
    const QString chosen = qEnvironmentVariable("PEREGRA_SHOTS_DIR");
    const QString dir = chosen.isEmpty() ? QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../shots") : chosen;
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void shot(const char* name) {
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui::Application::shared()->window().grab().save(shotsDirectory() + "/" + name + ".png"));
}

// A walk from the casino down to the harbour and up to the palace.
const std::vector<platform::maps::Coordinate> walk{
    {43.73940, 7.42760}, {43.73850, 7.42700}, {43.73760, 7.42580}, {43.73640, 7.42480}, {43.73560, 7.42330},
    {43.73470, 7.42230}, {43.73380, 7.42150}, {43.73280, 7.42080}, {43.73200, 7.42020}, {43.73140, 7.41970}};

class RouteShotsTest : public RouteScreenTest {};

TEST_F(RouteShotsTest, DISABLED_MapScreenAndRouteDescription) {
    AppSettings settings = AppSettings::current();
    const auto layer = makeBaseMap(settings);
    ASSERT_NE(layer, nullptr);
    mapView().setBaseMap(layer);
    mapView().setHidden(false);

    auto casino = placeStop("Casino", 43.7394, 7.4276);
    auto harbour = placeStop("Port Hercule", 43.7347, 7.4223);
    auto palace = placeStop("Prince's Palace", 43.7314, 7.4197);
    tabs->routePlaces->route = {casino, harbour, palace};
    routeServer.enqueue(StubAnswer::json("[]"));
    directions.enqueue(
        StubAnswer::json(directionsAnswer(pathThrough(walk), 43.7400, 7.4282, 43.7310, 7.4192)));
    tapGo();
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    QTest::mouseClick(&mapView(), Qt::LeftButton, {},
                      mapView().markerFrame(*mapView().markers()[2]).center().toPoint());
    shot("map-screen");

    platform::mapview::MapView::setDefaultBaseMap(layer);
    auto stored = DBRoute::copyOf(*map->responseRoute);
    stored->polylinePoints = map->polylinePoints;
    stored->coordBounds = std::make_shared<CoordinateBounds>(*map->coordinateBounds);
    auto screen = std::make_shared<RouteDescriptionViewController>();
    screen->route = stored;
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    profileStack->pushViewController(screen, false);
    shot("route-description");
    platform::mapview::MapView::setDefaultBaseMap(nullptr);
}

}  // namespace
}  // namespace peregra::test
