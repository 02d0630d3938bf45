/*
 * Tests how rings and lines are cut to a rectangular tile. For areas the exact output points are
 * left open: the clipped rings must be closed, stay within the tile and cover the same sample
 * points as the originals, which `covered` decides for both. For lines the result is fixed, so
 * parts and points are compared one by one in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Clipping.h"

namespace peregra::basemap {
namespace {

using Ring = std::vector<WorldPoint>;

const WorldRect square{0, 0, 10, 10};

// Whether `p` is inside the rings together, filled even-odd.
bool covered(const std::vector<Ring>& rings, const WorldPoint& p) {
    // The flag is shared by all rings, so a point inside an area and also inside its hole is
    // switched twice and ends up outside.
    bool inside = false;
    for (const Ring& ring : rings) {
        // `j` trails `i` by one and starts at the last point. In a closed ring that first edge has
        // no length, so its ends have equal y and it switches nothing.
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const WorldPoint& a = ring[i];
            const WorldPoint& b = ring[j];
            // Counts edges crossed by a ray to the right. The first half requires different y
            // values, which also rules out dividing by zero. For (7.25, 4.25) in the triangle
            // below, only the edge from (6, 2) to (14, 5) is crossed to its right, at x = 12, so
            // the point is inside.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

TEST(TileClippingTest, AClippedAreaCoversWhatTheAreaCoversInsideTheTile) {
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        bool empty;
    };
    // The last case is a diagonal band between x + y = -3 and x + y = -1. Its box, from -13 to 12
    // both ways, contains the tile, but x + y is at least 0 everywhere in the tile, so nothing may
    // remain.
    const std::vector<Case> cases{
        {"a triangle across the right edge", {{{6, 2}, {14, 5}, {6, 8}, {6, 2}}}, false},
        // Concave: its two arms leave through the top and the cut must not join them.
        {"a U whose arms leave the top",
         {{{2, -4}, {4, -4}, {4, 6}, {6, 6}, {6, -4}, {8, -4}, {8, 8}, {2, 8}, {2, -4}}},
         false},
        {"an area around the whole tile", {{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}, {-5, -5}}}, false},
        {"an area with a hole across the bottom edge",
         {{{1, 5}, {9, 5}, {9, 14}, {1, 14}, {1, 5}}, {{3, 8}, {7, 8}, {7, 12}, {3, 12}, {3, 8}}},
         false},
        {"an area around the tile with an island inside",
         {{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}, {-5, -5}}, {{4, 4}, {6, 4}, {5, 6}, {4, 4}}},
         false},
        {"an area beside the tile", {{{12, 2}, {16, 2}, {14, 8}, {12, 2}}}, true},
        {"an area that only touches the edge", {{{10, 2}, {14, 2}, {14, 8}, {10, 8}, {10, 2}}}, true},
        {"an area whose box meets the tile but not its inside",
         {{{-13, 10}, {10, -13}, {12, -13}, {-13, 12}, {-13, 10}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ring> clipped;
        for (const Ring& ring : c.rings) {
            Ring piece = clipRing(ring, square);
            // A ring with nothing inside is dropped here, before front() and back() are called,
            // which need at least one point.
            if (piece.empty()) continue;
            EXPECT_EQ(piece.front(), piece.back()) << "a clipped ring comes out closed";
            for (const WorldPoint& p : piece) {
                EXPECT_TRUE(p.x >= square.left && p.x <= square.right && p.y >= square.top &&
                            p.y <= square.bottom);
            }
            clipped.push_back(std::move(piece));
        }
        EXPECT_EQ(clipped.empty(), c.empty);
        // Off the grid's lines, so that no sample sits on an edge of either.
        for (double y = 0.25; y < 10; y += 0.5) {
            for (double x = 0.25; x < 10; x += 0.5) {
                ASSERT_EQ(covered(clipped, {x, y}), covered(c.rings, {x, y})) << x << "," << y;
            }
        }
    }
}

TEST(TileClippingTest, AClippedLineKeepsItsPointsInsideAndEndsWhereItCrossesTheEdge) {
    struct Case {
        const char* name;
        Ring line;
        std::vector<Ring> parts;
    };
    // A line that leaves is split: going from (2, 2) to (2, 14) it ends at (2, 10), and a new part
    // begins at (6, 10) on the way back. Meeting the tile in a single point gives no part, and no
    // second point at (10, 5) when the line goes on outside.
    const std::vector<Case> cases{
        {"a line inside", {{1, 1}, {5, 2}, {8, 8}}, {{{1, 1}, {5, 2}, {8, 8}}}},
        {"a line across the tile", {{-2, 5}, {3, 5}, {7, 6}, {12, 6}}, {{{0, 5}, {3, 5}, {7, 6}, {10, 6}}}},
        {"a line that leaves and comes back",
         {{2, 2}, {2, 14}, {6, 14}, {6, 2}},
         {{{2, 2}, {2, 10}}, {{6, 10}, {6, 2}}}},
        {"a line from inside to outside", {{5, 5}, {5, 20}}, {{{5, 5}, {5, 10}}}},
        {"a line beside the tile", {{12, 0}, {12, 10}}, {}},
        {"a line that only touches a corner", {{-5, 5}, {5, -5}}, {}},
        {"a line ending on the edge", {{5, 5}, {10, 5}, {15, 5}}, {{{5, 5}, {10, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = clipLine(c.line, square);
        // The sizes are asserted, here and for each part, because the loops use the same index on
        // both the expected and the actual lists.
        ASSERT_EQ(parts.size(), c.parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            ASSERT_EQ(parts[i].size(), c.parts[i].size()) << "part " << i;
            for (std::size_t p = 0; p < parts[i].size(); ++p) {
                EXPECT_DOUBLE_EQ(parts[i][p].x, c.parts[i][p].x) << "part " << i << " point " << p;
                EXPECT_DOUBLE_EQ(parts[i][p].y, c.parts[i][p].y) << "part " << i << " point " << p;
            }
        }
    }
}

}  // namespace
}  // namespace peregra::basemap
