// The hand-off of a long route: a navigation link takes 11 stops at most, so a longer route
// offers its parts, each a link that starts where the one before it ends.
#include <QUrl>
#include <QUrlQuery>

#include "RouteScreenTestSupport.h"
#include "platform/ui/Button.h"
#include "routing/NavigationParts.h"

namespace peregra::test {
namespace {

// Checks how a route is cut into navigation links, first through the map screen's button and then
// on navigationParts alone. The fixture draws a route of numbered stops, taps the button and reads
// the recorded URLs back into origin, destination and waypoints. Up to 11 stops open as one link
// at once, while a longer route brings an alert with one action for each part. Neighbouring parts
// share a stop, so 12 stops become 1 to 11 and 11 to 12. A stop's position follows from its number
// alone, which lets a test work out the link it expects.
const std::string path = pathThrough({{43.7300, 7.4100}, {43.7350, 7.4200}, {43.7400, 7.4300}});

std::vector<std::shared_ptr<PlaceRoute>> stops(int count) {
    std::vector<std::shared_ptr<PlaceRoute>> made;
    for (int i = 0; i < count; ++i) {
        // Both coordinates grow with the index, so no two stops share a position: stop 2 is at
        // 43.7305, 7.4104 and stop 25 at 43.7420, 7.4196.
        made.push_back(cityStop("Stop " + std::to_string(i + 1), 43.7300 + 0.0005 * i, 7.4100 + 0.0004 * i));
    }
    return made;
}

// "43.7305,7.4104" for stop number `number` (from 1) of stops().
std::string position(int number) {
    // Makes `number` stops and takes the last, so `number` must be at least 1; back() of an empty
    // list is undefined.
    return *coordinateParameter(*stops(number).back());
}

struct Link {
    std::string origin;
    std::string destination;
    std::vector<std::string> waypoints;
};

Link read(const std::string& url) {
    // Decoding turns the "%7C" between waypoints back into "|", which the split below looks for.
    const QUrlQuery query(QUrl(QString::fromStdString(url)).query(QUrl::FullyDecoded));
    Link link{query.queryItemValue("origin").toStdString(), query.queryItemValue("destination").toStdString(), {}};
    const QString waypoints = query.queryItemValue("waypoints", QUrl::FullyDecoded);
    // Splitting an empty string gives one empty piece, so without this check a link between two
    // neighbouring stops would seem to have a waypoint.
    if (!waypoints.isEmpty()) {
        for (const QString& piece : waypoints.split('|')) link.waypoints.push_back(piece.toStdString());
    }
    return link;
}

class NavigationPartsTest : public RouteScreenTest {
protected:
    void build(int count) {
        tabs->routePlaces->route = stops(count);
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(StubAnswer::json(directionsAnswer(path)));
        tapGo();
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        drainEvents();
        // Tests count the links from zero after each build, also when they build several routes in
        // turn.
        openedURLs.clear();
    }
    void pressNavigate() {
        ui::Button* button = map->googleButton();
        ASSERT_NE(button, nullptr);
        QAbstractButton* face = button->qButton();
        ASSERT_NE(face, nullptr);
        QTest::mouseClick(face, Qt::LeftButton);
        drainEvents();
    }
};

TEST_F(NavigationPartsTest, ElevenStopsGoAsTheOneLinkTheyAlwaysWere) {
    build(11);
    pressNavigate();
    EXPECT_EQ(shownAlert(), nullptr);
    ASSERT_EQ(openedURLs.size(), 1U);
    std::string waypoints;
    // Stops 2 to 10 are the nine waypoints; with the origin and the destination they make up the
    // 11 stops. The separator goes before each one but the first.
    for (int number = 2; number <= 10; ++number) waypoints += (number > 2 ? "%7C" : "") + position(number);
    EXPECT_EQ(openedURLs[0], "https://navigate.example.org/maps/dir/?api=1&origin=" + position(1) +
                                 "&destination=" + position(11) + "&waypoints=" + waypoints +
                                 "&mode=walking&dir_action=navigate");
}

TEST_F(NavigationPartsTest, ALongerRouteOffersItsPartsEachFromTheLastOnesEnd) {
    struct Case {
        int count;
        std::vector<std::string> titles;
        std::vector<std::pair<int, int>> ends;  // first and last stop number of each part
    };
    // 12 is the smallest count that needs a second part, and that part has no waypoints. 25 ends
    // in a part of five stops, 21 to 25.
    for (const Case& c : {Case{12, {"Stops 1\u201311", "Stops 11\u201312"}, {{1, 11}, {11, 12}}},
                          Case{25,
                               {"Stops 1\u201311", "Stops 11\u201321", "Stops 21\u201325"},
                               {{1, 11}, {11, 21}, {21, 25}}}}) {
        SCOPED_TRACE(c.count);
        build(c.count);
        pressNavigate();
        EXPECT_TRUE(openedURLs.empty()) << "nothing opens before a part is chosen";
        ASSERT_NE(shownAlert(), nullptr);
        std::vector<std::string> offered;
        for (const auto& action : alert().actions()) offered.push_back(action.title);
        std::vector<std::string> expected = c.titles;
        expected.push_back("Cancel");
        EXPECT_EQ(offered, expected);

        for (std::size_t part = 0; part < c.titles.size(); ++part) {
            SCOPED_TRACE(c.titles[part]);
            // The first part is chosen in the alert that is already open; each later one needs a
            // new press of the button.
            if (part > 0) {
                pressNavigate();
                ASSERT_NE(shownAlert(), nullptr);
            }
            ASSERT_TRUE(tapAlert(c.titles[part]));
            drainEvents();
            ASSERT_EQ(openedURLs.size(), part + 1);
            const Link link = read(openedURLs[part]);
            const auto [first, last] = c.ends[part];
            EXPECT_EQ(link.origin, position(first));
            EXPECT_EQ(link.destination, position(last));
            // Both ends are left out: 11 to 21 has 21 - 11 - 1 = 9 waypoints, and 11 to 12 has
            // none.
            ASSERT_EQ(link.waypoints.size(), static_cast<std::size_t>(last - first - 1));
            EXPECT_LE(link.waypoints.size(), 9U);
            for (int number = first + 1; number < last; ++number) {
                // Waypoints count from 0, so in the part from 11 to 21 stop 12 is at index 0 and
                // stop 20 at index 8.
                EXPECT_EQ(link.waypoints[static_cast<std::size_t>(number - first - 1)], position(number));
            }
            if (part > 0) {
                EXPECT_EQ(link.origin, read(openedURLs[part - 1]).destination);
            }
            // Searching backwards from position 0 can only match at the very start, so this asks
            // whether the URL begins with the text.
            EXPECT_EQ(openedURLs[part].rfind("https://navigate.example.org/maps/dir/?api=1&origin=", 0), 0U);
        }
        // Cancel opens nothing.
        pressNavigate();
        ASSERT_TRUE(tapAlert("Cancel"));
        drainEvents();
        EXPECT_EQ(openedURLs.size(), c.titles.size());
        map->route->polylinePoints = "stored";
        tapGo();
        // build() waits for the bounds to have a value. If the old ones stayed, the next case's
        // wait would end at once, before its own route is drawn.
        map->coordinateBounds.reset();
        drainEvents();
    }
}

TEST(NavigationPartsSplitTest, PartsCoverTheRouteAndShareTheirEnds) {
    // A single stop leads nowhere, so it gives no part at all.
    EXPECT_TRUE(navigationParts(stops(1)).empty());
    // The counts lie on both sides of each step: 11 stops still fit one part and 12 need two, 21
    // still fit two and 22 need three.
    for (const int count : {2, 11, 12, 21, 22, 30}) {
        SCOPED_TRACE(count);
        // One list is kept for the whole round, because the checks compare stop pointers and
        // stops() makes new objects on each call.
        const auto all = stops(count);
        const auto parts = navigationParts(all);
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.front().stops.front(), all.front());
        EXPECT_EQ(parts.back().stops.back(), all.back());
        // Starts at 1 for the route's first stop; each part then adds its stops but the one it
        // shares with the part before. For 12 stops that is 1 + 10 + 1 = 12.
        std::size_t covered = 1;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_GE(parts[i].stops.size(), 2U);
            EXPECT_LE(parts[i].stops.size(), maxStopsPerLink);
            if (i > 0) {
                EXPECT_EQ(parts[i].stops.front(), parts[i - 1].stops.back());
            }
            covered += parts[i].stops.size() - 1;
        }
        EXPECT_EQ(covered, all.size());
        // The first part takes 11 stops and each later one adds at most 10 new ones: 22 gives 20 /
        // 10 + 1 = 3, while 21 gives 19 / 10 + 1 = 2 in whole numbers.
        EXPECT_EQ(parts.size(), count <= 11 ? 1U : static_cast<std::size_t>((count - 2) / 10 + 1));
    }
}

}  // namespace
}  // namespace peregra::test
