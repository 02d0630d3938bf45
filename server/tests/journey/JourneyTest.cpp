// The road of a route from sign-up to a kept favourite, against the real server executable on a
// free loopback port, through the app's own code: its calls, its store, its tab bar. Screens that
// have not landed yet are stood in for by the calls they make.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "ServerProcess.h"
#include "api/AccountCalls.h"
#include "api/RouteServerAddress.h"
#include "api/RouteServerCalls.h"
#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBLoginResponse.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/net/HttpClient.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/RouteMapScreen.h"
#include "store/CoreDataManager.h"
#include "store/PlaceModel.h"
#include "store/TagModel.h"
#include "support/AwaitCompletion.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using platform::foundation::Result;
using test::directionsKey;
using test::ServerProcess;

// Stands in for the map screen, which has not landed: orders the route through the app's route
// call, merges the positional answer into the route under composition, and asks the directions
// service for the walking path, reading what the map would read.
class OrderingMapScreen : public ui::ViewController, public RouteMapScreen {
public:
    explicit OrderingMapScreen(AppSettings settings) : settings_(std::move(settings)) {}

    void clearMap() override {}
    void askFavoriteRoute() override {}
    void buildRoute(std::shared_ptr<DBRoute> route) override {
        requested = std::make_shared<DBRoute>(*DBRoute::copyOf(*route));
        requestRoute(
            settings_.routeServerBaseURL, *route, [this, route](CallOutcome<PlaceResponses> outcome) {
                ordered = outcome.succeeded();
                if (!ordered) {
                    failure = outcome.description;
                    return;
                }
                auto response = DBRoute::copyOf(*route);
                for (std::size_t i = 0; i < outcome.value->size() && i < response->route.size(); ++i) {
                    const auto& element = (*outcome.value)[i];
                    if (element->id) response->route[i] = PlaceRoute::fromRouteResponse(*element);
                }
                route->copyFrom(*response);
                requestDirections(route);
            });
    }

    std::shared_ptr<DBRoute> requested;
    bool ordered = false;
    bool drawn = false;
    std::string failure;
    nlohmann::json directions;

private:
    void requestDirections(const std::shared_ptr<DBRoute>& route) {
        const auto text = [](const PlaceRoute& stop) {
            auto coordinates = stop.coordinates.value_or("");
            std::replace(coordinates.begin(), coordinates.end(), ' ', ',');
            return coordinates;
        };
        const auto& stops = route->route;
        std::string url = settings_.directionsServiceBaseURL +
                          "/maps/api/directions/json?origin=" + text(*stops.front()) +
                          "&destination=" + text(*stops.back());
        for (std::size_t i = 1; i + 1 < stops.size(); ++i)
            url += (i == 1 ? "&waypoints=" : "%7C") + text(*stops[i]);
        url += "&mode=walking&key=" + settings_.googleDirectionAPIKey;
        platform::net::HttpRequest request;
        request.url = url;
        platform::net::HttpClient::shared().sendForJson(request, [this, route](auto answer) {
            if (!answer.ok()) {
                failure = answer.error();
                return;
            }
            directions = answer->value;
            const auto& first = directions["routes"][0];
            route->polylinePoints = first["overview_polyline"]["points"].template get<std::string>();
            auto corner = [&](const char* name) {
                auto coord = std::make_shared<CodableCoord>();
                coord->latitude = first["bounds"][name]["lat"].template get<double>();
                coord->longitude = first["bounds"][name]["lng"].template get<double>();
                return coord;
            };
            route->coordBounds = std::make_shared<CoordinateBounds>();
            route->coordBounds->northeast = corner("northeast");
            route->coordBounds->southwest = corner("southwest");
            drawn = true;
        });
    }

    AppSettings settings_;
};

AppSettings settingsFor(const std::string& base) {
    AppSettings settings;
    settings.routeServerBaseURL = base;
    settings.directionsServiceBaseURL = base;
    settings.navigationLinkBaseURL = base;
    settings.googleDirectionAPIKey = directionsKey;
    settings.mapKitAPIKey = "maps-key-for-the-journey";
    settings.placesAPIKey = "places-key-for-the-journey";
    return settings;
}

template <class Outcome, class Start>
Outcome await(Start start) {
    auto outcome = test::awaitCompletion<Outcome>(start);
    EXPECT_TRUE(outcome);
    if (outcome) return *outcome;
    if constexpr (requires { Outcome::failure("no outcome"); }) {
        return Outcome::failure("no outcome");
    } else {
        return Outcome::problem(CallStatus::failed, "no outcome");
    }
}

TEST(Journey, FromSignUpToAFavouriteRouteReadBackInTheProfile) {
    test::TempDir serverData;
    ServerProcess server(serverData.file("server.sqlite"));
    const auto base = server.baseURL();
    const auto settings = settingsFor(base);

    // Sign-up and log-in, as the sign-up and login screens send them.
    DBSignUpRequest form;
    form.userName = "walker";
    form.password = "a walk by the sea";
    form.email = "walker@example.org";
    auto created =
        await<Result<std::shared_ptr<DBSignUpResponse>>>([&](auto done) { createAccount(base, form, done); });
    ASSERT_TRUE(created.ok()) << created.error();
    auto duplicate =
        await<Result<std::shared_ptr<DBSignUpResponse>>>([&](auto done) { createAccount(base, form, done); });
    ASSERT_FALSE(duplicate.ok());
    EXPECT_EQ(duplicate.error(), "User name 'walker' is already taken.");

    auto login = await<Result<std::shared_ptr<DBLoginResponse>>>(
        [&](auto done) { requestLogin(base, "walker", "a walk by the sea", done); });
    ASSERT_TRUE(login.ok()) << login.error();
    auto profile = await<Result<std::shared_ptr<DBUserLogin>>>(
        [&](auto done) { fetchUserProfile(base, login.value()->auth_token, done); });
    ASSERT_TRUE(profile.ok()) << profile.error();
    const auto user = DBUser::fromUserLogin(*profile.value());
    user->token = login.value()->auth_token;
    EXPECT_EQ(user->userName, "walker");

    // The main tab bar, as a log-in opens it: it seeds the tag catalogue and empties the cache.
    ui::View::setAnimationsEnabled(false);
    test::TempDir appData;
    platform::foundation::setApplicationDataDirectory(appData.path());
    ui::Application::makeShared(std::make_unique<AppDelegate>(settings));
    auto tabs = std::make_shared<PeregraTabBarViewController>();
    auto map = std::make_shared<OrderingMapScreen>(settings);
    tabs->setViewControllers({
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
        std::make_shared<ui::ViewController>(),
        std::make_shared<GoViewController>(),
        std::make_shared<ui::NavigationController>(map),
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
    });
    tabs->viewControllers()[PeregraTabBarViewController::goTab]->tabBarItem().setImage(
        ui::Image::named("play"));
    ui::Application::shared()->window().setRootViewController(tabs);
    ui::Application::shared()->window().makeKeyAndVisible();

    // Paging places in, as the search screen does: each page into the store, the position on.
    auto& store = CoreDataManager::shared();
    std::int64_t position = 1;
    for (int page = 0; page < 3; ++page) {
        auto places = await<CallOutcome<std::vector<std::shared_ptr<DBPlace>>>>(
            [&](auto done) { fetchPlacesPage(base, position, done); });
        ASSERT_TRUE(places.succeeded()) << places.description;
        for (const auto& place : *places.value) store.insertPlaceModel(*place);
        store.saveContext();
        position += static_cast<std::int64_t>(places.value->size());
    }
    EXPECT_EQ(position, 61) << "three full pages of the city's places";

    // Stops: the best rated cached places, and the museum tag between them.
    auto cached = store.makeFetchedResultsController(PlaceModel::entityName, "rating");
    ASSERT_FALSE(cached->performFetch());
    auto tagList = store.makeFetchedResultsController(TagModel::entityName, "title");
    ASSERT_FALSE(tagList->performFetch());
    ASSERT_EQ(tagList->fetchedObjects().size(), 7u);
    std::shared_ptr<PlaceRoute> museumTag;
    for (const auto& object : tagList->fetchedObjects()) {
        TagModel tag(object);
        if (tag.id() == "музей") museumTag = fromTagModel(tag);
    }
    ASSERT_TRUE(museumTag);
    std::vector<std::shared_ptr<PlaceRoute>> stops;
    for (std::size_t i = 0; stops.size() < 4 && i < cached->fetchedObjects().size(); ++i) {
        PlaceModel place(cached->fetchedObjects()[i]);
        if (place.russianTags().value_or("").find("музей") != std::string::npos) continue;
        stops.push_back(fromPlaceModel(place));
    }
    ASSERT_EQ(stops.size(), 4u);
    tabs->routePlaces->route = {stops[0], stops[1], museumTag, stops[2], stops[3]};
    tabs->routePlaces->ratingPriority = 60;
    tabs->routePlaces->anglePriority = 20;

    // The go tab validates the route and has the map screen build it.
    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::goTab), Qt::LeftButton);
    ASSERT_TRUE(tabs->routeMode);
    ASSERT_TRUE(
        test::waitUntil([&] { return map->drawn || !map->failure.empty(); }, std::chrono::seconds(30)))
        << "no route";
    ASSERT_TRUE(map->failure.empty()) << map->failure;

    const auto& route = tabs->routePlaces->route;
    ASSERT_EQ(route.size(), 5u);
    EXPECT_EQ(route.front()->trueID, stops[0]->trueID) << "the ends stay";
    EXPECT_EQ(route.back()->trueID, stops[3]->trueID);
    std::size_t museums = 0;
    for (const auto& stop : route) {
        EXPECT_EQ(stop->trueType, "PlaceModel") << "the tag became a place";
        if (stop->tags.value_or("").find("музей") != std::string::npos) ++museums;
    }
    EXPECT_EQ(museums, 1u);
    EXPECT_EQ(map->directions["status"], "OK");
    EXPECT_EQ(map->directions["routes"][0]["legs"].size(), 4u);
    EXPECT_FALSE(route.empty() || !tabs->routePlaces->polylinePoints ||
                 tabs->routePlaces->polylinePoints->empty());

    // Handed to the navigation link, which opens a page of the walk in the browser.
    std::string link = settings.navigationLinkBaseURL + "/maps/dir/?api=1";
    const auto commaText = [](const PlaceRoute& stop) {
        auto text = stop.coordinates.value_or("");
        std::replace(text.begin(), text.end(), ' ', ',');
        return text;
    };
    link +=
        "&origin=" + commaText(*route.front()) + "&destination=" + commaText(*route.back()) + "&waypoints=";
    for (std::size_t i = 1; i + 1 < route.size(); ++i) link += (i > 1 ? "%7C" : "") + commaText(*route[i]);
    link += "&mode=walking&dir_action=navigate";
    platform::net::HttpRequest pageRequest;
    pageRequest.url = link;
    auto page = test::awaitCompletion<platform::net::HttpResponse>(
        [&](auto done) { platform::net::HttpClient::shared().send(pageRequest, done); });
    ASSERT_TRUE(page && page->received);
    EXPECT_EQ(page->statusCode, 200);
    EXPECT_EQ(page->mimeType, "text/html");
    EXPECT_NE(page->body.find("<svg"), std::string::npos);

    // Kept as a favourite with a rating, as the map screen's rating sheet sends it.
    tabs->routePlaces->rating = 9.0;
    auto kept = await<CallOutcome<nlohmann::json>>(
        [&](auto done) { addFavoriteRoute(base, *user, *tabs->routePlaces, done); });
    ASSERT_TRUE(kept.succeeded()) << kept.description;

    // Read back in the profile, as the next log-in shows it.
    auto again = await<Result<std::shared_ptr<DBUserLogin>>>(
        [&](auto done) { fetchUserProfile(base, *user->token, done); });
    ASSERT_TRUE(again.ok()) << again.error();
    const auto readBack = DBUser::fromUserLogin(*again.value());
    ASSERT_EQ(readBack->routes.size(), 1u);
    EXPECT_EQ(readBack->routes[0]->rating, 9.0);
    ASSERT_EQ(readBack->routes[0]->route.size(), route.size());
    for (std::size_t i = 0; i < route.size(); ++i) {
        EXPECT_EQ(readBack->routes[0]->route[i]->trueID, route[i]->trueID) << i;
    }

    ui::Application::shared()->window().setRootViewController(nullptr);
    test::drainEvents();
    tabs.reset();
    map.reset();
    test::drainEvents();
    ui::Application::resetShared();
}

}  // namespace
}  // namespace peregra
