/*
 * Tests the walking graph on two networks: a small grid whose right answers can be worked out by
 * hand, and a whole city where two ways of measuring are checked against each other. The grid
 * tests cover which ways are kept, the shortest path, snapping a point to the network and walking
 * along part of a segment. The city test draws random pairs and compares walks with the distance
 * function. Loading failures must name the file concerned.
 */
#include <random>

#include <gtest/gtest.h>

#include "GeoFixtures.h"
#include "geo/WalkingGraph.h"

namespace peregra::geo {
namespace {

using test::gridGraph;
using test::gridNode;

// Adds up the straight lines between consecutive grid nodes: legs({1, 2, 3}) is the distance 1–2
// plus 2–3. A single node gives 0, which is what the walk from node 4 to itself expects. The
// pointer refers to the list's own elements, so it stays valid from one turn to the next.
double legs(std::initializer_list<int> nodes) {
    double metres = 0;
    const int* previous = nullptr;
    for (const int& node : nodes) {
        if (previous) metres += straightLineMetres(gridNode(*previous), gridNode(node));
        previous = &node;
    }
    return metres;
}

TEST(WalkingGraphTest, KeepsOnlyTheWalkableWaysOfTheMainNetwork) {
    // Nodes 1–9; the island's two nodes and the barred ways' segments are gone.
    EXPECT_EQ(gridGraph().nodeCount(), 9u);
    EXPECT_EQ(gridGraph().edgeCount(), 9u);
}

TEST(WalkingGraphTest, WalksTheShortestPathOverWalkableWaysOnly) {
    struct Case {
        int from, to;
        // The elements live as long as the array `cases` that is initialised with them; a Case
        // copied out of the test would be left pointing at nothing.
        std::initializer_list<int> expected;
        const char* why;
    };
    const Case cases[] = {
        {1, 9, {1, 2, 3, 6, 9}, "the motorway 1–5–9 is no shortcut"},
        {9, 3, {9, 6, 3}, "a one-way street is walked both ways"},
        {1, 7, {1, 2, 3, 6, 9, 8, 7}, "foot=no bars 1–4–7"},
        {1, 5, {1, 2, 3, 6, 5}, "a trunk without foot=yes and access=no bar 2–5 and 3–5"},
        {7, 5, {7, 8, 5}, "a trunk with foot=yes is walkable"},
        {4, 4, {4}, "from a node to itself"},
    };
    for (const auto& c : cases) {
        const auto walk = gridGraph().walk(gridNode(c.from), gridNode(c.to));
        ASSERT_TRUE(walk) << c.why;
        // The length alone could match by chance on another path of the grid, so the nodes passed
        // are checked as well.
        EXPECT_NEAR(walk->metres, legs(c.expected), 0.01) << c.why;
        for (const int node : c.expected) {
            // A node counts as passed when some point of the walk lies within a centimetre of it.
            const bool passes = std::any_of(walk->points.begin(), walk->points.end(), [&](const LatLng& p) {
                return straightLineMetres(p, gridNode(node)) < 0.01;
            });
            EXPECT_TRUE(passes) << c.why << ": node " << node;
        }
    }
}

TEST(WalkingGraphTest, SnapsToTheNearestPointOfTheMainNetwork) {
    // Gives the point at fraction t of the way from a to b, then moves it north by the given
    // metres at 111195 metres to a degree of latitude. Minus 20 metres is a shift of about 0.00018
    // degrees south.
    auto between = [](int a, int b, double t, double northMetres) {
        const LatLng p{gridNode(a).lat + t * (gridNode(b).lat - gridNode(a).lat),
                       gridNode(a).lng + t * (gridNode(b).lng - gridNode(a).lng)};
        return LatLng{p.lat + northMetres / 111195.0, p.lng};
    };
    // 20 m south of the middle of 1–2.
    auto snap = gridGraph().snap(between(1, 2, 0.5, -20));
    ASSERT_TRUE(snap);
    EXPECT_NEAR(snap->offsetMetres, 20, 0.2);
    EXPECT_NEAR(straightLineMetres(snap->point, between(1, 2, 0.5, 0)), 0, 0.2);

    // On the island, 60 m west of node 1: it snaps to node 1, never to the island.
    snap = gridGraph().snap({test::kLat0, test::kLng0 - 0.00075});
    ASSERT_TRUE(snap);
    EXPECT_NEAR(straightLineMetres(snap->point, gridNode(1)), 0, 0.01);

    // Farther than the limit: not in the city.
    EXPECT_FALSE(gridGraph().snap({test::kLat0 - 0.01, test::kLng0}));
    // One end out of reach is enough to fail the walk, though the other is a node of the network.
    EXPECT_FALSE(gridGraph().walk({test::kLat0 - 0.01, test::kLng0}, gridNode(1)));
}

TEST(WalkingGraphTest, WalksAlongOneSegmentBetweenTwoPointsOnIt) {
    // The two points lie about 1.1 metres on either side of segment 1–2, at 0.2 and 0.7 of its
    // length. The expected length is therefore half the segment, and the steps from the points to
    // the segment are not counted.
    const LatLng a{test::kLat0 + 0.00001, test::kLng0 + 0.2 * test::kStepLng};
    const LatLng b{test::kLat0 - 0.00001, test::kLng0 + 0.7 * test::kStepLng};
    const auto walk = gridGraph().walk(a, b);
    ASSERT_TRUE(walk);
    EXPECT_NEAR(walk->metres, 0.5 * straightLineMetres(gridNode(1), gridNode(2)), 0.05);
    // Just the two ends, with no detour through node 1 or 2.
    EXPECT_EQ(walk->points.size(), 2u);
}

TEST(WalkingGraphTest, FailsWithTheFileNamedWhenItHasNoNetwork) {
    auto missing = WalkingGraph::load("/nonexistent/city.osm.pbf");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("/nonexistent/city.osm.pbf"), std::string::npos);

    // Well-formed but with one node and no ways, so reading succeeds and the lack of a network is
    // what must fail.
    test::TempFile empty(
        "empty.osm", "<?xml version='1.0'?><osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"1\"/></osm>");
    auto none = WalkingGraph::load(empty.path());
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find(empty.path()), std::string::npos);
}

TEST(WalkingGraphTest, CityDistancesAgreeWithItsWalksAndWithEachOtherBothWays) {
    const auto& graph = test::cityGraph();
    EXPECT_GT(graph.nodeCount(), 10000u);
    // Random pairs in the centre: A* and the distance trees search differently and must agree;
    // a walk is never shorter than the straight line, nor absurdly longer in so small a city.
    std::mt19937 random(12);
    // The fixed seed repeats the same pairs on each run with the same library, so a failure can be
    // reproduced.
    std::uniform_real_distribution<double> lat(43.725, 43.750), lng(7.410, 7.438);
    const auto distance = graph.distanceFunction();
    int walked = 0;
    for (int i = 0; i < 40; ++i) {
        const LatLng a{lat(random), lng(random)}, b{lat(random), lng(random)};
        const auto walk = graph.walk(a, b);
        // A random point may be too far from any walkable way. Such pairs are skipped, and the
        // count after the loop makes sure that more than half of the forty were really compared.
        if (!walk) continue;
        ++walked;
        // Used below without a test, since a walk exists only when both ends could be snapped.
        const auto snapA = graph.snap(a), snapB = graph.snap(b);
        EXPECT_NEAR(distance(a, b), walk->metres, 0.5);
        EXPECT_NEAR(distance(b, a), walk->metres, 0.5);
        EXPECT_GE(walk->metres + 0.5, straightLineMetres(snapA->point, snapB->point));
        // The constant leaves room for short pairs: ends 100 metres apart may take up to 900
        // metres.
        EXPECT_LT(walk->metres, 4 * straightLineMetres(snapA->point, snapB->point) + 500);
        double along = 0;
        for (std::size_t p = 1; p < walk->points.size(); ++p)
            along += straightLineMetres(walk->points[p - 1], walk->points[p]);
        // The points returned must describe the same walk as the length returned.
        EXPECT_NEAR(along, walk->metres, 0.5);
    }
    EXPECT_GT(walked, 20);
    // Off the network the distance falls back to 1.5 times the straight line.
    const LatLng sea{43.70, 7.45};
    EXPECT_NEAR(distance(sea, {43.73, 7.42}), 1.5 * straightLineMetres(sea, {43.73, 7.42}), 1e-6);
}

}  // namespace
}  // namespace peregra::geo
