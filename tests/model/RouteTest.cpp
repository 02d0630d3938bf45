// Copying, resetting and converting routes.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/DBRouteInfo.h"
#include "model/DBRouteLogin.h"
#include "model/DBRouteUpdate.h"
#include "model/DBUpdatePlace.h"
#include "model/PlaceRoute.h"
#include "platform/maps/PickedPlace.h"

namespace {

using nlohmann::json;
using namespace peregra;

// EXPECT_TRUE is used since the ASSERT macros return without a value and so compile only in
// functions returning void.
std::shared_ptr<PlaceRoute> stopFrom(const char* text) {
    auto result = PlaceRoute::fromJson(json::parse(text));
    EXPECT_TRUE(result.ok()) << result.error();
    return result.value();
}

// The trueID "p1" differs from the id, which is the position's text. That difference lets the
// tests below tell which of the two a conversion sends.
std::shared_ptr<PlaceRoute> serverStop() {
    return stopFrom(R"({"type":"unknown","id":"55.75 37.62","title":"Bolshoi","address":"Teatralnaya 1",
        "coordinates":"55.75 37.62","rating":4.8,"trueType":"PlaceModel","trueID":"p1"})");
}
// The rating is a float here, and 4.5 is exact in binary, so it still equals the 4.5 in the
// expected JSON after widening. A value such as 4.8F would not.
std::shared_ptr<PlaceRoute> pickedStop() {
    platform::maps::PickedPlace place;
    place.name = "Cafe";
    place.formattedAddress = "Street 1";
    place.phoneNumber = "+7 1";
    place.rating = 4.5F;
    place.placeID = "ChIJ-1";
    place.coordinate = {55.76, 37.6};
    return PlaceRoute::fromPickedPlace(place);
}
// A tag stands for a kind of place and has no coordinates. Its trueID is the text "None", not a
// null, and is sent on as such.
std::shared_ptr<PlaceRoute> tagStop() {
    return stopFrom(R"({"type":"category","id":"еда","title":"Food","description":"Places to eat",
        "pictureLink":"food_tag","trueType":"Tag","trueID":"None"})");
}

// Fills each constructor argument, so that a copy or a clear that forgets one has something to
// lose. Each call builds new stops and bounds, so tests can change them without affecting one
// another.
std::shared_ptr<DBRoute> drawnRoute() {
    auto bounds = std::make_shared<CoordinateBounds>();
    bounds->northeast = std::make_shared<CodableCoord>(CodableCoord{55.8, 37.7});
    bounds->southwest = std::make_shared<CodableCoord>(CodableCoord{55.7, 37.5});
    return std::make_shared<DBRoute>(std::vector{serverStop(), tagStop(), pickedStop()}, 40, 7, 8.0,
                                     std::string("_p~iF~ps|U"), bounds);
}

TEST(RouteTest, CopyOfCopiesTheListAndSharesStopsAndBounds) {
    auto source = drawnRoute();
    // The JSON is taken before the copy is made, so the comparison would also notice if copying
    // changed the source.
    const json before = source->toJson();
    auto copy = DBRoute::copyOf(*source);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->toJson(), before);
    EXPECT_EQ(copy->coordBounds, source->coordBounds);

    copy->route.push_back(tagStop());
    copy->ratingPriority = 90;
    EXPECT_EQ(source->route.size(), 3U);
    EXPECT_EQ(source->ratingPriority, 40);

    // The list is separate but its elements are shared pointers, so a change made to a stop
    // through the copy shows in the source too. Code that wants to edit a stop for one route alone
    // must replace the pointer.
    copy->route[0]->title = "Renamed";
    EXPECT_EQ(source->route[0]->title, "Renamed");
}

TEST(RouteTest, CopyFromFillsTheSameObjectThatEveryHolderSees) {
    auto composed = std::make_shared<DBRoute>();
    composed->route.push_back(tagStop());
    // A second pointer to the same object. Assigning a new route to composed would leave this
    // holder with the old one, which is why copyFrom fills the object in place.
    auto heldByAScreen = composed;
    auto computed = drawnRoute();

    composed->copyFrom(*computed);
    EXPECT_EQ(heldByAScreen, composed);
    EXPECT_EQ(heldByAScreen->toJson(), computed->toJson());
    EXPECT_EQ(heldByAScreen->route[2], computed->route[2]);
    EXPECT_EQ(heldByAScreen->coordBounds, computed->coordBounds);

    // Shortening the source's list must not reach the copy: the lists are separate even though the
    // stops in them are shared.
    computed->route.pop_back();
    EXPECT_EQ(heldByAScreen->route.size(), 3U);

    // Copying from a route with fewer fields leaves none of the old ones behind.
    DBRoute bare;
    bare.route.push_back(serverStop());
    composed->copyFrom(bare);
    EXPECT_EQ(heldByAScreen->toJson(), bare.toJson());

    // Copying a route onto itself must change nothing. An implementation that emptied its own
    // fields before reading the other's would lose the stop here.
    composed->copyFrom(*composed);
    EXPECT_EQ(heldByAScreen->toJson(), bare.toJson());
}

TEST(RouteTest, ClearMakesTheEmptyRoute) {
    auto route = drawnRoute();
    auto held = route;
    route->clear();
    // An empty route still writes "route" as an empty array, while the unset fields are left out.
    // Reading through held shows that the object was cleared in place.
    EXPECT_EQ(held->toJson(), json::parse(R"({"route":[]})"));
    EXPECT_EQ(held->coordBounds, nullptr);
}

TEST(RouteTest, RouteInfoSummarisesTheRoute) {
    auto route = drawnRoute();
    // This instant is 09:05:07.250 in UTC, and the expected text must hold whatever zone the
    // machine is in. The count of 3 below includes the tag, which has no position.
    const auto instant = std::chrono::system_clock::time_point(std::chrono::milliseconds(1527843907250));
    EXPECT_EQ(DBRouteInfo::fromRoute(*route, instant)->toJson(),
              json::parse(R"({"rating":8.0,"dateTime":"2018-06-01T09:05:07.250","description":"",
                              "numberOfPlaces":3,"feedbacks":[]})"));

    // With no instant given the time can't be foreseen, so only its shape is checked. regex_match
    // must match the whole text, so a trailing "Z" or offset would fail.
    auto now = DBRouteInfo::fromRoute(DBRoute{});
    ASSERT_TRUE(now->dateTime.has_value());
    EXPECT_TRUE(std::regex_match(*now->dateTime, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})")))
        << *now->dateTime;
    const json written = now->toJson();
    EXPECT_EQ(written["numberOfPlaces"], 0);
    EXPECT_FALSE(written.contains("rating"));
}

TEST(RouteTest, RouteUpdateSendsPickedPlacesWithoutIdentifiers) {
    DBRoute route({serverStop(), pickedStop(), tagStop()}, 40, 7, 9.0, std::nullopt, nullptr);
    auto update = DBRouteUpdate::fromRoute(route);
    ASSERT_EQ(update->places.size(), 3U);
    EXPECT_EQ(update->route->numberOfPlaces, 3);
    EXPECT_EQ(update->route->rating, 9.0);

    // For the server's place and the tag, both "type" and the place's "id" carry the trueID; the
    // positional id is not sent. The picked place has neither key, and its ID is dropped from the
    // update alone, not from the stop.
    const json places = update->toJson()["places"];
    EXPECT_EQ(places[0],
              json::parse(R"({"type":"p1","place":{"id":"p1","title":"Bolshoi","address":"Teatralnaya 1",
                                        "coordinates":"55.75 37.62","rating":4.8}})"));
    EXPECT_EQ(places[1], json::parse(R"({"place":{"title":"Cafe","address":"Street 1","contacts":"+7 1",
                                        "coordinates":"55.76 37.6","rating":4.5}})"));
    EXPECT_EQ(places[2], json::parse(R"({"type":"None","place":{"id":"None","title":"Food",
                                        "description":"Places to eat","pictureLink":"food_tag"}})"));
    // The stops themselves are not changed by the conversion.
    EXPECT_EQ(route.route[1]->trueID, "ChIJ-1");
}

TEST(RouteTest, RouteLoginBecomesARouteToComputeAnew) {
    auto login = DBRouteLogin::fromJson(json::parse(R"({
        "route":{"id":"r1","rating":7.5,"description":"kept?","numberOfPlaces":4,"feedbacks":["nice"]},
        "places":[{"id":"p1","coordinates":"1 2","source":"server"},
                  {"id":"g1","coordinates":"3 4","source":"trash","title":"Picked"},
                  {"id":"p3","title":"no position"},
                  {"coordinates":"5 6"}]})"));
    ASSERT_TRUE(login.ok()) << login.error();
    auto route = DBRoute::fromRouteLogin(*login.value());
    // Four places come in and three go out: the one without coordinates is dropped and the order
    // of the rest is kept, so index 2 is the fourth place. The assertion also guards the indexing
    // below.
    ASSERT_EQ(route->route.size(), 3U);
    EXPECT_EQ(route->route[0]->trueType, "PlaceModel");
    EXPECT_EQ(route->route[0]->trueID, "p1");
    // The source "trash" is what marks a place as picked; the others, with source "server" or
    // none, become PlaceModel.
    EXPECT_EQ(route->route[1]->trueType, "GooglePlace");
    EXPECT_EQ(route->route[1]->trueID, "g1");
    EXPECT_EQ(route->route[1]->source, "trash");
    EXPECT_EQ(route->route[2]->trueType, "PlaceModel");
    // Without an id the coordinates' text takes its place, so the stop still has something to be
    // identified by.
    EXPECT_EQ(route->route[2]->trueID, "5 6");
    EXPECT_EQ(route->rating, 7.5);
    // Only the stops and the rating are carried over here. Priorities, path and bounds stay unset,
    // since they belong to a computed route.
    EXPECT_EQ(route->ratingPriority, std::nullopt);
    EXPECT_EQ(route->anglePriority, std::nullopt);
    EXPECT_EQ(route->polylinePoints, std::nullopt);
    EXPECT_EQ(route->coordBounds, nullptr);
}

}  // namespace
