/*
 * Runs the route server calls against a stub HTTP server and looks at both ends: the outcome
 * handed to the completion and the request that arrived. A test queues its answer first, then
 * starts the call through the shared client and waits for it. The base fixture covers routes and
 * place lists, which go out without authorisation; the derived one adds a user with a token for
 * the favourites calls. Where a call has to be refused before sending, the stub's request count of
 * zero is the proof.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ApiTestSupport.h"
#include "api/RouteServerCalls.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/PlaceUpdate.h"

using namespace peregra;
using namespace peregra::test;
using nlohmann::json;

namespace {

using RouteOutcome = CallOutcome<PlaceResponses>;
using PlacesOutcome = CallOutcome<std::vector<std::shared_ptr<DBPlace>>>;
using FavoriteOutcome = CallOutcome<json>;

// The third element has no id, so decoding has to accept a place without one. The place list tests
// reuse this answer and expect the title of its first element, so the order matters there too.
const std::string threeAnswers = R"([
    {"id": "place-17", "title": "Red Square", "coordinates": "55.7539 37.6208"},
    {"id": "place-3", "title": "Tretyakov Gallery", "coordinates": "55.7414 37.6208"},
    {"coordinates": "55.75 37.62", "title": "Café"}
])";

// GoogleTest builds a new fixture for each test, so the stub's queue and its request count start
// afresh every time. Within one test they add up over the cases.
class RouteServerCallsTest : public ::testing::Test {
protected:
    StubHttpServer server;

    // One stop of each kind, because each is encoded differently: a place of the route server, a
    // tag and a picked place. The priorities are optional so that a case can leave out either one.
    DBRoute threeStopRoute(std::optional<std::int64_t> rating, std::optional<std::int64_t> angle) {
        DBRoute route;
        route.route = {serverPlace(), tagStop("sights"), pickedPlace()};
        route.ratingPriority = rating;
        route.anglePriority = angle;
        return route;
    }

    // A wait that ends without a result becomes a default outcome, which lets callers compare the
    // status directly instead of unwrapping an optional first.
    RouteOutcome route(const DBRoute& r, const std::string& base) {
        auto outcome =
            awaitCompletion<RouteOutcome>([&](auto done) { requestRoute(client(), address(base), r, done); });
        return outcome.value_or(RouteOutcome{});
    }
};

TEST_F(RouteServerCallsTest, RouteRequestCarriesTheStopsWithTheirPositions) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> rating, angle;
        std::string target;
    };
    // The priorities enter the path only as a pair: 40 and 7 give /40/7, while either one alone is
    // dropped and the plain path is used. The target is compared character for character,
    // including the two slashes at its start.
    const std::vector<Case> cases = {
        {"both priorities", 40, 7, "//api/route/40/7"},
        {"rating only", 40, std::nullopt, "//api/route"},
        {"angle only", std::nullopt, 7, "//api/route"},
        {"none", std::nullopt, std::nullopt, "//api/route"},
    };
    // Both places travel as type unknown with their coordinates as the id, so place-17 does not
    // appear; only the tag sends its own id. Positions count from 1. Comparing parsed JSON makes
    // key order and spacing irrelevant.
    const json expectedBody = json::parse(R"([
        {"type": "unknown", "id": "55.7539 37.6208", "position": 1},
        {"type": "category", "id": "sights", "position": 2},
        {"type": "unknown", "id": "55.75 37.62", "position": 3}
    ])");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stub for each case keeps its request list at one entry, which onlyRequest insists on.
        StubHttpServer stub;
        stub.enqueue(StubAnswer::json(threeAnswers));
        const RouteOutcome outcome = route(threeStopRoute(c.rating, c.angle), stub.baseURL());

        // Fatal on purpose: the lines below dereference the value and index into it, which needs a
        // success with three elements.
        ASSERT_EQ(outcome.status, CallStatus::succeeded) << outcome.description;
        ASSERT_EQ(outcome.value->size(), 3u);
        EXPECT_EQ((*outcome.value)[1]->title, "Tretyakov Gallery");
        EXPECT_FALSE((*outcome.value)[2]->id.has_value());

        const auto arrived = onlyRequest(stub);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(arrived->method, "POST");
        EXPECT_EQ(arrived->target, c.target);
        EXPECT_EQ(bodyJson(*arrived), expectedBody);
        EXPECT_TRUE(arrived->hasHeaderSpelled("Content-Type"));
        // The count guards against a second Content-Type being sent beside the one the call sets.
        EXPECT_EQ(arrived->headerCount("Content-Type"), 1u);
        EXPECT_EQ(arrived->header("Content-Type"), "application/json");
        EXPECT_EQ(arrived->headerCount("Authorization"), 0u);
    }
}

TEST_F(RouteServerCallsTest, RouteOutcomesTellFailureFromUndecodable) {
    struct Case {
        const char* name;
        std::optional<StubAnswer> answer;  // none: nothing listens
        CallStatus status;
    };
    // The HTTP status does not decide here, the body does: a 500 with a JSON object is
    // undecodable, just as a badly shaped body without an error status is. Only a body that is not
    // JSON, or no answer at all, counts as failed. The favourites calls below judge error statuses
    // differently.
    const std::vector<Case> cases = {
        {"error status with a JSON object", StubAnswer::json(R"({"error": "no route"})", 500),
         CallStatus::undecodable},
        {"element without coordinates", StubAnswer::json(R"([{"id": "x"}])"), CallStatus::undecodable},
        {"bare number", StubAnswer::json("7"), CallStatus::undecodable},
        {"not JSON", StubAnswer::text("<html>bad gateway</html>", 502), CallStatus::failed},
        {"dropped connection", StubAnswer::dropped(), CallStatus::failed},
        {"network down", std::nullopt, CallStatus::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an address where nothing listens; a case with an answer replaces it by the
        // fixture's server.
        std::string base = StubHttpServer::closedPortURL();
        if (c.answer) {
            server.enqueue(*c.answer);
            base = server.baseURL();
        }
        const RouteOutcome outcome = route(threeStopRoute(40, 7), base);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_FALSE(outcome.value.has_value());
        EXPECT_FALSE(outcome.description.empty());
    }
}

TEST_F(RouteServerCallsTest, RouteThatCannotBeEncodedSendsNothing) {
    DBRoute notUtf8 = threeStopRoute(40, 7);
    // These two bytes can never occur in UTF-8, which JSON text requires. The tag stop is chosen
    // because its id goes into the body; a place sends its coordinates instead, so a broken id
    // there would not show up in this request.
    notUtf8.route[1]->id = "\xff\xfe";
    DBRoute missingStop = threeStopRoute(40, 7);
    missingStop.route.push_back(nullptr);
    for (const DBRoute* r : {&notUtf8, &missingStop}) {
        const RouteOutcome outcome = route(*r, server.baseURL());
        EXPECT_EQ(outcome.status, CallStatus::encodingFailed);
    }
    // Checked once after both routes: zero means that neither of them reached the network.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RouteServerCallsTest, PlaceListsAskForTheirPathsWithoutAuthorisation) {
    struct Case {
        const char* name;
        // Tag and title calls complete with a RouteOutcome, the page call with a PlacesOutcome.
        // Reducing both to a flag and a title lets one table hold all three.
        std::function<void(const std::string&, std::function<void(bool, std::string)>)> call;
        std::string target;
    };
    // Each call reports whether it succeeded and the first title it decoded.
    auto byTag = [](std::string category) {
        // The text is captured by value because the returned function runs long after the
        // parameter of the enclosing lambda is gone.
        return [category](const std::string& base, std::function<void(bool, std::string)> report) {
            fetchPlacesByTag(client(), address(base), category, [report](RouteOutcome o) {
                // Success is tested before the value is touched, since a failed outcome holds
                // none. Taking the front also relies on a list that is not empty, which
                // threeAnswers provides.
                report(o.succeeded(), o.succeeded() ? o.value->front()->title.value_or("") : "");
            });
        };
    };
    auto byTitle = [](std::string text) {
        return [text](const std::string& base, std::function<void(bool, std::string)> report) {
            fetchPlacesByTitle(client(), address(base), text, [report](RouteOutcome o) {
                report(o.succeeded(), o.succeeded() ? o.value->front()->title.value_or("") : "");
            });
        };
    };
    auto page = [](std::int64_t position) {
        return [position](const std::string& base, std::function<void(bool, std::string)> report) {
            fetchPlacesPage(client(), address(base), position, [report](PlacesOutcome o) {
                report(o.succeeded(), o.succeeded() ? o.value->front()->title.value_or("") : "");
            });
        };
    };
    // Tags are lowered, titles keep their case. A title is encoded exactly once and byte by byte:
    // the percent sign in "100% a" becomes %25 and the space %20, giving 100%25%20a, and a slash
    // becomes %2F so that it cannot start a new segment. For pages the position comes last, so 21
    // gives /20/21.
    const std::vector<Case> cases = {
        {"tag in lower case", byTag("Trending"), "/api/places/tag/trending"},
        {"tag already lower", byTag("coffee"), "/api/places/tag/coffee"},
        {"title as one segment", byTitle("Red Sq/уар?"),
         "/api/places/title/Red%20Sq%2F%D1%83%D0%B0%D1%80%3F"},
        {"title unreserved kept", byTitle("a-b.c_d~e09"), "/api/places/title/a-b.c_d~e09"},
        {"title with percent and plus", byTitle("100% a+b&c=d#e"),
         "/api/places/title/100%25%20a%2Bb%26c%3Dd%23e"},
        {"every ASCII delimiter", byTitle(R"(!"#$%&'()*+,/:;<=>?@[\]^`{|} )"),
         "/api/places/title/"
         "%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%20"},
        {"second page", page(21), "/api/places/20/21"},
        {"first page", page(1), "/api/places/20/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StubHttpServer stub;
        stub.enqueue(StubAnswer::json(threeAnswers));
        auto outcome = awaitCompletion<std::pair<bool, std::string>>([&](auto done) {
            c.call(stub.baseURL(), [done](bool ok, std::string title) { done({ok, title}); });
        });
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->first);
        EXPECT_EQ(outcome->second, "Red Square");
        const auto arrived = onlyRequest(stub);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(arrived->method, "GET");
        EXPECT_EQ(arrived->target, c.target);
        EXPECT_EQ(arrived->body, "");
        EXPECT_EQ(arrived->headerCount("Authorization"), 0u);
        EXPECT_EQ(arrived->headerCount("Content-Type"), 0u);
    }
}

TEST_F(RouteServerCallsTest, TitleThatIsEmptyOrWouldNameAnotherAddressIsNotSent) {
    // Dots are unreserved, so encoding leaves "." and ".." as they are, and URL resolution then
    // treats them as steps in the path: /api/places/title/.. would name /api/places/. An empty
    // text would leave no segment at all. Hence the call has to fail before sending.
    for (const std::string text : {"", ".", ".."}) {
        SCOPED_TRACE(text);
        auto outcome = awaitCompletion<RouteOutcome>(
            [&](auto done) { fetchPlacesByTitle(client(), address(server.baseURL()), text, done); });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->status, CallStatus::failed);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RouteServerCallsTest, PlacePageOfAnotherShapeIsUndecodable) {
    // Valid JSON in a list, but the title is a number where a string is expected, so parsing
    // succeeds and only decoding fails.
    server.enqueue(StubAnswer::json(R"([{"title": 5}])"));
    auto outcome = awaitCompletion<PlacesOutcome>(
        [&](auto done) { fetchPlacesPage(client(), address(server.baseURL()), 1, done); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, CallStatus::undecodable);
}

// Inherits the stub and threeStopRoute; tests written for the base fixture are not run again for
// this one.
class FavoriteCallsTest : public RouteServerCallsTest {
protected:
    // Passing no token stands for a user who is not signed in.
    DBUser user(std::optional<std::string> token) {
        DBUser u;
        u.userName = "walker";
        u.token = std::move(token);
        return u;
    }

    // The temporary place ends with the statement that starts the call, possibly before the
    // completion arrives. The call therefore must not hold on to a reference to it after
    // returning; the same goes for the local route in routeUpdate.
    FavoriteOutcome placeUpdate(const DBUser& u, PlaceUpdate update) {
        return awaitCompletion<FavoriteOutcome>([&](auto done) {
                   updateFavoritePlace(client(), address(server.baseURL()), u, *serverPlace(), update, done);
               })
            .value_or(FavoriteOutcome{});
    }
    FavoriteOutcome routeUpdate(const DBUser& u) {
        return awaitCompletion<FavoriteOutcome>([&](auto done) {
                   DBRoute r = threeStopRoute(40, 7);
                   // The rating given to the whole route, separate from the rating priority of 40
                   // set by threeStopRoute.
                   r.rating = 8.0;
                   addFavoriteRoute(client(), address(server.baseURL()), u, r, done);
               })
            .value_or(FavoriteOutcome{});
    }
};

TEST_F(FavoriteCallsTest, PlaceUpdatesCarryThePlaceAndTheBearerToken) {
    const std::string token = "eyJhbGciOi.J9-_x";
    // The outer type repeats the place's id, while the place itself is sent with all the fields
    // serverPlace fills in, rating included.
    const json expectedBody = json::parse(R"({"type": "place-17", "place": {
        "id": "place-17", "title": "Red Square", "coordinates": "55.7539 37.6208", "rating": 4.5}})");
    for (const auto& [update, target] : {std::pair{PlaceUpdate::addplace, "/api/profile/addplace"},
                                         std::pair{PlaceUpdate::removeplace, "/api/profile/removeplace"}}) {
        SCOPED_TRACE(target);
        server.enqueue(StubAnswer::json("42"));  // any JSON, even a bare number, is success
        // Both updates share the fixture's server, so its requests pile up; the test looks for
        // exactly one more and reads the last.
        const std::size_t before = server.requestCount();
        const FavoriteOutcome outcome = placeUpdate(user(token), update);
        EXPECT_EQ(outcome.status, CallStatus::succeeded) << outcome.description;
        ASSERT_EQ(server.requestCount(), before + 1);
        const StubRequest arrived = server.requests().back();
        EXPECT_EQ(arrived.method, "POST");
        EXPECT_EQ(arrived.target, target);
        EXPECT_EQ(bodyJson(arrived), expectedBody);
        EXPECT_TRUE(arrived.hasHeaderSpelled("Content-Type"));
        EXPECT_EQ(arrived.header("Content-Type"), "application/json");
        EXPECT_TRUE(arrived.hasHeaderSpelled("Authorization"));
        EXPECT_EQ(arrived.headerCount("Authorization"), 1u);
        EXPECT_EQ(arrived.header("Authorization"), "Bearer " + token);
    }
}

TEST_F(FavoriteCallsTest, RouteUpdateCarriesTheSummaryAndOnePlacePerStop) {
    server.enqueue(StubAnswer::json(R"({"ok": true})"));
    const FavoriteOutcome outcome = routeUpdate(user("t0ken"));
    EXPECT_EQ(outcome.status, CallStatus::succeeded);
    const auto arrived = onlyRequest(server);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->target, "/api/profile/updateroute");
    EXPECT_EQ(arrived->header("Authorization"), "Bearer t0ken");
    const json body = bodyJson(*arrived);
    // A body that is not JSON parses to a discarded value, so this stops the test before keys are
    // looked up in it.
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body["route"]["numberOfPlaces"], 3);
    EXPECT_EQ(body["route"]["rating"], 8.0);
    ASSERT_EQ(body["places"].size(), 3u);
    EXPECT_EQ(body["places"][0]["type"], "place-17");
    EXPECT_FALSE(body["places"][1]["place"].contains("coordinates"));  // a tag has none
    EXPECT_FALSE(body["places"][2].contains("type"));                  // a picked place goes
    EXPECT_FALSE(body["places"][2]["place"].contains("id"));           // without identifiers
}

TEST_F(FavoriteCallsTest, OutcomesOfTheFavouritesCalls) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::optional<StubAnswer> answer;
        CallStatus status;
    };
    // Only a 2xx status with a JSON body is a success: 201 passes, while 300, 401 and 500 fail
    // although their bodies parse. Without a token the call ends as notSignedIn and no request is
    // expected, which is why that case has no answer to queue.
    const std::vector<Case> cases = {
        {"no token", std::nullopt, std::nullopt, CallStatus::notSignedIn},
        // The server stored nothing: an error status with a JSON body is no success.
        {"server error with JSON", "t", StubAnswer::json(R"({"error": 1})", 500), CallStatus::failed},
        {"refused with JSON", "t", StubAnswer::json(R"({"error": "expired"})", 401), CallStatus::failed},
        {"redirect answer with JSON", "t", StubAnswer::json("{}", 300), CallStatus::failed},
        {"created", "t", StubAnswer::json("{}", 201), CallStatus::succeeded},
        {"not JSON", "t", StubAnswer::text("Unauthorized", 401), CallStatus::failed},
        {"dropped", "t", StubAnswer::dropped(), CallStatus::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the place update first and the route update second, expecting the same outcome from
        // both.
        for (int call = 0; call < 2; ++call) {
            const std::size_t before = server.requestCount();
            if (c.answer) server.enqueue(*c.answer);
            const FavoriteOutcome outcome =
                call == 0 ? placeUpdate(user(c.token), PlaceUpdate::addplace) : routeUpdate(user(c.token));
            EXPECT_EQ(outcome.status, c.status) << outcome.description;
            // One request per answered call also shows that a refusal or a dropped connection is
            // not retried.
            EXPECT_EQ(server.requestCount(), before + (c.answer ? 1 : 0));
        }
    }
}

TEST_F(FavoriteCallsTest, PlaceThatCannotBeEncodedSendsNothing) {
    auto place = serverPlace();
    // JSON has no way to write NaN, and nlohmann::json would dump it as null. A plain dump would
    // thus send a place with a null rating instead of reporting encodingFailed.
    place->rating = std::numeric_limits<double>::quiet_NaN();
    auto outcome = awaitCompletion<FavoriteOutcome>([&](auto done) {
        updateFavoritePlace(client(), address(server.baseURL()), user("t"), *place, PlaceUpdate::addplace,
                            done);
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, CallStatus::encodingFailed);
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
