// The map screen and the user's position: hidden until a first position, then centred on it
// once; without location services it stays hidden until a drawn route shows it.
#include "RouteScreenTestSupport.h"
#include "support/DiagnosticLines.h"

namespace peregra::test {
namespace {

// These tests run the map screen with and without a source of positions. The first fixture replays
// a recorded walk and collects the diagnostic lines, starting before the base SetUp so that lines
// written while the screen is built are kept, and stopping after the base TearDown. Its test waits
// for the map to appear, then compares camera and log. The second fixture keeps the base's
// location setup and draws a route instead.
class MapLocationTest : public RouteScreenTest {
protected:
    void chooseLocationSource() override {
        platform::location::LocationManager::useReplay(std::filesystem::path(PEREGRA_DATA) /
                                                       "monaco-walk.nmea");
    }
    void SetUp() override {
        log_ = std::make_unique<DiagnosticLines>();
        RouteScreenTest::SetUp();
    }
    void TearDown() override {
        RouteScreenTest::TearDown();
        log_.reset();
    }
    std::unique_ptr<DiagnosticLines> log_;
};

TEST_F(MapLocationTest, TheFirstPositionShowsTheMapCentredOnItOnce) {
    ASSERT_TRUE(waitUntil([&] { return !mapView().isHidden(); }));
    const auto& lines = log_->lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Location status is OK."), lines.end());
    const auto located = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // A prefix test: latitudes from 43.73 to just below 43.74 match.
        return line.rfind("Location: <+43.73", 0) == 0;
    });
    ASSERT_NE(located, lines.end());
    const auto camera = mapView().camera();
    EXPECT_EQ(camera.zoom, 15.0F);
    EXPECT_NEAR(camera.target.latitude, 43.735, 0.002);
    EXPECT_NEAR(camera.target.longitude, 7.422, 0.003);
    // Updates stop after the first position: the camera does not follow the walk.
    EXPECT_FALSE(map->locationManager.isUpdating());
    // Time for the replay to offer further positions; the camera and the count of location lines
    // must not change.
    QTest::qWait(700);
    EXPECT_EQ(mapView().camera(), camera);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Location: ", 0) == 0; }),
              1);
}

class NoLocationTest : public RouteScreenTest {};

TEST_F(NoLocationTest, WithoutLocationServicesTheMapStaysHiddenUntilARouteIsDrawn) {
    drainEvents();
    EXPECT_TRUE(mapView().isHidden());
    EXPECT_EQ(map->locationManager.delegate(), nullptr);
    tabs->routePlaces->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)};
    // The empty array keeps the composed order, so the path runs from A to B.
    routeServer.enqueue(StubAnswer::json("[]"));
    directions.enqueue(StubAnswer::json(directionsAnswer(pathThrough({{43.731, 7.411}, {43.732, 7.412}}))));
    tapGo();
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    EXPECT_FALSE(mapView().isHidden()) << "the drawn route is seen";
    EXPECT_EQ(mapView().markers().size(), 2U);
    EXPECT_EQ(mapView().polylines().size(), 1U);
}

}  // namespace
}  // namespace peregra::test
