#pragma once

// The main tab bar with the real map screen and route editor in a shown window, the route
// server and the directions service as stub servers on loopback, the profile tab's root as a
// small stand-in that owns a user and notes the favourites it is asked to keep.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "places/PlaceDescriptionViewController.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/EncodedPath.h"
#include "platform/mapview/Marker.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routing/MyMapViewController.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteDescriptionViewController.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/ProfileScreen.h"
#include "support/RecordBuilders.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra::test {

namespace ui = platform::ui;

// Stands in for the profile tab's root screen.
class ProfileDouble : public ui::ViewController, public ProfileScreen {
public:
    std::shared_ptr<DBUser> user() const override { return signedIn; }
    void addFavoriteRoute(const std::shared_ptr<DBRoute>& route) override { favorites.push_back(route); }
    void updateFavoritePlace(const std::shared_ptr<PlaceRoute>&, PlaceUpdate) override {}

    std::shared_ptr<DBUser> signedIn = std::make_shared<DBUser>();
    std::vector<std::shared_ptr<DBRoute>> favorites;
};

// A place of the city at its coordinates, with an address.
inline std::shared_ptr<PlaceRoute> cityStop(const std::string& title, double latitude, double longitude) {
    auto stop = std::make_shared<PlaceRoute>();
    stop->type = "unknown";
    stop->id = std::to_string(latitude) + " " + std::to_string(longitude);
    stop->coordinates = PlaceCoordinates::fromText(stop->id);
    stop->title = title;
    stop->address = title + " street";
    stop->trueType = "PlaceModel";
    stop->trueID = title;
    return stop;
}

// The route server's element for a stop: a place with an id at the given position.
inline nlohmann::json placeAnswer(const std::string& id, const std::string& title, double latitude,
                                  double longitude) {
    return {{"id", id},
            {"title", title},
            {"coordinates", std::to_string(latitude) + " " + std::to_string(longitude)}};
}

inline std::string pathThrough(const std::vector<platform::maps::Coordinate>& points) {
    return platform::maps::EncodedPath::encode(points);
}

// A directions answer with one route, its path and bounds.
inline std::string directionsAnswer(const std::string& points, double north = 43.75, double east = 7.44,
                                    double south = 43.72, double west = 7.40) {
    return nlohmann::json{{"routes",
                           {{{"overview_polyline", {{"points", points}}},
                             {"bounds",
                              {{"northeast", {{"lat", north}, {"lng", east}}},
                               {"southwest", {{"lat", south}, {"lng", west}}}}}}}},
                          {"status", "OK"}}
        .dump();
}

// The same answer with legs added to its route: each (metres, seconds) as "distance" and
// "duration" values.
inline std::string directionsAnswerWithLegs(const std::string& points,
                                            const std::vector<std::pair<double, double>>& legs,
                                            double north = 43.75, double east = 7.44, double south = 43.72,
                                            double west = 7.40) {
    auto answer = nlohmann::json::parse(directionsAnswer(points, north, east, south, west));
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [metres, seconds] : legs) {
        list.push_back({{"distance", {{"text", "-"}, {"value", metres}}},
                        {"duration", {{"text", "-"}, {"value", seconds}}}});
    }
    answer["routes"][0]["legs"] = list;
    return answer.dump();
}

// How far the rectangle from `northEast` to `southWest` fills the map less the margin a marker
// takes (its height above, half its width at each side, 4 points below): 1 when it fills it in
// the direction its shape allows.
inline double fillOfMarkerArea(const platform::mapview::MapView& map, const platform::maps::Coordinate& northEast,
                               const platform::maps::Coordinate& southWest) {
    const QPointF a = map.pointForCoordinate(northEast);
    const QPointF b = map.pointForCoordinate(southWest);
    return std::max((a.x() - b.x()) / (map.width() - platform::mapview::Marker::pinWidth),
                    (b.y() - a.y()) / (map.height() - platform::mapview::Marker::pinHeight - 4));
}

class RouteScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(dataDirectory_.path());
        chooseLocationSource();

        AppSettings settings;
        settings.routeServerBaseURL = routeServer.baseURL();
        settings.mapKitAPIKey = "maps-key";
        settings.placesAPIKey = "places-key";
        settings.googleDirectionAPIKey = "directions-key";
        settings.directionsServiceBaseURL = directions.baseURL();
        settings.navigationLinkBaseURL = "https://navigate.example.org";
        ui::Application::makeShared(std::make_unique<AppDelegate>(settings, CoreDataManager::shared()));
        services = makeServices(settings, nullptr, [this](const std::string& url) {
            openedURLs.push_back(url);
            return true;
        });
        segues->registerSegue<MyMapViewController>(
            "placeDescriptionSegue", ui::SegueKind::show,
            [services = services] { return new PlaceDescriptionViewController(services); });
        segues->registerSegue<RouteDescriptionViewController>(
            "placeDescriptionSegue", ui::SegueKind::show,
            [services = services] { return new PlaceDescriptionViewController(services); });

        tabs = new PeregraTabBarViewController(services);
        tabs->setSegueRegistry(segues);
        profile = new ProfileDouble;
        map = new MyMapViewController(services);
        editor = new PropertiesTableViewController(services);
        profileStack = new ui::NavigationController(profile);
        tabs->setViewControllers({
            profileStack,
            new ui::ViewController,
            new GoViewController,
            new ui::NavigationController(map),
            new ui::NavigationController(editor),
        });
        goItem().setImage(ui::Image::named("play"));
        window().setRootViewController(tabs);
        window().makeKeyAndVisible();
        drainEvents();
    }

    void TearDown() override {
        window().setRootViewController(nullptr);
        drainEvents();
        tabs = nullptr;
        map = nullptr;
        editor = nullptr;
        profile = nullptr;
        profileStack = nullptr;
        drainEvents();
        ui::Application::resetShared();
        platform::location::LocationManager::useSystemSource();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }

    // What the system answers when a screen opens a link.
    void useLinkOpener(std::function<bool(const std::string&)> opener) {
        services->openLink = std::move(opener);
    }

    // Before the map screen is made: none, so that the map stays on its first camera.
    virtual void chooseLocationSource() { platform::location::LocationManager::useNoSource(); }

    static ui::Window& window() { return ui::Application::shared()->window(); }
    // The map screen's map and activity indicator, which live as long as its view.
    platform::mapview::MapView& mapView() const {
        auto* view = map->mapView.data();
        if (view == nullptr) std::abort();
        return *view;
    }
    ui::ActivityIndicatorView& indicator() const {
        auto* view = map->activityIndicator.data();
        if (view == nullptr) std::abort();
        return *view;
    }
    ui::TabBarItem& goItem() {
        return tabs->viewControllers()[PeregraTabBarViewController::goTab]->tabBarItem();
    }

    void tapGo() {
        QAbstractButton* button = tabs->tabButton(PeregraTabBarViewController::goTab);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Presented over the tab bar (alerts of every screen end up there), topmost first.
    ui::AlertController* shownAlert() const {
        for (ui::ViewController* presenter :
             {static_cast<ui::ViewController*>(tabs), static_cast<ui::ViewController*>(map)}) {
            ui::ViewController* shown = presenter->presentedViewController();
            if (shown == nullptr) continue;
            while (ui::ViewController* next = shown->presentedViewController()) shown = next;
            return dynamic_cast<ui::AlertController*>(shown);
        }
        return nullptr;
    }
    // The rows the route editor lists once the user looks at it.
    int editorRows() {
        tabs->setSelectedIndex(PeregraTabBarViewController::editorTab);
        drainEvents();
        return editor->tableView().numberOfRowsInSection(0);
    }
    // The shown alert, which the caller has waited for.
    ui::AlertController& alert() const {
        ui::AlertController* shown = shownAlert();
        if (shown == nullptr) std::abort();
        return *shown;
    }
    // The shown alert's title, empty without one.
    std::string alertTitle() const {
        ui::AlertController* alert = shownAlert();
        return alert != nullptr ? alert->alertTitle() : std::string();
    }
    bool tapAlert(const std::string& action) {
        ui::AlertController* alert = shownAlert();
        return alert != nullptr && alert->tapAction(action);
    }
    bool waitForAlert(const std::string& title) {
        return waitUntil([&] {
            ui::AlertController* alert = shownAlert();
            return alert != nullptr && alert->alertTitle() == title && alert->view()->isVisible();
        });
    }

    std::vector<std::string> stopTitles() const {
        std::vector<std::string> titles;
        for (const auto& stop : tabs->routePlaces->route) titles.push_back(stop->title.value_or("?"));
        return titles;
    }

    StubHttpServer routeServer;
    StubHttpServer directions;
    TempDir dataDirectory_;
    std::filesystem::path previousDataDirectory_;
    std::vector<std::string> openedURLs;
    std::shared_ptr<AppServices> services;
    std::shared_ptr<ui::SegueRegistry> segues = std::make_shared<ui::SegueRegistry>();
    PeregraTabBarViewController* tabs;
    ProfileDouble* profile;
    ui::NavigationController* profileStack;
    MyMapViewController* map;
    PropertiesTableViewController* editor;
};

}  // namespace peregra::test
