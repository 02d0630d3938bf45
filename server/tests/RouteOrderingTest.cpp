/*
 * Sends routes to a running test server and checks which places come back, in which slots, and
 * which routes are refused. The helper order builds a DBRoute from the stops, sends it through the
 * app's client call and waits for the outcome. Malformed bodies, which that helper is not suited
 * to make, are posted as plain JSON so that the status code can be checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QUrl>

#include "ServerFixture.h"
#include "api/CallSupport.h"
#include "api/RouteServerCalls.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "platform/net/HttpClient.h"
#include "support/RecordBuilders.h"

using namespace peregra;
using namespace peregra::test;

namespace {

// These are functions and not ready objects, so a stop is built when a test asks for it and not
// during static initialisation.
const auto casino = [] { return placeStop("p-casino", PlaceTypes::PlaceModel, "43.7396 7.4277"); };
const auto palace = [] { return placeStop("p-palace", PlaceTypes::PlaceModel, "43.7314 7.4197"); };
const auto bar = [] { return placeStop("p-bar", PlaceTypes::PlaceModel, "43.7337 7.4219"); };
const auto cathedral = [] { return placeStop("p-cathedral", PlaceTypes::PlaceModel, "43.7303 7.4233"); };

// Leaving out the rating or the angle priority sends the route without it, which is a case of its
// own in the tests.
CallOutcome<PlaceResponses> order(const std::string& base, std::vector<std::shared_ptr<PlaceRoute>> stops,
                                  std::optional<std::int64_t> rating = {},
                                  std::optional<std::int64_t> angle = {}) {
    DBRoute route(std::move(stops), rating, angle, std::nullopt, std::nullopt, nullptr);
    auto outcome = awaitCompletion<CallOutcome<PlaceResponses>>([&](auto done) {
        requestRoute(platform::net::HttpClient::shared(), callSupport::serverAddress(base), route, done);
    });
    // When no outcome arrives in time there is nothing to unwrap, so a failed one takes its place
    // and callers can check succeeded() without testing for absence first.
    return outcome.value_or(CallOutcome<PlaceResponses>::problem(CallStatus::failed, "no outcome"));
}

std::vector<std::string> idsOf(const PlaceResponses& answer) {
    std::vector<std::string> ids;
    // An answer may hold an element without an id, for a stop the server does not know; it appears
    // as "-" so that the count still matches the route.
    for (const auto& place : answer) ids.push_back(place->id.value_or("-"));
    return ids;
}

TEST(RouteOrdering, KeepsTheEndsAndResolvesATagStopToAPlaceOfItsTag) {
    RunningServer server;
    // Runs with no priorities, with two ordinary values and with both at 100, the highest accepted
    // value; the refusals below show 101 being turned down.
    for (const auto& [rating, angle] :
         std::vector<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>{
             {std::nullopt, std::nullopt}, {40, 7}, {100, 100}}) {
        SCOPED_TRACE(rating.value_or(0));
        auto outcome = order(server.baseURL(), {casino(), tagStop("музей"), cathedral(), bar(), palace()},
                             rating, angle);
        ASSERT_TRUE(outcome.succeeded()) << outcome.description;
        auto ids = idsOf(*outcome.value);
        // Must stop the test on a mismatch, since front and back of an empty list are undefined.
        ASSERT_EQ(ids.size(), 5u);
        EXPECT_EQ(ids.front(), "p-casino");
        EXPECT_EQ(ids.back(), "p-palace");
        // Only the two ends have a fixed slot. The three stops between them may come in whatever
        // order the server prefers, so the ids are sorted before comparing. The tag stop has
        // become p-museum.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids,
                  (std::vector<std::string>{"p-bar", "p-casino", "p-cathedral", "p-museum", "p-palace"}));
        // Every element is the whole place, ready for the app to take.
        for (const auto& place : *outcome.value) EXPECT_TRUE(place->title);
    }
}

TEST(RouteOrdering, LeavesAPlaceItDoesNotKnowWhereItWasComposed) {
    RunningServer server;
    // The id belongs to no place of the server's, and the stop is composed as the third of five,
    // so it must come back at index 2 whatever happens to its neighbours.
    auto picked = placeStop("ChIJ-picked", PlaceTypes::GooglePlace, "43.7335 7.4200");
    auto outcome = order(server.baseURL(), {casino(), cathedral(), picked, bar(), palace()});
    ASSERT_TRUE(outcome.succeeded()) << outcome.description;
    const auto& answer = *outcome.value;
    ASSERT_EQ(answer.size(), 5u);
    EXPECT_FALSE(answer[2]->id) << "an element without id keeps the composed stop";
    // Even without an id the element carries the coordinates that were sent, so it can still be
    // told which stop it stands for.
    EXPECT_EQ(answer[2]->coordinates.text(), "43.7335 7.4200");
}

TEST(RouteOrdering, RefusesRoutesItCannotOrder) {
    RunningServer server;
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        int status;
    };
    // A valid pair of stops, used where the path is the faulty part, so that the refusal can come
    // only from the priority.
    const std::string two = R"([{"type": "unknown", "id": "43.7396 7.4277", "position": 1},
                                {"type": "unknown", "id": "43.7314 7.4197", "position": 2}])";
    // The status tells two kinds of refusal apart: 400 for a request that is malformed, 422 for a
    // well-formed one that cannot be fulfilled. In the last case the route ends at the museum's
    // own coordinates, so the only place with that tag is already used and none is left for the
    // stop between.
    const std::vector<Case> cases = {
        {"rating priority below 10", "//api/route/9/7", two, 400},
        {"angle priority above 100", "//api/route/40/101", two, 400},
        {"priority not a number", "//api/route/forty/7", two, 400},
        {"one stop", "//api/route", R"([{"type": "unknown", "id": "43.7396 7.4277", "position": 1}])", 400},
        {"a tag at an end", "//api/route",
         R"([{"type": "category", "id": "музей", "position": 1},
             {"type": "unknown", "id": "43.7314 7.4197", "position": 2}])",
         400},
        {"positions repeated", "//api/route",
         R"([{"type": "unknown", "id": "43.7396 7.4277", "position": 1},
             {"type": "unknown", "id": "43.7314 7.4197", "position": 1}])",
         400},
        {"unreadable coordinates", "//api/route",
         R"([{"type": "unknown", "id": "north 7.4", "position": 1},
             {"type": "unknown", "id": "43.7314 7.4197", "position": 2}])",
         400},
        {"another kind of stop", "//api/route",
         R"([{"type": "city", "id": "Monaco", "position": 1},
             {"type": "unknown", "id": "43.7314 7.4197", "position": 2}])",
         400},
        {"not a list", "//api/route", R"({"type": "unknown"})", 400},
        {"no place of the tag left", "//api/route",
         R"([{"type": "unknown", "id": "43.7396 7.4277", "position": 1},
             {"type": "category", "id": "музей", "position": 2},
             {"type": "unknown", "id": "43.7308 7.4253", "position": 3}])",
         422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto raw =
            exchange("POST", server.baseURL() + c.path, c.body, {{"Content-Type", "application/json"}});
        EXPECT_EQ(raw.statusCode, c.status);
        // Every refusal carries exactly one error text, whatever its status.
        EXPECT_EQ(errorTexts(raw.body).size(), 1u) << raw.body;
    }
    // As the app meets it: undecodable, which it reports as a route error.
    auto outcome = order(server.baseURL(), {casino(), tagStop("музей"),
                                            placeStop("p-museum", PlaceTypes::PlaceModel, "43.7308 7.4253")});
    // The same unfulfillable route as in the last case, now sent through the client. The outcome
    // must be undecodable, which is a different status from the failed one that order returns when
    // nothing arrives.
    EXPECT_EQ(outcome.status, CallStatus::undecodable);
}

}  // namespace
