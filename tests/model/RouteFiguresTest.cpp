// A route's distances and walking times: read from a directions answer's legs, worked out from a
// stored path, and written for people.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <nlohmann/json.hpp>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/RouteFigures.h"
#include "platform/maps/EncodedPath.h"
#include "platform/maps/PathMeasure.h"

namespace peregra {
namespace {

using nlohmann::json;

// The id is the text of the position itself, and the coordinates are parsed back from it.
// std::to_string writes six decimals, so 43.73 and 7.42 give "43.730000 7.420000", and two stops
// at the same position get the same id.
std::shared_ptr<PlaceRoute> stopAt(double latitude, double longitude) {
    auto stop = std::make_shared<PlaceRoute>();
    stop->type = "unknown";
    stop->id = std::to_string(latitude) + " " + std::to_string(longitude);
    stop->coordinates = PlaceCoordinates::fromText(stop->id);
    stop->trueType = "PlaceModel";
    stop->trueID = stop->id;
    return stop;
}

TEST(RouteFiguresTest, LegsAreReadOnlyWhenEveryFigureIsThere) {
    // The first leg's text says 0.7 km while its value says 735, so the expected 735 shows that
    // the number is read and not the text. The second leg has no text and an extra key, and its
    // zeros count as figures that are present.
    const json good = json::parse(
        R"([{"distance":{"text":"0.7 km","value":735},"duration":{"text":"9 mins","value":540}},
            {"distance":{"value":0},"duration":{"value":0},"start_location":{}}])");
    const auto read = RouteLeg::listFromDirections(&good);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (std::vector<RouteLeg>{{735, 540}, {0, 0}}));

    struct Case {
        const char* name;
        const char* legs;  // nullptr: no "legs" at all
    };
    // A single bad element refuses the whole list: in the last case the first leg is good, yet no
    // partial list comes back. A caller thus gets either a figure for each leg or nothing.
    for (const Case& c : {
             Case{"missing", nullptr},
             Case{"null", "null"},
             Case{"not an array", R"({"distance":{"value":1}})"},
             Case{"an element not an object", "[1]"},
             Case{"no distance", R"([{"duration":{"value":5}}])"},
             Case{"no duration", R"([{"distance":{"value":5}}])"},
             Case{"distance without value", R"([{"distance":{"text":"1 km"},"duration":{"value":5}}])"},
             Case{"value as text", R"([{"distance":{"value":"735"},"duration":{"value":5}}])"},
             Case{"negative value", R"([{"distance":{"value":-1},"duration":{"value":5}}])"},
             Case{"distance a bare number", R"([{"distance":735,"duration":{"value":5}}])"},
             Case{"one good, one bad",
                  R"([{"distance":{"value":1},"duration":{"value":1}},{"distance":{"value":1}}])"},
         }) {
        SCOPED_TRACE(c.name);
        if (c.legs == nullptr) {
            // A null pointer stands for an absent key. The "null" case differs: there the pointer
            // is valid and the JSON value it points to is null.
            EXPECT_FALSE(RouteLeg::listFromDirections(nullptr).has_value());
        } else {
            const json legs = json::parse(c.legs);
            EXPECT_FALSE(RouteLeg::listFromDirections(&legs).has_value());
        }
    }
}

TEST(RouteFiguresTest, FiguresAreWrittenInMetresKilometresMinutesAndHours) {
    struct Case {
        double metres;
        const char* distance;
    };
    // Metres are rounded to tens with halves going up, so 4 gives 0 and 735 gives 740. The unit is
    // chosen after rounding: 994 becomes 990 m, but 995 becomes 1000 and is therefore written as
    // 1.0 km, never as "1000 m".
    for (const Case& c : {Case{0, "0 m"}, Case{4, "0 m"}, Case{5, "10 m"}, Case{731, "730 m"}, Case{735, "740 m"},
                          Case{994, "990 m"}, Case{995, "1.0 km"}, Case{1000, "1.0 km"}, Case{4800, "4.8 km"},
                          Case{4849, "4.8 km"}, Case{12340, "12.3 km"}}) {
        EXPECT_EQ(RouteFigures::distanceText(c.metres), c.distance) << c.metres;
    }
    struct Time {
        double seconds;
        const char* text;
    };
    // Seconds are rounded to whole minutes before hours are split off. 3569 s is 59.48 minutes and
    // stays "59 min", while 3570 s is 59.5, rounds to 60 and becomes "1 h". Minutes are left out
    // when they are zero; 45000 s is 750 minutes, hence 12 h 30 min.
    for (const Time& c : {Time{0, "0 min"}, Time{29, "0 min"}, Time{30, "1 min"}, Time{540, "9 min"},
                          Time{3480, "58 min"}, Time{3569, "59 min"}, Time{3570, "1 h"}, Time{3600, "1 h"},
                          Time{3900, "1 h 5 min"}, Time{7200, "2 h"}, Time{45000, "12 h 30 min"}}) {
        EXPECT_EQ(RouteFigures::durationText(c.seconds), c.text) << c.seconds;
    }
    EXPECT_EQ(RouteFigures::legText({735, 540}), "740 m \u00b7 9 min");
    // The total adds the legs up: 2400 + 2400 m is 4.8 km, and 1740 + 1740 s is 3480 s, or 58
    // minutes.
    EXPECT_EQ((RouteFigures{{{2400, 1740}, {2400, 1740}}, false}).totalText(), "4.8 km \u00b7 58 min");
}

TEST(RouteFiguresTest, TheServicesLegsWinOverThePathAndMustFitTheStops) {
    DBRoute route;
    route.route = {stopAt(43.730, 7.42), stopAt(43.735, 7.42), stopAt(43.740, 7.42)};
    EXPECT_FALSE(RouteFigures::of(route).has_value()) << "neither legs nor a path";

    // The path has just its two ends as points, so the middle stop at 43.735 has to be placed
    // along a segment and not matched to a point of the path.
    route.polylinePoints = platform::maps::EncodedPath::encode({{43.730, 7.42}, {43.740, 7.42}});
    const auto computed = RouteFigures::of(route);
    ASSERT_TRUE(computed.has_value());
    EXPECT_TRUE(computed->computed);

    // Three stops make two legs, so these fit. The path is still set, which makes the false flag
    // below proof that the legs were preferred: 100 + 200 m and 60 + 120 s.
    route.legs = std::vector<RouteLeg>{{100, 60}, {200, 120}};
    const auto given = RouteFigures::of(route);
    ASSERT_TRUE(given.has_value());
    EXPECT_FALSE(given->computed);
    EXPECT_EQ(given->distanceMetres(), 300);
    EXPECT_EQ(given->durationSeconds(), 180);

    // Legs that do not pair up the stops say nothing reliable: the path is used instead.
    route.legs = std::vector<RouteLeg>{{100, 60}};
    ASSERT_TRUE(RouteFigures::of(route).has_value());
    EXPECT_TRUE(RouteFigures::of(route)->computed);
    // The second argument is the number of stops. One leg joins two stops, so with three the legs
    // are refused here, and that refusal is what lets the path take over above.
    EXPECT_FALSE(RouteFigures::fromLegs(route.legs, 3).has_value());

    // A malformed path, or a stop without coordinates: nothing.
    route.legs.reset();
    route.polylinePoints = "_p~iF~ps|";
    EXPECT_FALSE(RouteFigures::of(route).has_value());
    // The good path is put back so that the missing coordinates are the one reason left for having
    // no figures.
    route.polylinePoints = platform::maps::EncodedPath::encode({{43.730, 7.42}, {43.740, 7.42}});
    route.route[1]->coordinates.reset();
    EXPECT_FALSE(RouteFigures::of(route).has_value());
}

TEST(RouteFiguresTest, APathsFiguresFollowItsLengthAtWalkingSpeed) {
    // North 1.112 km along a meridian, with a stop a third of the way.
    const double metres = 0.01 * platform::maps::PathMeasure::earthRadiusMetres * std::numbers::pi / 180;
    DBRoute route;
    // The middle stop lies 0.0001 degrees east of the path, so it must be matched to a nearby
    // place on the path, as real stops seldom lie exactly on it.
    route.route = {stopAt(43.730, 7.42), stopAt(43.7333, 7.4201), stopAt(43.740, 7.42)};
    route.polylinePoints =
        platform::maps::EncodedPath::encode({{43.730, 7.42}, {43.7333, 7.42}, {43.7366, 7.42}, {43.740, 7.42}});
    const auto figures = RouteFigures::of(route);
    ASSERT_TRUE(figures.has_value());
    ASSERT_EQ(figures->legs.size(), 2U);
    EXPECT_NEAR(figures->distanceMetres(), metres, metres * 0.01);
    // 0.0033 of the 0.01 degrees come before the middle stop, so the first leg is about 367 m. The
    // tolerance is one percent of the whole path, about 11 m.
    EXPECT_NEAR(figures->legs[0].distanceMetres, metres * 0.33, metres * 0.01);
    // Walking speed is 5 km/h, or 1.389 m/s: 1112 m take about 800 s, which is 13.3 minutes and is
    // written as 13.
    EXPECT_NEAR(figures->durationSeconds(), metres / (5000.0 / 3600.0), 1);
    EXPECT_EQ(figures->totalText(), "1.1 km \u00b7 13 min");
}

TEST(RouteFiguresTest, LegsTravelWithCopiesButNeverIntoTheJsonForm) {
    DBRoute route;
    route.route = {stopAt(43.730, 7.42), stopAt(43.740, 7.42)};
    route.legs = std::vector<RouteLeg>{{1112, 800}};
    const auto copy = DBRoute::copyOf(route);
    // The legs are compared directly because the JSON form leaves them out: two routes with
    // different legs can have equal JSON.
    EXPECT_EQ(copy->legs, route.legs);
    EXPECT_FALSE(route.toJson().contains("legs"));
    route.clear();
    EXPECT_FALSE(route.legs.has_value());
}

}  // namespace
}  // namespace peregra
