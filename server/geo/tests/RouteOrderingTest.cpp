/*
 * Checks the route solver against answers reached by other means: all permutations on small
 * routes, a pruned depth-first search up to the exact limit, and lines or arcs whose best order is
 * known beyond it. Seeded random instances supply the stops, the solver returns indexes into them,
 * and these are turned back into points and priced again with routeCost. Solver and checks use the
 * same straight-line distance, so their costs can be compared within a tiny tolerance. Further
 * cases cover how close and repeatable the heuristic is, how tag stops get their places, what each
 * priority does, and which input is refused.
 */
#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "geo/OrderingProblem.h"
#include "geo/RouteOrdering.h"

namespace peregra::geo {
namespace {

// Must agree with straightLineMetres: the helpers below subtract those metres from routeCost and
// take the remainder as the cost of turning.
const DistanceFn kStraight = straightLineDistance();

// Random positions within about a kilometre of the city centre.
class Instances {
public:
    // A fixed seed repeats the same instances on each run. All draws come from one engine, so
    // adding or reordering a draw changes every instance after it. The standard leaves the
    // distributions' algorithms open, so another standard library may draw other values.
    explicit Instances(unsigned seed) : random_(seed) {}

    // The factor 1.3 roughly evens out the shorter degree of longitude at this latitude: 0.009°
    // north is about 1,000 m, and 0.009 × 1.3 = 0.0117° east is about 940 m. Braces evaluate left
    // to right, so the latitude is drawn first.
    LatLng point() { return {43.73 + offset_(random_), 7.42 + offset_(random_) * 1.3}; }
    // Both bounds are included, so between(0, 5) == 0 holds about one time in six.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::vector<OrderingStop> places(std::size_t count) {
        std::vector<OrderingStop> stops;
        for (std::size_t i = 0; i < count; ++i)
            stops.push_back({point(), "", "p" + std::to_string(i), false});
        return stops;
    }

private:
    std::mt19937 random_;
    std::uniform_real_distribution<double> offset_{-0.009, 0.009};
};

// Turns the solver's indexes back into positions. An entry with a place points into candidates,
// and any other entry must name a stop that has a position of its own, since it is dereferenced
// unchecked. Both vectors must be the ones given to orderRoute.
std::vector<LatLng> pointsInOrder(const OrderedRoute& route, const std::vector<OrderingStop>& stops,
                                  const std::vector<CandidatePlace>& candidates) {
    std::vector<LatLng> points;
    for (const auto& entry : route.order) {
        points.push_back(entry.place ? candidates[*entry.place].position : *stops[entry.stop].position);
    }
    return points;
}

// The least cost over every order that keeps the ends and the pinned stops in place.
double bruteForce(const std::vector<LatLng>& points, const std::vector<bool>& pinned,
                  const Priorities& priorities) {
    // Filled in ascending order, which next_permutation needs: it stops after the last sorted
    // arrangement, so starting anywhere else would skip orders.
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!pinned[i]) free.push_back(i);
    }
    double best = std::numeric_limits<double>::infinity();
    // The body runs before the first permutation step, so a route with no free stop still gets the
    // cost of its single order instead of infinity.
    do {
        std::vector<LatLng> ordered(points.size());
        std::size_t next = 0;
        // A pinned position keeps its own point and the others take the free stops in turn. With
        // positions 0, 2 and 4 pinned and free = {3, 1}, the order becomes 0, 3, 2, 1, 4.
        for (std::size_t i = 0; i < points.size(); ++i)
            ordered[i] = pinned[i] ? points[i] : points[free[next++]];
        best = std::min(best, routeCost(ordered, priorities, kStraight));
    } while (std::next_permutation(free.begin(), free.end()));
    return best;
}

// What routeCost adds beyond the walked metres. The same points give different results under
// different priorities, so compare two routes only under the same ones.
double turnPenalties(const std::vector<LatLng>& points, const Priorities& priorities) {
    double metres = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        metres += straightLineMetres(points[i], points[i + 1]);
    return routeCost(points, priorities, kStraight) - metres;
}

TEST(RouteOrderingTest, IsOptimalAgainstBruteForceOnSmallInstances) {
    Instances instances(2024);
    for (int round = 0; round < 150; ++round) {
        // At most 9 stops, so at most 7 lie between the ends and brute force tries no more than 7!
        // = 5,040 orders.
        auto stops = instances.places(static_cast<std::size_t>(instances.between(2, 9)));
        std::vector<bool> pinned(stops.size(), false);
        // The ends are pinned only for bruteForce. The stops passed to orderRoute don't carry the
        // flag there, so this also checks that the solver holds the ends by itself.
        pinned.front() = pinned.back() = true;
        for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
            stops[i].pinned = pinned[i] = instances.between(0, 5) == 0;
        }
        const Priorities priorities{instances.between(10, 100), instances.between(1, 100)};
        const auto route = orderRoute(stops, {}, priorities, kStraight);
        ASSERT_TRUE(route.ok()) << route.error();
        EXPECT_TRUE(route->exact);

        std::vector<LatLng> composed;
        for (const auto& stop : stops) composed.push_back(*stop.position);
        const auto ordered = pointsInOrder(route.value(), stops, {});
        // First the reported cost must be that of the returned order, then it must be the least
        // possible. Without the first check, a right number could hide a wrong order.
        EXPECT_NEAR(route->cost, routeCost(ordered, priorities, kStraight), 1e-6);
        EXPECT_NEAR(route->cost, bruteForce(composed, pinned, priorities), 1e-6) << "round " << round;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            if (pinned[i]) {
                EXPECT_EQ(route->order[i].stop, i) << "a pinned stop moved, round " << round;
            }
        }
    }
}

// Whether any order that keeps the ends and the pinned stops in place costs less than `bound`,
// by trying them all depth first and dropping a partial order as soon as it costs `bound`: each
// leg still to come costs at least the shortest leg into its stop. Turns are read off the cost
// of three points, so this shares nothing with the solvers but routeCost.
bool cheaperOrderExists(const std::vector<LatLng>& points, const std::vector<bool>& pinned,
                        const Priorities& priorities, double bound) {
    const std::size_t m = points.size();
    // Flat tables: the leg from a to b is at a * m + b, and the turn at b on the way from a to c
    // is at (a * m + b) * m + c.
    std::vector<double> legs(m * m), turns(m * m * m), cheapestInto(m, std::numeric_limits<double>::infinity());
    for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = 0; b < m; ++b) {
            legs[a * m + b] = straightLineMetres(points[a], points[b]);
            // The zero leg from a stop to itself is left out, or each minimum would be 0 and the
            // bound would prune nothing early.
            if (a != b) cheapestInto[b] = std::min(cheapestInto[b], legs[a * m + b]);
        }
    }
    for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = 0; b < m; ++b) {
            for (std::size_t c = 0; c < m; ++c) {
                // The cost of three points less their two legs leaves just the turn at the middle
                // one. Entries with a repeated index are filled too but never read, as an order
                // holds each stop once.
                turns[(a * m + b) * m + c] =
                    routeCost({points[a], points[b], points[c]}, priorities, kStraight) - legs[a * m + b] -
                    legs[b * m + c];
            }
        }
    }
    std::vector<bool> used(m, false);
    // Position 0 already holds stop 0, the fixed start, so the search begins at position 1.
    std::vector<std::size_t> order(m, 0);
    double stillToCome = 0;  // the least the legs into the positions still to fill cost
    // Starts at 1 because no leg leads into the start.
    for (std::size_t i = 1; i < m; ++i) stillToCome += cheapestInto[i];
    bool found = false;
    // A lambda can't refer to itself by name, so it receives itself as the first argument. Here
    // cost is the price of the positions filled so far, and rest is the lower bound for those
    // still open.
    auto visit = [&](auto&& self, std::size_t position, double cost, double rest) -> void {
        // Dropping a branch here is right only as long as turns never cost less than zero, since
        // rest counts legs alone. Once an order is found, the same line ends all the remaining
        // calls quickly.
        if (found || cost + rest >= bound) return;
        // Reaching the end means the complete order passed the test above, so it costs less than
        // the bound.
        if (position == m) {
            found = true;
            return;
        }
        auto place = [&](std::size_t stop, double restAfter) {
            double step = legs[order[position - 1] * m + stop];
            // A turn is known only once the stop after it is placed, so it is charged with the leg
            // leaving it. The first leg, into position 1, has no turn before it.
            if (position >= 2) step += turns[(order[position - 2] * m + order[position - 1]) * m + stop];
            order[position] = stop;
            self(self, position + 1, cost + step, restAfter);
        };
        // A pinned position has one possible stop, its own. The caller must mark the last position
        // as pinned: the loop below offers only the inner stops and would never fill it.
        if (pinned[position]) {
            place(position, rest - cheapestInto[position]);
            return;
        }
        for (std::size_t stop = 1; stop + 1 < m; ++stop) {
            if (pinned[stop] || used[stop]) continue;
            used[stop] = true;
            place(stop, rest - cheapestInto[stop]);
            // Frees the stop again for the next branch. The entry in order needs no undoing,
            // because the next stop tried at this position overwrites it.
            used[stop] = false;
        }
    };
    visit(visit, 1, 0, stillToCome);
    return found;
}

TEST(RouteOrderingTest, ExactUpToItsLimitAgainstEveryOtherOrder) {
    // Free stops between the ends up to the exact limit, some with pinned stops among them: no
    // order of the stops may cost less than the answer (by more than rounding).
    struct Case {
        std::size_t free, pinned;
        unsigned seed;
    };
    const Case cases[] = {{8, 0, 1}, {9, 2, 2}, {10, 0, 3}, {11, 1, 4}, {12, 0, 5}, {13, 0, 6}, {13, 3, 7}};
    for (const auto& c : cases) {
        Instances instances(c.seed);
        auto stops = instances.places(c.free + c.pinned + 2);
        std::vector<bool> pinned(stops.size(), false);
        pinned.front() = pinned.back() = true;
        for (std::size_t p = 0; p < c.pinned; ++p) {
            // Spreads the pins evenly over the inner positions. With 13 free and 3 pinned there
            // are 18 stops, 16 of them inner, so the pins land at 1 + 16 / 4 = 5, then 9 and 13.
            const std::size_t at = 1 + (p + 1) * (stops.size() - 2) / (c.pinned + 1);
            stops[at].pinned = pinned[at] = true;
        }
        const Priorities priorities{50, instances.between(1, 100)};
        const auto route = orderRoute(stops, {}, priorities, kStraight);
        ASSERT_TRUE(route.ok()) << route.error();
        EXPECT_TRUE(route->exact) << c.free << " free stops";
        std::vector<LatLng> composed;
        for (const auto& stop : stops) composed.push_back(*stop.position);
        EXPECT_NEAR(route->cost, routeCost(pointsInOrder(route.value(), stops, {}), priorities, kStraight), 1e-6);
        // The bound lies just under the answer's cost, so the answer itself, or a tie that differs
        // only by rounding, isn't taken for a cheaper order.
        EXPECT_FALSE(cheaperOrderExists(composed, pinned, priorities, route->cost - 1e-6))
            << c.free << " free stops, " << c.pinned << " pinned: a cheaper order exists";
        for (std::size_t i = 0; i < stops.size(); ++i) {
            if (pinned[i]) {
                EXPECT_EQ(route->order[i].stop, i) << "a pinned stop moved";
            }
        }
    }
}

TEST(RouteOrderingTest, HeuristicComesCloseToTheExactOrderAndRepeatsItself) {
    // At the exact limit, with and without pinned stops among the free ones, the heuristic
    // finds the exact order's cost or lands near it, and answers the same each time; so does
    // the search from a given start and seed.
    Instances instances(404);
    for (const std::size_t pins : {0u, 3u}) {
        double totalGap = 0;
        const int rounds = 12;
        for (int round = 0; round < rounds; ++round) {
            const auto stops = instances.places(OrderingProblem::kMaxExactFree + pins + 2);
            std::vector<LatLng> points;
            for (const auto& stop : stops) points.push_back(*stop.position);
            std::vector<bool> pinned(points.size(), false);
            // Three pins stand at 2, 6 and 10, with free stops on both sides of each. The ends are
            // left unmarked here, and the check below expects them to stay in place all the same.
            for (std::size_t p = 0; p < pins; ++p) pinned[2 + 4 * p] = true;
            const OrderingProblem problem(points, pinned, Priorities{50, instances.between(1, 100)}, kStraight);
            const auto exact = problem.exact();
            const auto heuristic = problem.heuristic();
            ASSERT_EQ(heuristic.size(), points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (pinned[i] || i == 0 || i + 1 == points.size()) {
                    EXPECT_EQ(heuristic[i], i) << "a pinned stop moved";
                }
            }
            // Together with the size check above, this shows that no stop was lost or repeated.
            EXPECT_EQ(std::set<std::size_t>(heuristic.begin(), heuristic.end()).size(), points.size());
            // The relative excess: a cost of 1,030 against an exact 1,000 gives 0.03. One round
            // may reach almost 0.05, but the mean over the rounds must stay under 0.005, so an
            // occasional miss passes and a general decline doesn't.
            const double gap = problem.cost(heuristic) / problem.cost(exact) - 1;
            EXPECT_GE(gap, -1e-9) << "cheaper than the exact order, round " << round;
            EXPECT_LT(gap, 0.05) << "round " << round;
            totalGap += gap;
            EXPECT_EQ(problem.heuristic(), heuristic);
            auto start = problem.freeStops();
            // A start unlike the given order, so repeatability is tested for the search alone and
            // not just through heuristic().
            std::reverse(start.begin(), start.end());
            EXPECT_EQ(problem.search(start, 7), problem.search(start, 7));
        }
        EXPECT_LT(totalGap / rounds, 0.005) << pins << " pinned";
    }
}

TEST(RouteOrderingTest, SearchReckonsEachMoveAtTheCostOfTheOrderItMakes) {
    // Every move the search tries, from random orders: without pins, with one, with pinned
    // stops side by side and next to the ends, and with two stops on the same spot (no turn).
    struct Case {
        std::size_t stops;
        std::vector<std::size_t> pinned;
        bool sameSpot;
    };
    const Case cases[] = {{3, {}, false},           {4, {}, false},         {12, {}, false},
                          {12, {}, true},           {14, {6}, false},       {16, {1, 2, 9, 14}, false},
                          {18, {3, 4, 5, 10}, true}};
    Instances instances(8);
    std::mt19937 shuffle(8);
    for (const auto& c : cases) {
        auto stops = instances.places(c.stops);
        std::vector<LatLng> points;
        for (const auto& stop : stops) points.push_back(*stop.position);
        // Needs at least 8 stops, so only the cases with 12 and 18 stops set the flag. In the
        // longer one, position 5 is also pinned.
        if (c.sameSpot) points[5] = points[7];
        std::vector<bool> pinned(points.size(), false);
        for (const auto p : c.pinned) pinned[p] = true;
        const OrderingProblem problem(points, pinned, Priorities{50, instances.between(1, 100)}, kStraight);
        for (int round = 0; round < 5; ++round) {
            auto order = problem.freeStops();
            std::shuffle(order.begin(), order.end(), shuffle);
            EXPECT_LT(problem.moveCostError(order), 1e-6) << c.stops << " stops, round " << round;
        }
    }
}

TEST(RouteOrderingTest, FindsTheKnownBestOrderBeyondTheExactLimit) {
    // Stops spread along a straight street or along an arc between the ends, given shuffled:
    // walking them in their order along the line is best, and the heuristic must find it.
    Instances instances(5);
    for (const bool arc : {false, true}) {
        for (const std::size_t count : {16u, 20u, 27u}) {
            std::vector<LatLng> along;
            for (std::size_t i = 0; i < count; ++i) {
                // Runs from 0 to 1, so the first and last points are exactly the ends of the line.
                // The arc starts and finishes at the same latitude and bulges 0.008° north
                // halfway.
                const double t = static_cast<double>(i) / static_cast<double>(count - 1);
                along.push_back(arc ? LatLng{43.73 + 0.008 * std::sin(t * M_PI), 7.41 + 0.02 * t}
                                    : LatLng{43.73 + 0.01 * t, 7.42 + 0.004 * t});
            }
            std::vector<std::size_t> shuffled(count - 2);
            // Numbers the inner points 1 to count - 2. The ends stay out of the shuffle, which
            // also rules out the reversed line as an equally good answer.
            std::iota(shuffled.begin(), shuffled.end(), 1);
            std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(static_cast<unsigned>(count)));
            std::vector<OrderingStop> stops{{along.front(), "", std::nullopt, false}};
            for (const auto i : shuffled) stops.push_back({along[i], "", std::nullopt, false});
            stops.push_back({along.back(), "", std::nullopt, false});

            const auto route = orderRoute(stops, {}, Priorities{50, 50}, kStraight);
            ASSERT_TRUE(route.ok());
            EXPECT_FALSE(route->exact);
            const auto ordered = pointsInOrder(route.value(), stops, {});
            // Exact comparison of doubles works because the positions are copied through and never
            // recomputed.
            EXPECT_EQ(ordered, along) << (arc ? "arc of " : "line of ") << count;
        }
    }
}

TEST(RouteOrderingTest, HeuristicKeepsPinnedStopsWhereTheyStand) {
    // 32 stops along a street, every third one pinned at its own place in the street's order and
    // the others shuffled between them: 21 pinned stops make the exact tables too large, and the
    // heuristic must still keep the pins and find the street's order.
    const std::size_t count = 32;
    std::vector<LatLng> along;
    for (std::size_t i = 0; i < count; ++i) along.push_back({43.73 + 0.0004 * static_cast<double>(i), 7.42});
    std::vector<std::size_t> freeIndices;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        // Of the inner indexes 1 to 30, the ten multiples of 3 keep their places and the other
        // twenty are shuffled.
        if (i % 3 != 0) freeIndices.push_back(i);
    }
    auto shuffled = freeIndices;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    std::vector<OrderingStop> stops(count);
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool pinned = i == 0 || i + 1 == count || i % 3 == 0;
        // The shuffled list advances only at unpinned positions, and it holds exactly one entry
        // for each of them.
        stops[i] = {along[pinned ? i : shuffled[next++]], "", std::nullopt, pinned};
    }
    const auto route = orderRoute(stops, {}, Priorities{50, 50}, kStraight);
    ASSERT_TRUE(route.ok());
    EXPECT_FALSE(route->exact);
    for (std::size_t i = 0; i < count; ++i) {
        if (stops[i].pinned) {
            EXPECT_EQ(route->order[i].stop, i);
        }
    }
    EXPECT_EQ(pointsInOrder(route.value(), stops, {}), along);
}

TEST(RouteOrderingTest, HeuristicStaysCloseToTheBestOrderOfRandomRoutes) {
    // 31 stops of which 24 are pinned: too many for the exact tables, so the heuristic orders the
    // 7 free ones, and brute force over their 5,040 orders gives the best to compare with.
    Instances instances(77);
    double totalGap = 0;
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        auto stops = instances.places(31);
        std::vector<bool> pinned(stops.size(), true);
        for (std::size_t i = 0; i < 7; ++i) {
            // Each free stop falls in its own window, 1–3, 5–7 and so on up to 25–27, so the seven
            // are always distinct and never an end.
            const auto at = 1 + 4 * i + static_cast<std::size_t>(instances.between(0, 2));
            pinned[at] = false;
        }
        for (std::size_t i = 0; i < stops.size(); ++i) stops[i].pinned = pinned[i];
        const Priorities priorities{50, instances.between(1, 100)};
        const auto route = orderRoute(stops, {}, priorities, kStraight);
        ASSERT_TRUE(route.ok());
        EXPECT_FALSE(route->exact);
        std::set<std::size_t> seen;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            EXPECT_TRUE(seen.insert(route->order[i].stop).second);
            if (pinned[i]) {
                EXPECT_EQ(route->order[i].stop, i);
            }
        }
        std::vector<LatLng> composed;
        for (const auto& stop : stops) composed.push_back(*stop.position);
        const double best = bruteForce(composed, pinned, priorities);
        const double gap = route->cost / best - 1;
        EXPECT_GE(gap, -1e-9);
        // A single round may be up to 15 % above the best, while the mean over all rounds is held
        // to 3 %.
        EXPECT_LT(gap, 0.15) << "round " << round;
        totalGap += gap;
    }
    EXPECT_LT(totalGap / rounds, 0.03);
}

TEST(RouteOrderingTest, KeepsEveryStopOnceAndResolvesTagsToUnusedPlacesOfTheirTag) {
    Instances instances(99);
    const std::vector<std::string> tagNames{"еда", "кофе", "музей"};
    for (int round = 0; round < 60; ++round) {
        std::vector<CandidatePlace> candidates;
        for (int c = 0; c < 25; ++c) {
            // Tags go round in turn, so the 25 candidates give at least 8 places per tag. At most
            // 2 of the tag stops below share a tag, so each can be resolved even with c0 taken.
            candidates.push_back({"c" + std::to_string(c),
                                  instances.point(),
                                  instances.between(0, 100) / 10.0,
                                  {tagNames[static_cast<std::size_t>(c) % 3]}});
        }
        auto stops = instances.places(static_cast<std::size_t>(instances.between(2, 14)));
        // A place of the route that is also a candidate must not be picked again.
        stops[0].placeId = "c0";
        const int tagStops = instances.between(1, 5);
        for (int t = 0; t < tagStops; ++t) {
            // Inserting at index 1 keeps a real place at both ends, which orderRoute requires.
            stops.insert(
                stops.begin() + 1,
                OrderingStop{std::nullopt, tagNames[static_cast<std::size_t>(t) % 3], std::nullopt, false});
        }
        const auto route = orderRoute(stops, candidates, std::nullopt, kStraight);
        ASSERT_TRUE(route.ok()) << route.error();

        ASSERT_EQ(route->order.size(), stops.size());
        EXPECT_EQ(route->order.front().stop, 0u);
        EXPECT_EQ(route->order.back().stop, stops.size() - 1);
        std::set<std::size_t> seen;
        std::set<std::string> chosen;
        for (const auto& entry : route->order) {
            EXPECT_TRUE(seen.insert(entry.stop).second) << "stop " << entry.stop << " twice";
            const auto& stop = stops[entry.stop];
            // A place must be present exactly when the stop has no position. This is fatal because
            // the lines below rely on it.
            ASSERT_EQ(entry.place.has_value(), !stop.position) << "only tag stops are resolved";
            if (!entry.place) continue;
            const auto& place = candidates[*entry.place];
            EXPECT_NE(std::find(place.tags.begin(), place.tags.end(), stop.tag), place.tags.end());
            EXPECT_NE(place.id, "c0");
            EXPECT_TRUE(chosen.insert(place.id).second) << place.id << " chosen twice";
        }
    }
}

TEST(RouteOrderingTest, AHigherAnglePriorityTurnsLessAndAHigherRatingPriorityPicksBetterPlaces) {
    Instances instances(31);
    for (int round = 0; round < 40; ++round) {
        const auto stops = instances.places(static_cast<std::size_t>(instances.between(5, 10)));
        // The rating priority comes first and the angle priority second, so these two differ only
        // in how much turning matters.
        const Priorities low{50, 1}, high{50, 100};
        const auto gentle = orderRoute(stops, {}, high, kStraight);
        const auto direct = orderRoute(stops, {}, low, kStraight);
        ASSERT_TRUE(gentle.ok() && direct.ok());
        // Measured with one weight, so the two optima trade turning against walking.
        const auto gentlePoints = pointsInOrder(gentle.value(), stops, {});
        const auto directPoints = pointsInOrder(direct.value(), stops, {});
        EXPECT_LE(turnPenalties(gentlePoints, high), turnPenalties(directPoints, high) + 1e-6);
        EXPECT_LE(direct->metres, gentle->metres + 1e-6);
    }

    // One tag stop between two places 1 km apart: a poor place on the way, a fine one off it.
    const LatLng start{43.73, 7.42}, end{43.739, 7.42};
    const std::vector<OrderingStop> stops{{start, "", std::nullopt, false},
                                          {std::nullopt, "кофе", std::nullopt, false},
                                          {end, "", std::nullopt, false}};
    // The near place lies about 24 m off the line between the ends and the far one about 360 m,
    // which makes the walk some 230 m longer. The third has the best rating and lies right on the
    // line, but must lose because its tag differs.
    const std::vector<CandidatePlace> candidates{{"near", {43.7345, 7.4203}, 4.0, {"кофе"}},
                                                 {"far", {43.7345, 7.4245}, 9.5, {"кофе"}},
                                                 {"other tag", {43.7345, 7.42}, 10, {"еда"}}};
    auto pick = [&](int rating) {
        const auto route = orderRoute(stops, candidates, Priorities{rating, 20}, kStraight);
        // ASSERT_TRUE returns without a value and so can't be used in a lambda that returns a
        // string.
        EXPECT_TRUE(route.ok());
        return candidates[*route->order[1].place].id;
    };
    EXPECT_EQ(pick(10), "near");
    EXPECT_EQ(pick(100), "far");
    EXPECT_EQ(orderRoute(stops, candidates, std::nullopt, kStraight).value().order[1].place, 1u)
        << "the defaults weigh the rating as a middle priority";

    // Over random instances the chosen rating never falls as the rating priority rises.
    for (int round = 0; round < 40; ++round) {
        std::vector<CandidatePlace> pool;
        for (int c = 0; c < 12; ++c)
            pool.push_back(
                {"c" + std::to_string(c), instances.point(), instances.between(0, 100) / 10.0, {"кофе"}});
        auto route = instances.places(4);
        route.insert(route.begin() + 2, OrderingStop{std::nullopt, "кофе", std::nullopt, false});
        // Below the lowest possible rating of 0, so the first pick always passes.
        double previous = -1;
        for (const int rating : {10, 40, 70, 100}) {
            const auto ordered = orderRoute(route, pool, Priorities{rating, 20}, kStraight);
            ASSERT_TRUE(ordered.ok());
            // The tag stop is free to move, so it is found by its resolved place and not by its
            // index.
            const auto tag = std::find_if(ordered->order.begin(), ordered->order.end(),
                                          [](const OrderedStop& s) { return s.place.has_value(); });
            // The same place may win at several priorities, so an equal rating is accepted.
            EXPECT_GE(pool[*tag->place].rating, previous);
            previous = pool[*tag->place].rating;
        }
    }
}

TEST(RouteOrderingTest, RefusesRoutesItCannotOrder) {
    const LatLng a{43.73, 7.42}, b{43.735, 7.425};
    const OrderingStop place{a, "", std::nullopt, false}, other{b, "", std::nullopt, false};
    const OrderingStop tag{std::nullopt, "кофе", std::nullopt, false};
    const OrderingStop nothing{std::nullopt, "", std::nullopt, false};
    // The only candidate for all the cases: enough for one tag stop, too few for two.
    const std::vector<CandidatePlace> one{{"only", {43.732, 7.421}, 5, {"кофе"}}};
    struct Case {
        std::vector<OrderingStop> stops;
        std::optional<Priorities> priorities;
        const char* why;
    };
    const Case cases[] = {
        {{place}, std::nullopt, "one stop"},
        {{}, std::nullopt, "no stop"},
        {{tag, other}, std::nullopt, "starts with a tag"},
        {{place, tag}, std::nullopt, "ends with a tag"},
        {{place, nothing, other}, std::nullopt, "a stop that is neither a place nor a tag"},
        {{place, tag, tag, other}, std::nullopt, "a second tag stop finds no place left"},
        {{place, other}, Priorities{9, 50}, "rating priority below 10"},
        {{place, other}, Priorities{101, 50}, "rating priority above 100"},
        {{place, other}, Priorities{50, 0}, "angle priority below 1"},
        {{place, other}, Priorities{50, 101}, "angle priority above 100"},
    };
    for (const auto& c : cases) {
        const auto route = orderRoute(c.stops, one, c.priorities, kStraight);
        EXPECT_FALSE(route.ok()) << c.why;
        // The message is read only after a refusal, and a refusal has to give a reason.
        if (!route.ok()) {
            EXPECT_FALSE(route.error().empty()) << c.why;
        }
    }
    // The lowest priorities still allowed, with the same candidate and a single tag stop. This
    // shows that the refusals above come from the limits and the shortage of places, not from the
    // shared data.
    const auto fine = orderRoute({place, tag, other}, one, Priorities{10, 1}, kStraight);
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(fine->order[1].place, 0u);
}

}  // namespace
}  // namespace peregra::geo
