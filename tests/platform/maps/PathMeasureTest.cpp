#include "platform/maps/PathMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace peregra::platform::maps {
namespace {

// Metres of one degree along a meridian of the mean sphere.
const double degreeMetres = PathMeasure::earthRadiusMetres * std::numbers::pi / 180;

TEST(PathMeasureTest, GreatCircleDistancesOfKnownPairs) {
    struct Case {
        const char* name;
        Coordinate a;
        Coordinate b;
        double metres;
    };
    for (const Case& c : {
             Case{"same point", {43.73, 7.42}, {43.73, 7.42}, 0},
             Case{"a degree along a meridian", {43.0, 7.42}, {44.0, 7.42}, degreeMetres},
             Case{"a degree along the equator", {0, 10}, {0, 11}, degreeMetres},
             Case{"across the date line", {0, 179.5}, {0, -179.5}, degreeMetres},
             Case{"half the world", {0, 0}, {0, 180}, PathMeasure::earthRadiusMetres * std::numbers::pi},
             // A degree of longitude at 60° is half as long as at the equator (nearly: a chord of
             // the small circle is not a great circle).
             Case{"a degree of longitude at 60 N", {60, 7}, {60, 8}, 55597.01},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(PathMeasure::metresBetween(c.a, c.b), c.metres, 0.5);
        EXPECT_NEAR(PathMeasure::metresBetween(c.b, c.a), c.metres, 0.5);
    }
}

double sum(const std::vector<double>& pieces) { return std::accumulate(pieces.begin(), pieces.end(), 0.0); }

TEST(PathMeasureTest, PiecesAreCutWhereThePathPassesEachStop) {
    // North along a meridian, 0.01° in four steps; stops a little off the path.
    const std::vector<Coordinate> path{{43.730, 7.42}, {43.7325, 7.42}, {43.735, 7.42}, {43.7375, 7.42},
                                       {43.740, 7.42}};
    const double whole = 0.01 * degreeMetres;
    EXPECT_NEAR(PathMeasure::length(path), whole, 0.01);

    const auto pieces = PathMeasure::pieceLengths(
        path, {{43.7301, 7.4201}, {43.7330, 7.4203}, {43.7360, 7.4199}, {43.7399, 7.4202}});
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_NEAR(pieces[0], 0.003 * degreeMetres, 0.5);
    EXPECT_NEAR(pieces[1], 0.003 * degreeMetres, 0.5);
    EXPECT_NEAR(pieces[2], 0.004 * degreeMetres, 0.5);
    EXPECT_NEAR(sum(pieces), whole, 1e-6);

    // Two stops: the whole path, wherever the stops are.
    EXPECT_EQ(PathMeasure::pieceLengths(path, {{0, 0}, {1, 1}}), std::vector<double>{PathMeasure::length(path)});
    EXPECT_TRUE(PathMeasure::pieceLengths(path, {{43.73, 7.42}}).empty());
    EXPECT_TRUE(PathMeasure::pieceLengths({}, {{43.73, 7.42}, {43.74, 7.42}}).empty());
}

TEST(PathMeasureTest, ALoopIsCutInTheStopsOrder) {
    // East along one street, a step north, back west along the next street. Stop A lies a
    // little nearer the way back, stop B, which comes after it, right by the way out: cut at A's
    // nearest point, B would have to go on the way back too, far from it. Cut in order, both
    // lie on the way out.
    const Coordinate p0{43.730, 7.420}, p1{43.730, 7.430}, p2{43.731, 7.430}, p3{43.731, 7.420};
    const std::vector<Coordinate> path{p0, p1, p2, p3};
    const auto pieces = PathMeasure::pieceLengths(path, {p0, {43.7306, 7.425}, {43.7301, 7.428}, p3});
    ASSERT_EQ(pieces.size(), 3U);
    const Coordinate atA{43.730, 7.425}, atB{43.730, 7.428};
    EXPECT_NEAR(pieces[0], PathMeasure::metresBetween(p0, atA), 1);
    EXPECT_NEAR(pieces[1], PathMeasure::metresBetween(atA, atB), 1);
    EXPECT_NEAR(pieces[2],
                PathMeasure::metresBetween(atB, p1) + PathMeasure::metresBetween(p1, p2) +
                    PathMeasure::metresBetween(p2, p3),
                1);
    EXPECT_NEAR(sum(pieces), PathMeasure::length(path), 1e-6);

    // Two stops on one segment, the second nearer its start: the second cannot come before the
    // first, so its piece is empty rather than negative.
    const std::vector<Coordinate> line{{43.730, 7.42}, {43.740, 7.42}};
    const auto backwards = PathMeasure::pieceLengths(line, {{43.73, 7.42}, {43.738, 7.42}, {43.732, 7.42}, {43.74, 7.42}});
    ASSERT_EQ(backwards.size(), 3U);
    for (const double piece : backwards) EXPECT_GE(piece, 0);
    EXPECT_NEAR(sum(backwards), 0.01 * degreeMetres, 1e-6);
}

}  // namespace
}  // namespace peregra::platform::maps
