/*
 * Counts how often SharedDistances has to compute a distance, with two known places and a bound of
 * 2, to tell stored answers from fresh ones across two requests and past the bound.
 */
#include <gtest/gtest.h>

#include "core/SharedDistances.h"

using peregra::geo::LatLng;
using peregra::server::SharedDistances;

namespace {

TEST(SharedDistances, KeepsDistancesBetweenCityPlacesAcrossRequestsOnly) {
    const LatLng a{43.73, 7.42}, b{43.74, 7.43}, picked{43.735, 7.425};
    SharedDistances distances({a, b}, 2);
    int computed = 0;
    const auto request = [&] {
        // The formula is not symmetric: a to b gives about 0 and b to a about 2000, so equal
        // answers show that the stored value was reused.
        return distances.forRequest([&](const LatLng& from, const LatLng& to) {
            ++computed;
            return (from.lat - to.lat) * 1e5 + 1000;
        });
    };

    auto first = request();
    const double ab = first(a, b);
    EXPECT_EQ(computed, 1);
    auto second = request();
    EXPECT_EQ(second(a, b), ab);
    EXPECT_EQ(second(b, a), ab) << "one entry serves both directions";
    EXPECT_EQ(computed, 1);

    second(a, picked);
    second(a, picked);
    EXPECT_EQ(computed, 3) << "a position that is not a place of the city is never kept";

    // Beyond its bound the store starts afresh rather than growing.
    second(a, a);
    second(b, b);
    EXPECT_EQ(computed, 5);
    // The pairs a-b and a-a fill the store, b-b goes past the bound and empties it, so a-b is
    // computed a sixth time.
    request()(a, b);
    EXPECT_EQ(computed, 6);
}

}  // namespace
