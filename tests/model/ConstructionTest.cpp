// The constructions of a stop and the conversions between place records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBUpdatePlace.h"
#include "model/PlaceRoute.h"
#include "platform/maps/PickedPlace.h"

namespace {

using nlohmann::json;
using namespace peregra;

// Decodes a literal that the test expects to be a valid record. The check is EXPECT because ASSERT
// can't be used in a function that returns a value; on a failure it is recorded and null is
// returned. Many callers dereference the result at once, so a text that doesn't decode would crash
// the test there.
template <class T>
std::shared_ptr<T> decoded(const char* text) {
    auto result = T::fromJson(json::parse(text));
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? result.value() : nullptr;
}

// Sets each optional field, so a case that wants one absent has to reset it. The rating 4.5 is
// exact in a float as well as in a double, which lets the expected JSON say 4.5.
platform::maps::PickedPlace picked(double latitude, double longitude) {
    platform::maps::PickedPlace place;
    place.name = "Cafe Pushkin";
    place.formattedAddress = "Tverskoy Blvd 26A";
    place.phoneNumber = "+7 495 739-00-33";
    place.rating = 4.5F;
    place.placeID = "ChIJ-picker-1";
    place.coordinate = {latitude, longitude};
    return place;
}

// Serves as input for both server records and, further down, as the expected result of turning the
// stop back into a place. Its id differs from its coordinates, so a mix-up of id and trueID in
// either direction would show.
const char* const kFullPlace = R"({"id":"p1","title":"T","coordinates":"55.75 37.62","address":"A",
    "description":"D","contacts":"C","englishTags":"food","tags":"еда","feedbacks":["good",""],"limitations":"L",
    "rating":4.5,"pictureLink":"https://x/p.png","source":"s","dateTime":"2018-06-01"})";
// The stop every full server place becomes: all fields carried, identity from the server.
const char* const kFullStop = R"({"type":"unknown","id":"55.75 37.62","title":"T","address":"A",
    "coordinates":"55.75 37.62","source":"s","tags":"еда","englishTags":"food","description":"D","contacts":"C",
    "rating":4.5,"limitations":"L","dateTime":"2018-06-01","feedbacks":["good",""],"pictureLink":"https://x/p.png",
    "trueType":"PlaceModel","trueID":"p1"})";

TEST(ConstructionTest, StopsCarryTheFieldsOfTheirSource) {
    struct Case {
        const char* name;
        // Kept as a function so that each stop is built inside the loop, under the trace that
        // names its case.
        std::function<std::shared_ptr<PlaceRoute>()> make;
        const char* expected;  // the stop's JSON, or "nothing"
    };
    const Case cases[] = {
        {"picked place", [] { return PlaceRoute::fromPickedPlace(picked(55.75, 37.62)); },
         R"({"type":"unknown","id":"55.75 37.62","title":"Cafe Pushkin","address":"Tverskoy Blvd 26A",
             "coordinates":"55.75 37.62","contacts":"+7 495 739-00-33","rating":4.5,
             "trueType":"GooglePlace","trueID":"ChIJ-picker-1"})"},
        {"picked place at whole degrees",
         [] {
             // Whole degrees get ".0", so 55 and 37 give the key "55.0 37.0". The three reset
             // fields drop out of the JSON, while the rating of 0 is still written as 0.0.
             auto place = picked(55, 37);
             place.name.reset();
             place.formattedAddress.reset();
             place.phoneNumber.reset();
             place.rating = 0.0F;
             return PlaceRoute::fromPickedPlace(place);
         },
         R"({"type":"unknown","id":"55.0 37.0","coordinates":"55.0 37.0","rating":0.0,
             "trueType":"GooglePlace","trueID":"ChIJ-picker-1"})"},
        {"server place", [] { return PlaceRoute::fromDBPlace(*decoded<DBPlace>(kFullPlace)); }, kFullStop},
        {"server place without id",
         [] {
             // With no id from the server the coordinates stand in as trueID. The source "trash"
             // is carried along but doesn't change the trueType here.
             return PlaceRoute::fromDBPlace(
                 *decoded<DBPlace>(R"({"coordinates":"55.0 37.0","source":"trash"})"));
         },
         R"({"type":"unknown","id":"55.0 37.0","coordinates":"55.0 37.0","source":"trash",
             "trueType":"PlaceModel","trueID":"55.0 37.0"})"},
        {"server place without coordinates",
         [] { return PlaceRoute::fromDBPlace(*decoded<DBPlace>(R"({"id":"p1","title":"T"})")); }, "nothing"},
        {"answer place",
         [] { return PlaceRoute::fromRouteResponse(*decoded<DBPlaceRouteResponse>(kFullPlace)); }, kFullStop},
        {"answer place without id",
         [] {
             // The route answer follows the same fallback as a server place: its coordinates
             // become both id and trueID.
             return PlaceRoute::fromRouteResponse(
                 *decoded<DBPlaceRouteResponse>(R"({"coordinates":"1.5 2.5"})"));
         },
         R"({"type":"unknown","id":"1.5 2.5","coordinates":"1.5 2.5","trueType":"PlaceModel","trueID":"1.5 2.5"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stop = c.make();
        // The conversion to std::string makes this compare characters; two const char pointers
        // would compare addresses.
        if (std::string(c.expected) == "nothing") {
            // A stop takes its id from the coordinates, so a place without them gives null even
            // though it has an id of its own. Callers have to check for that.
            EXPECT_EQ(stop, nullptr);
        } else {
            ASSERT_NE(stop, nullptr);
            // Comparing parsed values leaves key order and the line breaks in the literals out of
            // it.
            EXPECT_EQ(stop->toJson(), json::parse(c.expected));
        }
    }
}

TEST(ConstructionTest, PickedRatingIsWidenedNotRounded) {
    auto place = picked(1, 2);
    // 4.3 has no exact binary form, and as a float it is about 4.30000019. Widening keeps that
    // value, so a comparison with the double 4.3 would fail.
    place.rating = 4.3F;
    EXPECT_EQ(PlaceRoute::fromPickedPlace(place)->rating, static_cast<double>(4.3F));
}

TEST(ConstructionTest, ServerFormOfAStopTakesItsTrueIdentity) {
    // A server place without id comes back with its coordinates as id.
    auto stop = PlaceRoute::fromDBPlace(*decoded<DBPlace>(R"({"coordinates":"55.75 37.62","title":"T"})"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(DBPlace::fromPlaceRoute(*stop)->toJson(),
              json::parse(R"({"id":"55.75 37.62","coordinates":"55.75 37.62","title":"T"})"));

    // Every field of the same name is copied; type, id and trueType are not carried.
    auto full = decoded<PlaceRoute>(kFullStop);
    // The stop's trueID "p1" comes back as the place's id, not its own id "55.75 37.62". That is
    // why the result equals the text the stop was first made from.
    json expected = json::parse(kFullPlace);
    EXPECT_EQ(DBPlace::fromPlaceRoute(*full)->toJson(), expected);

    // A tag has the same trueID "None" whatever its id, so the id "еда" is lost on the way and the
    // place is called "None".
    auto tag = decoded<PlaceRoute>(
        R"({"type":"category","id":"еда","title":"Food","pictureLink":"food_tag","trueType":"Tag","trueID":"None"})");
    EXPECT_EQ(DBPlace::fromPlaceRoute(*tag)->toJson(),
              json::parse(R"({"id":"None","title":"Food","pictureLink":"food_tag"})"));
}

TEST(ConstructionTest, UpdatePlaceNamesThePlaceByItsIdAndSharesIt) {
    auto place = decoded<DBPlace>(R"({"id":"p1","title":"T"})");
    auto update = DBUpdatePlace::forPlace(place);
    EXPECT_EQ(update->type, "p1");
    // Compares the two shared pointers, not the contents: the update holds the very same object,
    // so a later change to the place shows in the update too.
    EXPECT_EQ(update->place, place);
    EXPECT_EQ(update->toJson(), json::parse(R"({"type":"p1","place":{"id":"p1","title":"T"}})"));

    auto anonymous = DBUpdatePlace::forPlace(decoded<DBPlace>(R"({"title":"T"})"));
    // The type is taken from the place's id, so without an id it stays unset and its key is
    // missing from the JSON.
    EXPECT_EQ(anonymous->type, std::nullopt);
    EXPECT_EQ(anonymous->toJson(), json::parse(R"({"place":{"title":"T"}})"));
}

TEST(ConstructionTest, StopsAreEqualWhenTypeAndTrueIdAgree) {
    // Fills just the four identity fields; the rest stay at their defaults.
    auto stop = [](const char* type, const char* id, const char* trueType, const char* trueID) {
        PlaceRoute s;
        s.type = type;
        s.id = id;
        s.trueType = trueType;
        s.trueID = trueID;
        return s;
    };
    struct Case {
        PlaceRoute a;
        PlaceRoute b;
        bool equal;
    };
    // Differs from its partner in title and rating only, to show that neither counts for equality.
    PlaceRoute titled = stop("unknown", "1 2", "PlaceModel", "p1");
    titled.title = "Other title";
    titled.rating = 1.0;
    // Row two differs in id and trueType and is still equal. The last row follows from the same
    // rule: two different tags of type "category" are equal because both have the trueID "None",
    // so equality can't tell such tags apart.
    const Case cases[] = {
        {stop("unknown", "1 2", "PlaceModel", "p1"), titled, true},
        {stop("unknown", "1 2", "PlaceModel", "p1"), stop("unknown", "3 4", "GooglePlace", "p1"), true},
        {stop("unknown", "1 2", "PlaceModel", "p1"), stop("unknown", "1 2", "PlaceModel", "p2"), false},
        {stop("unknown", "x", "Tag", "None"), stop("category", "x", "Tag", "None"), false},
        {stop("category", "еда", "Tag", "None"), stop("category", "кофе", "Tag", "None"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toJson().dump() + " vs " + c.b.toJson().dump());
        // Checked both ways round, and with != as well, so the operators can't drift apart.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

}  // namespace
