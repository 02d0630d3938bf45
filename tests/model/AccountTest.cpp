// The user conversion and the fixed names and texts of the records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/DBLoginResponse.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "model/PlaceUpdate.h"
#include "model/UserDefaultsKeys.h"

namespace {

using nlohmann::json;
using namespace peregra;

TEST(AccountTest, UserFromProfileKeepsOrderAndLeavesTheTokenEmpty) {
    // The absent cases come in two forms: surname is null and email is not there at all, and both
    // must end as nullopt. No token can arrive this way, since the profile has no such key.
    auto login = DBUserLogin::fromJson(json::parse(R"({
        "name":"Anna","surname":null,"birthDate":"1990-05-01T00:00:00","favoriteTags":["еда","кофе"],
        "places":[{"id":"p2","coordinates":"3 4"},{"id":"p0","title":"no position"},{"id":"p1","coordinates":"1 2"}],
        "routes":[{"route":{"rating":3,"description":"","numberOfPlaces":1,"feedbacks":[]},
                   "places":[{"id":"a","coordinates":"1 1"}]},
                  {"route":{"rating":9,"description":"","numberOfPlaces":2,"feedbacks":[]},
                   "places":[{"id":"b","coordinates":"2 2","source":"trash"},{"id":"c","coordinates":"3 3"}]}],
        "userName":"anna","sex":"f"})"));
    // ASSERT rather than EXPECT, because the next line dereferences login.value().
    ASSERT_TRUE(login.ok()) << login.error();
    auto user = DBUser::fromUserLogin(*login.value());
    EXPECT_EQ(user->name, "Anna");
    EXPECT_EQ(user->surname, std::nullopt);
    EXPECT_EQ(user->birthDate, "1990-05-01T00:00:00");
    EXPECT_EQ(user->favoriteTags, (std::vector<std::string>{"еда", "кофе"}));
    EXPECT_EQ(user->userName, "anna");
    EXPECT_EQ(user->email, std::nullopt);
    EXPECT_EQ(user->sex, "f");
    EXPECT_EQ(user->token, std::nullopt);
    // Three places go in and two come out: p0 has no coordinates, so no stop can be made of it.
    // The rest keep the profile's order, p2 before p1, which sorting by id would reverse.
    ASSERT_EQ(user->places.size(), 2U);
    EXPECT_EQ(user->places[0]->trueID, "p2");
    EXPECT_EQ(user->places[1]->trueID, "p1");
    ASSERT_EQ(user->routes.size(), 2U);
    EXPECT_EQ(user->routes[0]->rating, 3.0);
    EXPECT_EQ(user->routes[1]->rating, 9.0);
    ASSERT_EQ(user->routes[1]->route.size(), 2U);
    // Place b has the source "trash", and as a stop of a route it becomes a GooglePlace.
    // PlaceRoute::fromDBPlace alone gives PlaceModel for such a place, as ConstructionTest shows,
    // so the difference comes from converting the route.
    EXPECT_EQ(user->routes[1]->route[0]->trueType, "GooglePlace");
    const json written = user->toJson();
    // Unset optionals leave their key out of the JSON; they are not written as null.
    EXPECT_FALSE(written.contains("token"));
    EXPECT_FALSE(written.contains("email"));
}

TEST(AccountTest, ProfileWithoutFavouritesGivesAUserWithNone) {
    // Both lists are required keys, so a profile without favourites still has to send them as
    // empty arrays.
    auto login = DBUserLogin::fromJson(json::parse(R"({"places":[],"routes":[],"userName":"anna"})"));
    ASSERT_TRUE(login.ok());
    auto user = DBUser::fromUserLogin(*login.value());
    EXPECT_TRUE(user->places.empty());
    EXPECT_TRUE(user->routes.empty());
    EXPECT_EQ(user->toJson(), json::parse(R"({"places":[],"routes":[],"userName":"anna"})"));
}

TEST(AccountTest, FixedNamesAndTexts) {
    EXPECT_EQ(toText(UserDefaultsKeys::token), "token");
    EXPECT_EQ(toText(PlaceTypes::PlaceModel), "PlaceModel");
    EXPECT_EQ(toText(PlaceTypes::GooglePlace), "GooglePlace");
    EXPECT_EQ(toText(PlaceTypes::Tag), "Tag");
    EXPECT_EQ(placeTypesFromText("GooglePlace"), PlaceTypes::GooglePlace);
    // The lookup is exact: another letter case finds nothing, and below a mere prefix such as
    // "remove" finds nothing either.
    EXPECT_EQ(placeTypesFromText("googleplace"), std::nullopt);
    EXPECT_EQ(toText(PlaceUpdate::addplace), "addplace");
    EXPECT_EQ(toText(PlaceUpdate::removeplace), "removeplace");
    EXPECT_EQ(placeUpdateFromText("removeplace"), PlaceUpdate::removeplace);
    EXPECT_EQ(placeUpdateFromText("remove"), std::nullopt);

    // The answer made locally from a stored token.
    DBLoginResponse stored("", "stored-token", 7200);
    EXPECT_EQ(stored.toJson(), json::parse(R"({"id":"","auth_token":"stored-token","expires_in":7200})"));
}

}  // namespace
