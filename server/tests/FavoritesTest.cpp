/*
 * Runs a server on each database backend, changes a user's favourites through the app's own calls
 * and reads the profile back to see what was kept. Signing in comes first, because the token it
 * yields goes with the changes and with the profile reads. The two favourite helpers wait for the
 * asynchronous call and demand success, so requests meant to be refused are sent without them.
 * Stored places are compared as ordered lists of ids, which shows duplicates, losses and changes
 * of order at once.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "AccountCallsSupport.h"
#include "ServerFixture.h"
#include "api/CallSupport.h"
#include "api/RouteServerCalls.h"
#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "model/PlaceUpdate.h"
#include "platform/net/HttpClient.h"
#include "support/RecordBuilders.h"

using namespace peregra;
using namespace peregra::test;

namespace {

// Both suites are parameterized by backend, which is why their tests are written with TEST_P and
// take their database from the fixture.
PEREGRA_ON_EACH_BACKEND(FavoritePlaces);
PEREGRA_ON_EACH_BACKEND(FavoriteRoutes);

// The argument order differs from placeStop, which takes the title first and the id last.
std::shared_ptr<PlaceRoute> cityPlace(const std::string& id, const std::string& coordinates,
                                      const std::string& title) {
    return placeStop(title, PlaceTypes::PlaceModel, coordinates, id);
}

// A place of type GooglePlace with its own id. As a favourite place it keeps that id, but inside a
// stored route it comes back without one.
std::shared_ptr<PlaceRoute> pickedPlace() {
    return placeStop("A bench by the sea", PlaceTypes::GooglePlace, "43.7335 7.4200", "ChIJ-picked");
}

// A fatal assertion here leaves only this helper. The calling test is marked as failed but goes on
// with its next line.
void favoritePlace(const std::string& base, const DBUser& user, const PlaceRoute& place, PlaceUpdate update) {
    auto outcome = awaitCompletion<CallOutcome<nlohmann::json>>([&](auto done) {
        updateFavoritePlace(platform::net::HttpClient::shared(), callSupport::serverAddress(base), user,
                            place, update, done);
    });
    // The outcome may be empty, so it is tested before it is dereferenced.
    ASSERT_TRUE(outcome && outcome->succeeded());
}

void favoriteRoute(const std::string& base, const DBUser& user, const DBRoute& route) {
    auto outcome = awaitCompletion<CallOutcome<nlohmann::json>>([&](auto done) {
        addFavoriteRoute(platform::net::HttpClient::shared(), callSupport::serverAddress(base), user, route,
                         done);
    });
    ASSERT_TRUE(outcome && outcome->succeeded());
}

// A place without an id becomes "-" rather than being skipped, so positions still match the stops:
// a route whose middle stop has no id gives three entries, not two.
std::vector<std::string> placeIds(const std::vector<std::shared_ptr<DBPlace>>& places) {
    std::vector<std::string> ids;
    for (const auto& place : places) ids.push_back(place->id.value_or("-"));
    return ids;
}

TEST_P(FavoritePlaces, AreAddedOnceRemovedAndKeptPerUser) {
    RunningServer server(database());
    auto anna = signedInUser(server.baseURL(), "anna");
    auto boris = signedInUser(server.baseURL(), "boris");
    ASSERT_TRUE(anna && boris);
    // The app's copy of a place may have drifted; the server keeps its own record of it.
    auto casino = cityPlace("p-casino", "43.7396 7.4277", "A renamed casino");
    auto palace = cityPlace("p-palace", "43.7314 7.4197", "Prince's Palace");

    // Anna's list goes casino; casino, palace; unchanged by the second casino; casino, palace,
    // picked; and, once the palace is removed, casino, picked. Boris then adds the very place Anna
    // removed, so a list shared between users would show up in both profiles.
    favoritePlace(server.baseURL(), *anna, *casino, PlaceUpdate::addplace);
    favoritePlace(server.baseURL(), *anna, *palace, PlaceUpdate::addplace);
    favoritePlace(server.baseURL(), *anna, *casino, PlaceUpdate::addplace);
    favoritePlace(server.baseURL(), *anna, *pickedPlace(), PlaceUpdate::addplace);
    favoritePlace(server.baseURL(), *anna, *palace, PlaceUpdate::removeplace);
    favoritePlace(server.baseURL(), *boris, *palace, PlaceUpdate::addplace);

    const auto annas = profileOf(server.baseURL(), *anna->token).value();
    EXPECT_EQ(placeIds(annas->places), (std::vector<std::string>{"p-casino", "ChIJ-picked"}));
    // The request carried the title "A renamed casino", so this title can only come from the
    // server's own record. The picked place below shows the title it was sent with.
    EXPECT_EQ(annas->places[0]->title, "Casino de Monte-Carlo");
    EXPECT_EQ(annas->places[1]->title, "A bench by the sea");
    EXPECT_EQ(placeIds(profileOf(server.baseURL(), *boris->token).value()->places),
              std::vector<std::string>{"p-palace"});

    // Boris's token cannot touch Anna's favourites, nor can a wrong one.
    auto stranger = std::make_shared<DBUser>(*boris);
    // Boris never added the casino, yet the helper demands success: removing a place that is not
    // in the list is no error. The last check of the test shows that Anna still has hers.
    favoritePlace(server.baseURL(), *stranger, *casino, PlaceUpdate::removeplace);
    // The stranger is a copy, so changing the token leaves boris as he was.
    stranger->token = "not-a-token";
    // Refused with an error status, which the call reports as a failure.
    auto refused = awaitCompletion<CallOutcome<nlohmann::json>>([&](auto done) {
        updateFavoritePlace(platform::net::HttpClient::shared(), callSupport::serverAddress(server.baseURL()),
                            *stranger, *palace, PlaceUpdate::addplace, done);
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, CallStatus::failed) << refused->description;
    EXPECT_EQ(placeIds(profileOf(server.baseURL(), *anna->token).value()->places),
              (std::vector<std::string>{"p-casino", "ChIJ-picked"}));
}

TEST_P(FavoriteRoutes, ComeBackInTheProfileWithPickedPlacesMarked) {
    RunningServer server(database());
    auto anna = signedInUser(server.baseURL(), "anna");
    ASSERT_TRUE(anna);
    // The picked place stands between two places with ids, so both a changed order and a wrongly
    // marked stop would show.
    DBRoute route({cityPlace("p-casino", "43.7396 7.4277", "Casino de Monte-Carlo"), pickedPlace(),
                   cityPlace("p-palace", "43.7314 7.4197", "Prince's Palace")},
                  40, 7, 8.0, std::nullopt, nullptr);
    favoriteRoute(server.baseURL(), *anna, route);

    const auto profile = profileOf(server.baseURL(), *anna->token).value();
    ASSERT_EQ(profile->routes.size(), 1u);
    const auto& stored = *profile->routes[0];
    EXPECT_EQ(stored.route->rating, 8.0);
    EXPECT_EQ(stored.route->numberOfPlaces, 3);
    EXPECT_TRUE(stored.route->id);
    // The stored route keeps the picked place in its position but without its id, hence the "-" in
    // the middle.
    EXPECT_EQ(placeIds(stored.places), (std::vector<std::string>{"p-casino", "-", "p-palace"}));

    // As the app reads it back: the picked place is a picked place again.
    const auto user = DBUser::fromUserLogin(*profile);
    ASSERT_EQ(user->routes.size(), 1u);
    const auto& stops = user->routes[0]->route;
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0]->trueType, "PlaceModel");
    EXPECT_EQ(stops[1]->trueType, "GooglePlace");
    EXPECT_EQ(stops[1]->title, "A bench by the sea");
    EXPECT_EQ(stops[2]->trueID, "p-palace");
    EXPECT_EQ(user->routes[0]->rating, 8.0);
}

TEST_P(FavoriteRoutes, RefuseRoutesTheyCannotKeepAndChangeNothing) {
    RunningServer server(database());
    auto anna = signedInUser(server.baseURL(), "anna");
    ASSERT_TRUE(anna);
    // The bodies are written by hand, since a DBRoute could not express all of them, such as a
    // route that is the number 1. Each is valid JSON, so the refusal concerns its content and not
    // its syntax.
    const std::vector<std::pair<const char*, std::string>> bodies = {
        {"no places",
         R"({"route": {"description": "", "numberOfPlaces": 0, "feedbacks": []}, "places": []})"},
        {"rating out of range",
         R"({"route": {"rating": 11, "description": "", "numberOfPlaces": 1, "feedbacks": []},
             "places": [{"place": {"coordinates": "43.7 7.4"}}]})"},
        {"a place without coordinates",
         R"({"route": {"description": "", "numberOfPlaces": 1, "feedbacks": []}, "places": [{"place": {}}]})"},
        {"not a route", R"({"route": 1, "places": []})"},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        auto raw =
            exchange("POST", server.baseURL() + "/api/profile/updateroute", body,
                     {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + *anna->token}});
        EXPECT_EQ(raw.statusCode, 400);
        EXPECT_EQ(errorTexts(raw.body).size(), 1u) << raw.body;
    }
    // One look after the loop covers all four bodies, because a route kept from any of them would
    // still be in the profile.
    EXPECT_TRUE(profileOf(server.baseURL(), *anna->token).value()->routes.empty());
}

}  // namespace
