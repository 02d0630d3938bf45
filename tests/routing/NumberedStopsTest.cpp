// Every stop of a drawn route carries its number: on its marker, in its information window's
// title and on its card in the route description.
#include <QImage>
#include <QPainter>

#include "RouteScreenTestSupport.h"
#include "places/PlaceCardViewCell.h"
#include "platform/mapview/Marker.h"
#include "platform/ui/TableView.h"
#include "routing/StopNumberBadge.h"
#include "support/Screenshots.h"

namespace peregra::test {
namespace {

using platform::mapview::Marker;

// Gives a route of five stops to two screens and checks that the stop at index i shows the number
// i + 1. On the map screen, where the route is drawn from stubbed answers, the markers' icons and
// titles are compared with expected ones, and a picture of the map is searched for white digits.
// The description screen gets a kept route directly, and its cards and preview markers must show
// the same numbers and colours.
const std::string path = pathThrough({{43.7300, 7.4100}, {43.7350, 7.4200}, {43.7400, 7.4300}});

std::vector<std::shared_ptr<PlaceRoute>> fiveStops() {
    // The third stop has no title on purpose: its marker's title must then be the bare "3",
    // without a dot after it.
    return {cityStop("Casino", 43.731, 7.411), cityStop("Opera", 43.732, 7.413), cityStop("", 43.733, 7.415),
            cityStop("Harbour", 43.734, 7.417), cityStop("Palace", 43.735, 7.419)};
}

class NumberedStopsTest : public RouteScreenTest {
protected:
    void build(std::vector<std::shared_ptr<PlaceRoute>> stops) {
        tabs->routePlaces->route = std::move(stops);
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(StubAnswer::json(directionsAnswer(path)));
        tapGo();
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        // The tests click on the map view and paint it, so it is made visible here whatever state
        // the drawing left it in.
        mapView().setHidden(false);
        drainEvents();
    }
};

TEST_F(NumberedStopsTest, MarkersCarryTheirNumberOnTheirColourAndInTheirTitle) {
    build(fiveStops());
    const auto& markers = mapView().markers();
    ASSERT_EQ(markers.size(), 5U);
    const std::vector<std::string> titles{"1. Casino", "2. Opera", "3", "4. Harbour", "5. Palace"};
    for (std::size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(i);
        // Drawing the expected icon anew checks the colour and the digits in one comparison.
        EXPECT_EQ(markers[i]->icon,
                  Marker::markerImage(routeStyle::stopColor(i, 5), QString::number(static_cast<int>(i) + 1)));
        EXPECT_EQ(markers[i]->title, titles[i]);
        // Compares pointers: the marker must carry the very stop object of the drawn route.
        // any_cast throws if the user data holds another type.
        EXPECT_EQ(std::any_cast<std::shared_ptr<PlaceRoute>>(markers[i]->userData), map->responseRoute->route[i]);
    }
    EXPECT_EQ(routeStyle::stopColor(0, 5), routeStyle::firstStopColor());
    EXPECT_EQ(routeStyle::stopColor(2, 5), routeStyle::middleStopColor());
    EXPECT_EQ(routeStyle::stopColor(4, 5), routeStyle::lastStopColor());

    // The open window's title starts with the number.
    QTest::mouseClick(&mapView(), Qt::LeftButton, {}, mapView().markerFrame(*markers[3]).center().toPoint());
    // The click went to the middle of the fourth marker's frame, so that marker and no neighbour
    // must be selected.
    ASSERT_EQ(mapView().selectedMarker(), markers[3].get());
    EXPECT_EQ(mapView().selectedMarker()->title.rfind("4. ", 0), 0U);
}

// The share of a marker head's pixels that are white (the digits), in a picture of the map.
double whiteShare(const QImage& picture, const QRectF& markerFrame) {
    // The square is set in from the frame so that it covers the head and not the ground around the
    // pin, which could be white too.
    const QRectF head(markerFrame.left() + 5, markerFrame.top() + 4, Marker::pinWidth - 10, Marker::pinWidth - 10);
    int white = 0, all = 0;
    // The frame is in points and the picture has two pixels to a point, hence the doubling;
    // pixelColor() counts in pixels.
    for (int y = static_cast<int>(head.top() * 2); y < static_cast<int>(head.bottom() * 2); ++y) {
        for (int x = static_cast<int>(head.left() * 2); x < static_cast<int>(head.right() * 2); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            ++all;
            // The limit is below 255 because the smoothed edges of the digits are not pure white.
            if (pixel.red() > 235 && pixel.green() > 235 && pixel.blue() > 235) ++white;
        }
    }
    return all > 0 ? static_cast<double>(white) / all : 0;
}

TEST_F(NumberedStopsTest, TheNumbersShowInAPictureOfTheMap) {
    build(fiveStops());
    // One pin without a number beside them, to tell digits from the pin itself.
    auto plain = std::make_shared<Marker>(platform::maps::Coordinate{43.7335, 7.4195});
    // It has the colour of the middle stops, so a number is all that sets it apart from them.
    plain->icon = Marker::markerImage(routeStyle::middleStopColor());
    mapView().addMarker(plain);
    drainEvents();

    // Twice the size together with a pixel ratio of 2 lets the map paint in its own points while
    // the digits get twice the detail.
    QImage picture(mapView().size() * 2, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so it is filled before anything is painted.
    picture.fill(Qt::white);
    {
        // The block ends the painter before the picture is saved and read.
        QPainter painter(&picture);
        mapView().render(painter);
    }
    if (const auto directory = shotsDirectory()) picture.save(*directory + "/numbered-markers.png");

    // The bare pin has almost no white in its head, so a share above 0.06 in the loop below must
    // come from digits.
    EXPECT_LT(whiteShare(picture, mapView().markerFrame(*plain)), 0.01);
    std::vector<QImage> heads;
    // The loop stops at 5 because the bare pin was added after the route's markers.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QRectF frame = mapView().markerFrame(*mapView().markers()[i]);
        EXPECT_GT(whiteShare(picture, frame), 0.06) << "white digits in the head";
        // copy() wants whole pixels, so the frame is doubled and then rounded.
        heads.push_back(picture.copy(QRectF(frame.topLeft() * 2, frame.size() * 2).toRect()));
    }
    // The three red ones differ only by their numbers, and they do differ.
    EXPECT_NE(heads[1], heads[2]);
    EXPECT_NE(heads[2], heads[3]);
}

TEST_F(NumberedStopsTest, TheDescriptionsCardsCarryTheSameNumbers) {
    auto kept = std::make_shared<DBRoute>();
    kept->route = fiveStops();
    // No answers are queued in this test: the kept route brings its own line.
    kept->polylinePoints = path;
    auto* screen = new RouteDescriptionViewController(services);
    screen->route = kept;
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    profileStack->pushViewController(screen, false);
    drainEvents();
    ui::TableView& table = *screen->tableView;
    int cards = 0;
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
        const auto stop = screen->stopOfRow(row);
        // Rows that stand for no stop are passed over. The count of cards after the loop makes
        // sure that not all rows were.
        if (!stop) continue;
        // Asks the screen for the cell instead of the table, so rows outside the visible area are
        // checked as well.
        auto cell = screen->cellForRowAtIndexPath(table, {0, row});
        ASSERT_NE(dynamic_cast<PlaceCardViewCell*>(cell.get()), nullptr);
        const auto* badge = cell->findChild<StopNumberBadge*>();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->number(), static_cast<int>(*stop) + 1);
        EXPECT_EQ(badge->color(), routeStyle::stopColor(*stop, 5));
        ++cards;
    }
    EXPECT_EQ(cards, 5);
    // The preview's markers carry the same numbers.
    auto* preview = screen->mapView.data();
    ASSERT_NE(preview, nullptr);
    const std::vector<std::shared_ptr<Marker>> markers = preview->markers();
    ASSERT_EQ(markers.size(), 5U);
    // The third stop is the one without a title, and its number must show all the same.
    EXPECT_EQ(markers[2]->icon, Marker::markerImage(routeStyle::middleStopColor(), "3"));
}

}  // namespace
}  // namespace peregra::test
