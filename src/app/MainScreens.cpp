/*
 * Assembles the screens into one interface around a single shared AppServices. loadMainInterface
 * puts the log-in screen at the window's root and gives it a registry of segues, each registered
 * with a factory for its destination. The factories run after registration, so the tab bar and the
 * screens behind it do not exist at launch. They capture the services pointer by value, which
 * keeps the services alive for as long as the registry holds the factories.
 */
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
#include "platform/keychain/Keychain.h"
#include "platform/maps/BaseMapFile.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/RasterTileLayer.h"
#include "platform/mapview/VectorBaseMap.h"
#include "platform/net/HttpClient.h"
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
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"
#include "store/CoreDataManager.h"

namespace peregra {

namespace ui = platform::ui;

namespace {

using Services = std::shared_ptr<const AppServices>;

void setTab(ui::ViewController& tab, const std::string& title, const std::string& image) {
    tab.tabBarItem().setTitle(title);
    tab.tabBarItem().setImage(ui::Image::named(image));
}

// Wraps `root` in a navigation controller and returns that, not `root`. The title and image go on
// the navigation controller's tab item because it is the controller the tab bar receives.
ui::NavigationController* stack(ui::ViewController* root, const std::string& title,
                                const std::string& image) {
    auto* navigation = new ui::NavigationController(root);
    setTab(*navigation, title, image);
    return navigation;
}

// The tab bar with its tabs, for the log-in segue's presentation to adopt.
PeregraTabBarViewController* makeMainTabBar(const Services& services) {
    auto* tabs = new PeregraTabBarViewController(services);
    auto* profile =
        stack(new ProfileViewController(services),
              QCoreApplication::translate("peregra::MainScreens", "Profile").toStdString(), "tab_profile");
    auto* searchScreen = new SearchViewController(services);
    // The screen's own title is set apart from the tab's: stack() labels the navigation controller
    // and leaves the screen inside it untouched.
    searchScreen->setTitle(QCoreApplication::translate("peregra::MainScreens", "Search").toStdString());
    auto* search =
        stack(searchScreen, QCoreApplication::translate("peregra::MainScreens", "Search").toStdString(),
              "tab_search");
    auto* go = new GoViewController;
    // This tab has an image and no text, so the accessible name below is what names it to
    // assistive technology. It is also the one tab added directly, without a navigation stack
    // around it.
    setTab(*go, "", "play");
    go->tabBarItem().setSelectedImage(ui::Image::named("play"));
    go->tabBarItem().setAccessibleName("Play");
    auto* mapScreen = new MyMapViewController(services);
    mapScreen->setTitle(QCoreApplication::translate("peregra::MainScreens", "Map").toStdString());
    auto* map =
        stack(mapScreen, QCoreApplication::translate("peregra::MainScreens", "Map").toStdString(), "tab_map");
    auto* routeEditor = new PropertiesTableViewController(services);
    routeEditor->setTitle(QCoreApplication::translate("peregra::MainScreens", "Route").toStdString());
    auto* editor = stack(
        routeEditor, QCoreApplication::translate("peregra::MainScreens", "Route").toStdString(), "tab_route");
    // The order of the list is the order of the tabs: `go` is the third of five and so sits in the
    // middle.
    tabs->setViewControllers({profile, search, go, map, editor});
    // Each log-in opens new main screens over the log-in screen, which the log-out shows again.
    tabs->setModalPresentationStyle(ui::ViewController::ModalPresentationStyle::fullScreen);
    return tabs;
}

}  // namespace

// Segues are registered under the type of the screen they leave from together with an identifier,
// so a screen can perform just those registered for its own class. The log-in and sign-up
// destinations are presented modally; the profile's use `show`, as that screen already sits in a
// navigation stack made by stack().
void registerAccountSegues(ui::SegueRegistry& segues, const Services& services) {
    segues.registerSegue<LoginViewController>(LoginViewController::loginSegue, ui::SegueKind::presentModally,
                                              [services] { return makeMainTabBar(services); });
    segues.registerSegue<LoginViewController>(
        LoginViewController::signUpSegue, ui::SegueKind::presentModally, [services] {
            // The log-in screen is the window's root without a navigation controller around it, so
            // the sign-up form brings its own.
            auto* form = new ui::NavigationController(new SignUpViewController(services));
            form->setModalPresentationStyle(ui::ViewController::ModalPresentationStyle::fullScreen);
            return form;
        });
    segues.registerSegue<ProfileViewController>(
        ProfileViewController::editProfileSegue, ui::SegueKind::show,
        [services] { return new EditProfileViewController(services); });
    segues.registerSegue<ProfileViewController>(
        ProfileViewController::placeDescriptionSegue, ui::SegueKind::show,
        [services] { return new PlaceDescriptionViewController(services); });
    segues.registerSegue<ProfileViewController>(
        ProfileViewController::routeDescriptionSegue, ui::SegueKind::show,
        [services] { return new RouteDescriptionViewController(services); });
}

// A tile source in the settings wins outright: the built-in city map is then neither linked nor
// read, and is no fallback for tiles that fail to load. On the other path a missing or unreadable
// map is logged and gives null, so the map screens have to work without a base layer.
std::shared_ptr<platform::mapview::MapLayer> makeBaseMap(const AppSettings& settings) {
    namespace mapview = platform::mapview;
    if (!settings.mapTileURLTemplate.empty()) {
        // The cache location contains the application's name, so runApplication must have set that
        // name before this is asked for.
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
    // Uncompressed bytes belong to the program's own image, so the view handed to openInPlace
    // stays valid after `resource` is gone. Decompressed bytes exist just in a temporary, which is
    // why that branch passes open() a string of its own instead of a view.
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

std::shared_ptr<const AppServices> makeAppServices(AppSettings settings, ui::Application& application) {
    // Built before `settings` is moved from. Braced initializers are evaluated left to right, so
    // calling makeBaseMap inside the list below, after std::move(settings), would read a
    // moved-from object.
    auto baseMap = makeBaseMap(settings);
    // The link opener holds `application` by reference, so no link may be opened through these
    // services once the application object is gone.
    return std::make_shared<const AppServices>(
        AppServices{std::move(settings), platform::net::HttpClient::shared(),
                    platform::keychain::Keychain::shared(), CoreDataManager::shared(), std::move(baseMap),
                    [&application](const std::string& link) { return application.openURL(link); }});
}

std::shared_ptr<ui::SegueRegistry> makeMainSegues(const Services& services) {
    auto segues = std::make_shared<ui::SegueRegistry>();
    registerPlacesSegues(*segues, services);
    registerAccountSegues(*segues, services);
    segues->registerSegue<PropertiesTableViewController>("placeSegue", ui::SegueKind::show, [services] {
        return new PlaceDescriptionViewController(services);
    });
    // The source screen is a template argument, which a loop cannot vary, so the loop runs over
    // pointers to the two instantiations instead. Both have the same signature, which lets them
    // share one list; another screen with this segue needs just one more entry.
    for (const auto& registerFrom : {&ui::SegueRegistry::registerSegue<MyMapViewController>,
                                     &ui::SegueRegistry::registerSegue<RouteDescriptionViewController>}) {
        ((*segues).*registerFrom)("placeDescriptionSegue", ui::SegueKind::show,
                                  [services] { return new PlaceDescriptionViewController(services); });
    }
    return segues;
}

void loadMainInterface(ui::Application& application, const Services& services) {
    auto* login = new LoginViewController(services);
    // The registry is in place before the window takes the screen, so no segue can be asked for
    // while it is still missing.
    login->setSegueRegistry(makeMainSegues(services));
    ui::Window& window = application.window();
    window.setRootViewController(login);
    // With no delegate, or one of another class, the cast gives null and the window is simply not
    // passed on.
    if (auto* delegate = dynamic_cast<AppDelegate*>(application.delegate())) delegate->window = &window;
}

}  // namespace peregra
