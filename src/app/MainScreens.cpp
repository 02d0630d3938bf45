#include "app/MainScreens.h"

#include <QCoreApplication>
#include <QResource>
#include <QStandardPaths>
#include <memory>
#include <string>

#include "BaseMapData.h"
#include "account/EditProfileViewController.h"
#include "account/LoginViewController.h"
#include "account/ProfileViewController.h"
#include "account/SignUpViewController.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/PlacesSegues.h"
#include "places/SearchViewController.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/maps/BaseMapFile.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/RasterTileLayer.h"
#include "platform/mapview/VectorBaseMap.h"
#include "platform/placepicker/PlacePickerViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routing/MyMapViewController.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteDescriptionViewController.h"
#include "shell/AppDelegate.h"
#include "shell/AppLog.h"
#include "shell/AppSettings.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"

namespace peregra {

namespace ui = platform::ui;

namespace {

void setTab(ui::ViewController& tab, const std::string& title, const std::string& image) {
    tab.tabBarItem().setTitle(title);
    tab.tabBarItem().setImage(ui::Image::named(image));
}

ui::NavigationController* stack(ui::ViewController* root, const std::string& title,
                                const std::string& image) {
    auto* navigation = new ui::NavigationController(root);
    setTab(*navigation, title, image);
    return navigation;
}

// The tab bar with its tabs, for the log-in segue's presentation to adopt.
PeregraTabBarViewController* makeMainTabBar() {
    auto* tabs = new PeregraTabBarViewController;
    auto* profile =
        stack(new ProfileViewController,
              QCoreApplication::translate("peregra::MainScreens", "Profile").toStdString(), "tab_profile");
    auto* searchScreen = new SearchViewController;
    searchScreen->setTitle(QCoreApplication::translate("peregra::MainScreens", "Search").toStdString());
    auto* search =
        stack(searchScreen, QCoreApplication::translate("peregra::MainScreens", "Search").toStdString(),
              "tab_search");
    auto* go = new GoViewController;
    setTab(*go, "", "play");
    go->tabBarItem().setSelectedImage(ui::Image::named("play"));
    go->tabBarItem().setAccessibleName("Play");
    auto* mapScreen = new MyMapViewController;
    mapScreen->setTitle(QCoreApplication::translate("peregra::MainScreens", "Map").toStdString());
    auto* map =
        stack(mapScreen, QCoreApplication::translate("peregra::MainScreens", "Map").toStdString(), "tab_map");
    auto* routeEditor = new PropertiesTableViewController;
    routeEditor->setTitle(QCoreApplication::translate("peregra::MainScreens", "Route").toStdString());
    auto* editor = stack(
        routeEditor, QCoreApplication::translate("peregra::MainScreens", "Route").toStdString(), "tab_route");
    tabs->setViewControllers({profile, search, go, map, editor});
    // Each log-in opens new main screens over the log-in screen, which the log-out shows again.
    tabs->setModalPresentationStyle(ui::ViewController::ModalPresentationStyle::fullScreen);
    return tabs;
}

}  // namespace

void registerAccountSegues(ui::SegueRegistry& segues) {
    segues.registerSegue<LoginViewController>(LoginViewController::loginSegue, ui::SegueKind::presentModally,
                                              [] { return makeMainTabBar(); });
    segues.registerSegue<LoginViewController>(
        LoginViewController::signUpSegue, ui::SegueKind::presentModally, [] {
            auto* form = new ui::NavigationController(new SignUpViewController);
            form->setModalPresentationStyle(ui::ViewController::ModalPresentationStyle::fullScreen);
            return form;
        });
    segues.registerSegue<ProfileViewController>(ProfileViewController::editProfileSegue, ui::SegueKind::show,
                                                [] { return new EditProfileViewController; });
    segues.registerSegue<ProfileViewController>(ProfileViewController::placeDescriptionSegue,
                                                ui::SegueKind::show,
                                                [] { return new PlaceDescriptionViewController; });
    segues.registerSegue<ProfileViewController>(ProfileViewController::routeDescriptionSegue,
                                                ui::SegueKind::show,
                                                [] { return new RouteDescriptionViewController; });
}

std::shared_ptr<platform::mapview::MapLayer> makeBaseMap(const AppSettings& settings) {
    namespace mapview = platform::mapview;
    if (!settings.mapTileURLTemplate.empty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tiles";
        return std::make_shared<mapview::RasterTileLayer>(QString::fromStdString(settings.mapTileURLTemplate),
                                                          QString::fromStdString(settings.mapTileAttribution),
                                                          cache);
    }
    linkCityBaseMap();
    // Read where the resource lies in the program (it is stored uncompressed), without a copy.
    const QResource resource(cityBaseMapResource());
    if (!resource.isValid()) {
        platform::foundation::diagnostic(lcApp(), QtWarningMsg, "Error: the city's base map is missing");
        return nullptr;
    }
    auto file =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? platform::maps::BaseMapFile::openInPlace(std::string_view(
                  reinterpret_cast<const char*>(resource.data()), static_cast<std::size_t>(resource.size())))
            : platform::maps::BaseMapFile::open(resource.uncompressedData().toStdString());
    if (!file.ok()) {
        platform::foundation::diagnostic(lcApp(), QtWarningMsg, "Error: " + file.error());
        return nullptr;
    }
    return std::make_shared<mapview::VectorBaseMap>(
        file.value(), QCoreApplication::translate("peregra::MainScreens", "© OpenStreetMap contributors"));
}

void loadMainInterface(ui::Application& application) {
    platform::mapview::MapView::setDefaultBaseMap(makeBaseMap(AppSettings::current()));
    if (const auto& camera = AppSettings::current().mapCamera) {
        platform::placepicker::PlacePickerViewController::setDefaultCamera(
            platform::mapview::CameraPosition::make(camera->latitude, camera->longitude, camera->zoom));
    }
    registerPlacesSegues();
    registerAccountSegues(ui::SegueRegistry::shared());
    ui::SegueRegistry::shared().registerSegue<PropertiesTableViewController>(
        "placeSegue", ui::SegueKind::show, [] { return new PlaceDescriptionViewController; });
    for (const auto& registerFrom : {&ui::SegueRegistry::registerSegue<MyMapViewController>,
                                     &ui::SegueRegistry::registerSegue<RouteDescriptionViewController>}) {
        (ui::SegueRegistry::shared().*registerFrom)("placeDescriptionSegue", ui::SegueKind::show,
                                                    [] { return new PlaceDescriptionViewController; });
    }
    ui::Window& window = application.window();
    window.setRootViewController(new LoginViewController);
    if (auto* delegate = dynamic_cast<AppDelegate*>(application.delegate())) delegate->window = &window;
}

}  // namespace peregra
