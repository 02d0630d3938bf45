/*
 * Checks the map view and the types it draws, using simulated mouse events and offscreen images.
 * Most tests build a MapView of known size with a camera on Monaco, act on it, and compare
 * positions from pointForCoordinate or markerFrame with values worked out from the view's size.
 * The projection and the line simplification are tested by themselves, without a view. Animations
 * and the location source are switched through static calls, so the tests that change them switch
 * them again before they end.
 */
#include "platform/mapview/MapView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

#include "platform/location/LocationManager.h"
#include "platform/mapview/Marker.h"
#include "platform/mapview/Polyline.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "support/Wait.h"

namespace peregra::platform::mapview {
namespace {

using maps::Coordinate;
using maps::CoordinateRect;
using maps::WebMercator;

// Used as the camera's target in many tests: in a 390 by 600 view it then projects to the middle,
// (195, 300).
const Coordinate monaco{43.7384, 7.4246};

TEST(WebMercatorTest, ProjectsAndUnprojectsTheWorld) {
    struct Case {
        Coordinate coordinate;
        double x;
        double y;
    };
    const std::vector<Case> cases{
        {{0, 0}, 0.5, 0.5},
        {{0, -180}, 0.0, 0.5},
        {{0, 180}, 1.0, 0.5},
        {{WebMercator::maxLatitude, 0}, 0.5, 0.0},
        {{-WebMercator::maxLatitude, 90}, 0.75, 1.0},
        // Inside tile 2132/1493 of zoom 12, as tile servers number the city's tiles.
        {monaco, 2132.4754 / 4096, 1493.5150 / 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coordinate.latitude << " " << c.coordinate.longitude);
        const maps::WorldPoint point = WebMercator::project(c.coordinate);
        // The expected city position is written with four decimals of a tile, so it can be off by
        // 0.00005 / 4096, about 1.2e-8, and 1e-7 leaves room for that. Its x comes from (7.4246 +
        // 180) / 360 * 4096 = 2132.4754.
        EXPECT_NEAR(point.x, c.x, 1e-7);
        EXPECT_NEAR(point.y, c.y, 1e-7);
        const Coordinate back = WebMercator::unproject(point);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.coordinate.longitude, 1e-9);
    }
    // Beyond the edge the projection pins the latitude instead of running off the plane.
    EXPECT_NEAR(WebMercator::project({89.9, 0}).y, 0.0, 1e-12);
}

TEST(MapViewTest, PointsAndCoordinatesRoundTripThroughTheCamera) {
    MapView map(QRectF(0, 0, 390, 600), CameraPosition::make(monaco.latitude, monaco.longitude, 15));
    EXPECT_NEAR(map.pointForCoordinate(monaco).x(), 195, 1e-6);
    EXPECT_NEAR(map.pointForCoordinate(monaco).y(), 300, 1e-6);
    // A corner, a point just inside the opposite corner and a fractional point: the last one would
    // fail if either direction rounded to whole pixels.
    for (const QPointF point : {QPointF(0, 0), QPointF(389, 599), QPointF(12.5, 480.25)}) {
        const QPointF back = map.pointForCoordinate(map.coordinateForPoint(point));
        EXPECT_NEAR(back.x(), point.x(), 1e-6);
        EXPECT_NEAR(back.y(), point.y(), 1e-6);
    }
    // One zoom level doubles the distance between two points on screen.
    const Coordinate east{monaco.latitude, monaco.longitude + 0.001};
    // Measured from x = 195, where the camera's target lies. The target stays the same at zoom 16,
    // so the same 195 can be subtracted after the zoom changes.
    const double at15 = map.pointForCoordinate(east).x() - 195;
    map.setCamera(CameraPosition::make(monaco.latitude, monaco.longitude, 16));
    EXPECT_NEAR(map.pointForCoordinate(east).x() - 195, 2 * at15, 1e-6);
}

TEST(MapViewTest, FittingABoundsRectangleFillsTheViewWithoutMargin) {
    // North-east corner first, then south-west. On the Mercator plane the rectangle is almost
    // square: 0.026 degrees wide, and 0.019 / cos(43.74°), about 0.0263, high in the same unit.
    // The shape of the view therefore decides which side limits the zoom.
    const CoordinateRect bounds({43.7460, 7.4350}, {43.7270, 7.4090});
    for (const QSize size : {QSize(390, 844), QSize(800, 300)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // The starting camera is far from the bounds and zoomed out, so the fit has to change both
        // target and zoom to pass.
        MapView map(QRectF(QPointF(0, 0), QSizeF(size)), CameraPosition::make(0, 0, 3));
        map.fitBounds(bounds);
        const QPointF northEast = map.pointForCoordinate(bounds.northEast);
        const QPointF southWest = map.pointForCoordinate(bounds.southWest);
        // Both corners inside, and the rectangle touches two opposite edges of the view.
        const double width = northEast.x() - southWest.x();
        // Screen y grows downwards while latitude grows upwards, so the southern corner has the
        // larger y and this difference is positive.
        const double height = southWest.y() - northEast.y();
        EXPECT_LE(width, size.width() + 0.01);
        EXPECT_LE(height, size.height() + 0.01);
        // The larger of the two ratios is the side that limits the zoom. It must reach 1, while
        // the other side may stay short of its edges.
        EXPECT_NEAR(std::max(width / size.width(), height / size.height()), 1.0, 1e-5);
        EXPECT_NEAR((northEast.x() + southWest.x()) / 2, size.width() / 2.0, 1e-3);
        EXPECT_NEAR((northEast.y() + southWest.y()) / 2, size.height() / 2.0, 1e-3);
    }
    // The narrow window is limited by width, the wide one by height: two different zooms.
    MapView tall(QRectF(0, 0, 390, 844), {});
    MapView wide(QRectF(0, 0, 800, 300), {});
    EXPECT_NE(tall.cameraFitting(bounds).zoom, wide.cameraFitting(bounds).zoom);
    // A rectangle of one point goes to the closest zoom rather than dividing by zero.
    EXPECT_EQ(tall.cameraFitting(CoordinateRect(monaco, monaco)).zoom, MapView::maxZoom);
}

TEST(MapViewTest, FittingWithPaddingKeepsThePaddedEdgesFree) {
    const CoordinateRect bounds({43.7460, 7.4350}, {43.7270, 7.4090});
    struct Case {
        QSize size;
        QMarginsF padding;
    };
    // Margins are left, top, right, bottom. The first case leaves an area of 363 by 797 centred on
    // (195, 441.5), and the third one of 340 by 160 centred on (170, 180), so a fit that ignored
    // uneven padding would miss the centre.
    for (const Case& c : {Case{QSize(390, 844), QMarginsF(13.5, 43, 13.5, 4)},
                          Case{QSize(800, 300), QMarginsF(13.5, 43, 13.5, 4)},
                          Case{QSize(390, 260), QMarginsF(0, 100, 50, 0)},
                          // Padding larger than the view leaves a point of room, not a negative one.
                          Case{QSize(40, 40), QMarginsF(30, 30, 30, 30)}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " padded "
                                        << c.padding.left() << "," << c.padding.top());
        MapView map(QRectF(QPointF(0, 0), QSizeF(c.size)), CameraPosition::make(0, 0, 3));
        map.fitBounds(bounds, c.padding);
        const QPointF northEast = map.pointForCoordinate(bounds.northEast);
        const QPointF southWest = map.pointForCoordinate(bounds.southWest);
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(c.size)).marginsRemoved(c.padding);
        // Only the last case comes here: 40 - 60 gives an area of -20 by -20, which has no edges
        // to compare with. What remains to check is that the zoom did not fall below its minimum.
        if (area.width() <= 1 || area.height() <= 1) {
            EXPECT_GE(map.camera().zoom, MapView::minZoom);
            continue;
        }
        // Never a hair past the padded area, and touching two of its opposite edges.
        EXPECT_GE(southWest.x(), area.left() - 1e-6);
        EXPECT_LE(northEast.x(), area.right() + 1e-6);
        EXPECT_GE(northEast.y(), area.top() - 1e-6);
        EXPECT_LE(southWest.y(), area.bottom() + 1e-6);
        const double width = northEast.x() - southWest.x();
        const double height = southWest.y() - northEast.y();
        EXPECT_NEAR(std::max(width / area.width(), height / area.height()), 1.0, 1e-5);
        EXPECT_NEAR((northEast.x() + southWest.x()) / 2, area.center().x(), 1e-3);
        EXPECT_NEAR((northEast.y() + southWest.y()) / 2, area.center().y(), 1e-3);
    }
}

// Stands in for an application's delegate and records what the map reports. It keeps plain
// pointers, which tests compare with their own markers to tell which one was tapped; the markers
// stay alive through the shared pointers the tests hold.
class RecordingDelegate : public MapViewDelegate {
public:
    void didTapInfoWindowOfMarker(MapView&, Marker& marker) override { windowTaps.push_back(&marker); }
    void didTapAtCoordinate(MapView&, const Coordinate&) override { ++mapTaps; }
    std::vector<Marker*> windowTaps;
    int mapTaps = 0;
};

TEST(MapViewTest, AnInformationWindowNearAnEdgeIsShiftedOntoTheMap) {
    // A small map, as the route preview is, and a marker's point at each edge and corner.
    const QSizeF size(390, 260);
    struct Case {
        const char* name;
        QPointF point;  // where the marker's point lies in the view
        bool above;     // the window stays above the marker
    };
    // With the marker's point at y = 30 or 44 there is no room for the window above the pin, so it
    // is expected below. In the other cases it stays above and at most shifts sideways.
    for (const Case& c : {Case{"middle", {195, 150}, true}, Case{"left edge", {2, 150}, true},
                          Case{"right edge", {388, 150}, true}, Case{"top edge", {195, 30}, false},
                          Case{"top left corner", {10, 44}, false}, Case{"top right corner", {385, 44}, false},
                          Case{"bottom edge", {195, 259}, true}, Case{"bottom right corner", {389, 259}, true}}) {
        SCOPED_TRACE(c.name);
        MapView map(QRectF(QPointF(0, 0), size), CameraPosition::make(monaco.latitude, monaco.longitude, 16));
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        // The coordinate is derived from the wanted screen point, so the camera must already be
        // final here; moving it later would take the marker off its edge.
        auto marker = std::make_shared<Marker>(map.coordinateForPoint(c.point));
        // Long enough to make the window wide, so that centring it on a marker near a side would
        // push it off the map.
        marker->title = "Musée Océanographique de Monaco, the aquarium on the rock";
        marker->snippet = "Avenue Saint-Martin, 98000 Monaco";
        map.addMarker(marker);
        map.setSelectedMarker(marker);
        map.show();
        const auto window = map.infoWindowFrame();
        ASSERT_TRUE(window.has_value());
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(*window))
            << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
        const QRectF pin = map.markerFrame(*marker);
        if (c.above) {
            EXPECT_LE(window->bottom(), pin.top());
        } else {
            EXPECT_GE(window->top(), pin.bottom());
        }
        // Still the marker's window: it spans the marker's point where the view lets it.
        EXPECT_LE(window->left(), std::max(4.0, pin.center().x()));
        EXPECT_GE(window->right(), std::min(size.width() - 4, pin.center().x()));
        // Clicking the middle of the reported frame shows that hit testing uses the shifted
        // position too. Map and delegate are new in each round, so one tap is the whole count.
        QTest::mouseClick(&map, Qt::LeftButton, {}, window->center().toPoint());
        EXPECT_EQ(delegate.windowTaps.size(), 1U);
    }
}

TEST(MapViewTest, ATapOnAMarkerOpensItsWindowAndATapOnTheWindowReachesTheDelegate) {
    MapView map(QRectF(0, 0, 390, 600), CameraPosition::make(monaco.latitude, monaco.longitude, 16));
    RecordingDelegate delegate;
    map.setDelegate(&delegate);
    auto first = std::make_shared<Marker>(monaco);
    first->title = "Palace";
    first->snippet = "Place du Palais";
    first->userData = 7;
    // Placed south of the first marker, so that the two pins can be tapped separately.
    auto second = std::make_shared<Marker>(Coordinate{monaco.latitude - 0.002, monaco.longitude});
    second->title = "Harbour";
    map.addMarker(first);
    map.addMarker(second);
    map.show();

    const auto tap = [&](const QPointF& at) { QTest::mouseClick(&map, Qt::LeftButton, {}, at.toPoint()); };
    tap(map.markerFrame(*first).center());
    // Stops the test if nothing was selected, because the steps below dereference the window's
    // frame, which exists only while a window is open.
    ASSERT_EQ(map.selectedMarker(), first.get());
    ASSERT_TRUE(map.infoWindowFrame().has_value());
    EXPECT_TRUE(delegate.windowTaps.empty());
    // The window sits above its pin.
    EXPECT_LT(map.infoWindowFrame()->bottom(), map.markerFrame(*first).top());

    tap(map.infoWindowFrame()->center());
    ASSERT_EQ(delegate.windowTaps.size(), 1U);
    // any_cast throws unless the stored type is exactly int, so this checks the type of the user
    // data along with its value.
    EXPECT_EQ(std::any_cast<int>(delegate.windowTaps[0]->userData), 7);

    tap(map.markerFrame(*second).center());
    EXPECT_EQ(map.selectedMarker(), second.get());
    tap(map.infoWindowFrame()->center());
    ASSERT_EQ(delegate.windowTaps.size(), 2U);
    EXPECT_EQ(delegate.windowTaps[1], second.get());

    // Away from both: the window closes and no window tap is reported.
    tap(QPointF(20, 20));
    EXPECT_EQ(map.selectedMarker(), nullptr);
    // One tap in total: the earlier taps on pins and windows were not reported as taps on the map
    // as well.
    EXPECT_EQ(delegate.mapTaps, 1);
    EXPECT_EQ(delegate.windowTaps.size(), 2U);

    map.clear();
    EXPECT_TRUE(map.markers().empty());
    // Ten points above where the first marker's point was, which its pin used to cover. A marker
    // that was still hit after clear() would be selected again here.
    tap(QPointF(195, 290));
    EXPECT_EQ(map.selectedMarker(), nullptr);
}

TEST(MapViewTest, GesturesMoveTheMapOnlyWhileTheirFlagsAreOn) {
    MapView map(QRectF(0, 0, 390, 600), CameraPosition::make(monaco.latitude, monaco.longitude, 15));
    map.show();
    // Presses at (100, 100), moves in two steps and releases at (160, 140), a shift of 60 to the
    // right and 40 down.
    const auto drag = [&] {
        QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&map, QPoint(130, 110));
        QTest::mouseMove(&map, QPoint(160, 140));
        QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(160, 140));
    };
    const auto doubleClick = [&] { QTest::mouseDClick(&map, Qt::LeftButton, {}, QPoint(195, 300)); };

    map.setAllGesturesEnabled(false);
    // A copy taken before any gesture. The later steps compare with it too, since the blocked
    // gestures leave the camera equal to it.
    const CameraPosition still = map.camera();
    drag();
    doubleClick();
    EXPECT_EQ(map.camera(), still);

    map.setScrollGestures(true);
    drag();
    // The map follows the finger: what was under (100, 100) is now under (160, 140).
    EXPECT_EQ(map.camera().zoom, still.zoom);
    // Pulling the map right and down brings land from the west and north into the middle, so the
    // target's longitude falls and its latitude rises.
    EXPECT_LT(map.camera().target.longitude, still.target.longitude);
    EXPECT_GT(map.camera().target.latitude, still.target.latitude);

    map.setZoomGestures(true);
    doubleClick();
    EXPECT_FLOAT_EQ(map.camera().zoom, still.zoom + 1);
}

TEST(MapViewTest, AnimatedCameraEndsWhereAsked) {
    MapView map(QRectF(0, 0, 390, 600), CameraPosition::make(0, 0, 3));
    const CameraPosition target = CameraPosition::make(monaco.latitude, monaco.longitude, 15);
    // The switch is static and so not tied to this map; it is turned off again below so that later
    // tests do not run with animations.
    ui::View::setAnimationsEnabled(true);
    map.animateToCamera(target);
    EXPECT_TRUE(map.isAnimatingCamera());
    // Waits by running the event loop, which the animation needs to advance, and gives up after
    // 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !map.isAnimatingCamera(); }, 3000));
    ui::View::setAnimationsEnabled(false);
    EXPECT_NEAR(map.camera().target.latitude, target.target.latitude, 1e-9);
    EXPECT_NEAR(map.camera().target.longitude, target.target.longitude, 1e-9);
    EXPECT_EQ(map.camera().zoom, target.zoom);
    // A camera set at once stops a glide under way.
    map.animateToCamera(CameraPosition::make(0, 0, 3));
    map.setCamera(target);
    EXPECT_FALSE(map.isAnimatingCamera());
}

TEST(MapViewTest, FollowsItsParentsSize) {
    ui::View parent(QRectF(0, 0, 390, 844));
    auto* map = new MapView(parent.bounds(), {}, &parent);
    // Both sizes are flexible, so the map takes the parent's whole change, from 390 by 844 to 600
    // by 400, and goes on filling it.
    map->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    parent.show();
    parent.setSize(600, 400);
    EXPECT_EQ(map->size(), QSize(600, 400));
    map->setMyLocationButton(true);
    EXPECT_TRUE(map->rect().contains(map->myLocationButton()->geometry()));
}

TEST(PolylineTest, SimplifiesPerZoomAndKeepsEveryBend) {
    // A straight run of many points collapses to its ends; a zig-zag of about 2 m survives only
    // at zooms where 2 m is more than half a point.
    std::vector<Coordinate> straight;
    std::vector<Coordinate> zigzag;
    for (int i = 0; i <= 1000; ++i) {
        straight.push_back({monaco.latitude, monaco.longitude + i * 1e-5});
        // Latitude alternates by 2e-5 degrees, about 2.2 m, between points that lie 1e-4 degrees
        // of longitude, about 8 m, apart. Every point is thus a bend, and at zoom 20 all 1001 have
        // to be kept.
        zigzag.push_back({monaco.latitude + (i % 2) * 2e-5, monaco.longitude + i * 1e-4});
    }
    EXPECT_EQ(Polyline(straight).level(17).points.size(), 2U);
    const Polyline bendy(zigzag);
    EXPECT_EQ(bendy.level(10).points.size(), 2U);
    EXPECT_EQ(bendy.level(20).points.size(), zigzag.size());
    // Runs cover the kept points in order, each sharing its first point with the one before.
    const Polyline::Level& level = bendy.level(20);
    ASSERT_FALSE(level.runs.empty());
    // Both `first` and `last` are indexes into the kept points, and both belong to the run. Runs 0
    // to 3 and 3 to 6 join without a gap, whereas a second run starting at 4 would lose the
    // segment from 3 to 4.
    EXPECT_EQ(level.runs.front().first, 0U);
    EXPECT_EQ(level.runs.back().last, level.points.size() - 1);
    for (std::size_t i = 1; i < level.runs.size(); ++i)
        EXPECT_EQ(level.runs[i].first, level.runs[i - 1].last);
}

TEST(MapViewTest, DrawsPathsMarkersAndTheUsersPosition) {
    MapView map(QRectF(0, 0, 200, 200), CameraPosition::make(monaco.latitude, monaco.longitude, 16));
    auto path = std::make_shared<Polyline>(std::vector<Coordinate>{
        {monaco.latitude, monaco.longitude - 0.01}, {monaco.latitude, monaco.longitude + 0.01}});
    // The path runs along the camera's latitude, at y = 100. With a width of 4 it covers y from 98
    // to 102, so the pixel read at (20, 100) lies fully inside the stroke and has its exact
    // colour.
    path->strokeWidth = 4;
    path->strokeColor = QColor(0, 0, 255);
    map.addPolyline(path);
    // South of the path, with the user's position north of it. Both lie at x = 100, well away from
    // the pixel where the path is read.
    auto marker = std::make_shared<Marker>(Coordinate{monaco.latitude - 0.0004, monaco.longitude});
    marker->icon = Marker::markerImage(Qt::green);
    map.addMarker(marker);
    map.setMyLocationEnabled(true);
    map.setMyLocation(Coordinate{monaco.latitude + 0.0005, monaco.longitude});

    QImage frame(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    map.render(painter);
    painter.end();
    // The path crosses the middle; the pin's head sits above its tip; the dot at the position.
    EXPECT_EQ(frame.pixelColor(20, 100), QColor(0, 0, 255));
    const QPointF head = map.markerFrame(*marker).topLeft() + QPointF(Marker::pinWidth / 2, 6);
    // Limits rather than exact colours, so that shading or smoothed edges in the pin and the dot
    // do not matter.
    EXPECT_GT(frame.pixelColor(head.toPoint()).green(), 200);
    EXPECT_LT(frame.pixelColor(head.toPoint()).red(), 60);
    const QPointF dot = map.pointForCoordinate(*map.myLocation());
    EXPECT_GT(frame.pixelColor(dot.toPoint()).blue(), 200);
    EXPECT_LT(frame.pixelColor(dot.toPoint()).red(), 120);

    // Moved off to the side, none of it is drawn.
    map.setCamera(CameraPosition::make(monaco.latitude + 1, monaco.longitude, 16));
    QImage empty(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter again(&empty);
    map.render(again);
    again.end();
    EXPECT_EQ(empty.pixelColor(20, 100), empty.pixelColor(100, 100));
}

TEST(MapViewTest, TheMyLocationLayerFollowsTheUsersPosition) {
    // Chosen before the layer is turned on, so that its positions come from the recorded walk and
    // do not depend on the machine running the test.
    location::LocationManager::useReplay(std::filesystem::path(PEREGRA_DATA) / "monaco-walk.nmea");
    MapView map(QRectF(0, 0, 390, 600), CameraPosition::make(monaco.latitude, monaco.longitude, 15));
    map.setMyLocationEnabled(true);
    EXPECT_TRUE(test::waitUntil([&] { return map.myLocation().has_value(); }));
    // An EXPECT lets the test go on after a failure, so this ASSERT is what protects the
    // dereference below from an empty position.
    ASSERT_TRUE(map.myLocation().has_value());
    EXPECT_NEAR(map.myLocation()->latitude, 43.736, 0.002);
    map.setMyLocationEnabled(false);
    location::LocationManager::useSystemSource();
}

}  // namespace
}  // namespace peregra::platform::mapview
