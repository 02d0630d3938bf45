// Where a place's position and rating cross into the app and out again: every shape of a place
// reads and writes back the very bytes it came in, through both decoders, and the odd texts and
// "no rating" forms that sources write settle into one typed value.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/DBRouteUpdate.h"
#include "model/DBUpdatePlace.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/Json.h"
#include "model/PlaceRoute.h"
#include "platform/maps/PickedPlace.h"

namespace peregra {
namespace {

using nlohmann::json;

// The text decoded by the document decoder and by the one-pass decoder, each written back.
template <class T>
std::pair<std::string, std::string> writtenBack(const std::string& text) {
    auto document = T::fromJson(json::parse(text));
    auto onePass = decodeJsonText<T>(text);
    return {document.ok() ? document.value()->toJson().dump() : "fail: " + document.error(),
            onePass.ok() ? onePass.value()->toJson().dump() : "fail: " + onePass.error()};
}

TEST(PlaceEdgesTest, EveryShapeOfAPlaceWritesBackTheBytesItRead) {
    // Keys in the order the writer puts them (by name), so that equal values are equal texts.
    const std::string head =
        R"("address":"Tverskoy Blvd 26","contacts":"+7 495","coordinates":"55.7539 37.6208",)"
        R"("dateTime":"2020-01-01 10:00","description":"Russian cuisine","englishTags":"Food",)"
        R"("feedbacks":["tasty","","pricey"],)";
    const std::string tail =
        R"("limitations":"none","pictureLink":"https://example.org/p.jpg","rating":4.8,"source":"server",)"
        R"("tags":"еда","title":"Cafe Pushkin")";
    struct Case {
        const char* name;
        std::function<std::pair<std::string, std::string>(const std::string&)> decode;
        std::string text;
    };
    const Case cases[] = {
        {"server place, every field", writtenBack<DBPlace>, "{" + head + R"("id":"42",)" + tail + "}"},
        {"server place, nothing", writtenBack<DBPlace>, "{}"},
        // Texts the app would not write itself are still the server's keys: they come back as sent.
        {"server place, whole degrees", writtenBack<DBPlace>, R"({"coordinates":"1 2","id":"b"})"},
        {"server place, padded", writtenBack<DBPlace>, R"({"coordinates":"  43.7335   7.4200 x"})"},
        {"server place, exponent", writtenBack<DBPlace>, R"({"coordinates":"1e-05 -0.0"})"},
        {"answer place, every field", writtenBack<DBPlaceRouteResponse>,
         "{" + head + R"("id":"42",)" + tail + "}"},
        {"answer place, position only", writtenBack<DBPlaceRouteResponse>,
         R"({"coordinates":"43.7335 7.4200"})"},
        {"server stop", writtenBack<PlaceRoute>,
         "{" + head + R"("id":"55.7539 37.6208",)" + tail +
             R"(,"trueID":"42","trueType":"PlaceModel","type":"unknown"})"},
        {"server stop rated 0", writtenBack<PlaceRoute>,
         R"({"coordinates":"1 2","id":"1 2","rating":0.0,"trueID":"1 2","trueType":"PlaceModel","type":"unknown"})"},
        {"picked stop without rating", writtenBack<PlaceRoute>,
         R"({"coordinates":"55.75 37.62","id":"55.75 37.62","rating":0.0,"trueID":"ChIJ","trueType":"GooglePlace","type":"unknown"})"},
        {"picked stop rated", writtenBack<PlaceRoute>,
         R"({"coordinates":"55.75 37.62","id":"55.75 37.62","rating":4.5,"trueID":"ChIJ","trueType":"GooglePlace","type":"unknown"})"},
        {"tag stop", writtenBack<PlaceRoute>,
         R"({"id":"еда","pictureLink":"food_tag","title":"Food","trueID":"None","trueType":"Tag","type":"category"})"},
        {"favourite place update", writtenBack<DBUpdatePlace>,
         R"({"place":{"coordinates":"55.7539000 37.62","id":"42","rating":-1.0},"type":"42"})"},
        {"route of stops", writtenBack<DBRoute>,
         R"({"route":[{"coordinates":"1 2","id":"1 2","rating":0.0,"trueID":"p","trueType":"GooglePlace","type":"unknown"}]})"},
        {"signed-in user's places", writtenBack<DBUser>,
         R"({"places":[{"coordinates":"1.50 2","id":"1.50 2","trueID":"p","trueType":"PlaceModel","type":"unknown"}],"routes":[],"userName":"u"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [document, onePass] = c.decode(c.text);
        EXPECT_EQ(document, c.text);
        EXPECT_EQ(onePass, c.text);
    }
}

TEST(PlaceEdgesTest, OddCoordinatesReadAsTheirTwoNumbersOrAsNoPosition) {
    struct Case {
        const char* text;
        std::optional<platform::maps::Coordinate> position;  // nothing: no position
    };
    const Case cases[] = {
        {"55.75 37.62", platform::maps::Coordinate{55.75, 37.62}},
        {"55.75  37.62", platform::maps::Coordinate{55.75, 37.62}},
        {"  1e-05   -0.0  extra", platform::maps::Coordinate{1e-05, -0.0}},
        {"+55.75 -37.62", platform::maps::Coordinate{55.75, -37.62}},
        {"55 37", platform::maps::Coordinate{55.0, 37.0}},
        {"43.7310 7.4110 &mode=driving", platform::maps::Coordinate{43.731, 7.411}},
        {"55.75", std::nullopt},
        {"55,75 37,62", std::nullopt},
        {"nan 37.62", std::nullopt},
        {"north of here", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const json place = {{"coordinates", c.text}};
        const auto server = DBPlace::fromJson(place);
        const auto answer = DBPlaceRouteResponse::fromJson(place);
        const auto onePass = decodeJsonText<DBPlaceRouteResponse>(place.dump());
        if (!c.position) {
            // Where the position may be absent, the place stays and has none (no stop is made of
            // it); where it is required, the record fails as for a missing one.
            const auto serverOnePass = decodeJsonText<DBPlace>(place.dump());
            ASSERT_TRUE(server.ok() && serverOnePass.ok());
            EXPECT_EQ(server.value()->coordinates, std::nullopt);
            EXPECT_EQ(serverOnePass.value()->coordinates, std::nullopt);
            EXPECT_EQ(PlaceRoute::fromDBPlace(*server.value()), nullptr);
            EXPECT_EQ(answer.ok() ? "decoded" : answer.error(), "coordinates: expected two numbers");
            EXPECT_EQ(onePass.ok() ? "decoded" : onePass.error(), "coordinates: expected two numbers");
            continue;
        }
        ASSERT_TRUE(server.ok() && answer.ok() && onePass.ok());
        EXPECT_EQ(server.value()->coordinates->coordinate(), *c.position);
        EXPECT_EQ(onePass.value()->coordinates.coordinate(), *c.position);
        // The stop keeps the server's text as its key and its position as numbers.
        const auto stop = PlaceRoute::fromRouteResponse(*answer.value());
        EXPECT_EQ(stop->id, c.text);
        EXPECT_EQ(stop->trueID, c.text);
        EXPECT_EQ(stop->coordinatePair(), c.position);
    }
    // A favourite kept with a position no map can use does not keep its user from signing in.
    const auto login = decodeJsonText<DBUserLogin>(
        R"({"userName":"u","routes":[],"places":[{"id":"a","coordinates":"north"},{"id":"b","coordinates":"1 2"}]})");
    ASSERT_TRUE(login.ok()) << login.error();
    const auto user = DBUser::fromUserLogin(*login.value());
    ASSERT_EQ(user->places.size(), 1U);
    EXPECT_EQ(user->places[0]->trueID, "b");

    // Positions of the app's own are written in the short form, whole degrees with ".0".
    platform::maps::PickedPlace picked;
    picked.coordinate = {55, -0.0};
    EXPECT_EQ(PlaceRoute::fromPickedPlace(picked)->toJson().at("coordinates"), "55.0 0.0");
}

TEST(PlaceEdgesTest, EachSourcesNoRatingReadsAsNoneAndIsWrittenAsThatSourceWrites) {
    struct Case {
        const char* name;
        json stop;
        std::optional<double> rating;
        std::optional<double> serverRating;  // what the favourite update sends
    };
    const auto stopOf = [](const char* trueType, std::optional<json> rating) {
        json stop = {{"type", "unknown"},
                     {"id", "1 2"},
                     {"coordinates", "1 2"},
                     {"trueType", trueType},
                     {"trueID", "x"}};
        if (rating) stop["rating"] = *rating;
        return stop;
    };
    const Case cases[] = {
        {"server place without rating", stopOf("PlaceModel", std::nullopt), std::nullopt, std::nullopt},
        {"server place with null", stopOf("PlaceModel", json(nullptr)), std::nullopt, std::nullopt},
        {"server place rated 0", stopOf("PlaceModel", json(0)), 0.0, 0.0},
        {"server place rated 7.5", stopOf("PlaceModel", json(7.5)), 7.5, 7.5},
        {"picked place's 0", stopOf("GooglePlace", json(0)), std::nullopt, 0.0},
        {"picked place rated 4.5", stopOf("GooglePlace", json(4.5)), 4.5, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = PlaceRoute::fromJson(c.stop);
        const auto onePass = decodeJsonText<PlaceRoute>(c.stop.dump());
        ASSERT_TRUE(document.ok() && onePass.ok());
        EXPECT_EQ(document.value()->rating, c.rating);
        EXPECT_EQ(onePass.value()->rating, c.rating);
        const json sent = DBPlace::fromPlaceRoute(*document.value())->toJson();
        EXPECT_EQ(sent.contains("rating") ? std::optional(sent["rating"].get<double>()) : std::nullopt,
                  c.serverRating);
    }

    platform::maps::PickedPlace unrated;
    EXPECT_EQ(PlaceRoute::fromPickedPlace(unrated)->rating, std::nullopt);
    EXPECT_EQ(PlaceRoute::fromPickedPlace(unrated)->toJson().at("rating"), 0.0) << "sent as it always was";
    platform::maps::PickedPlace rated;
    rated.rating = 4.5F;
    EXPECT_EQ(PlaceRoute::fromPickedPlace(rated)->rating, 4.5);
}

}  // namespace
}  // namespace peregra
