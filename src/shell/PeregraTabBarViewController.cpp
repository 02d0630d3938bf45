/*
 * Turns a selection of the go tab into a switch of route mode and keeps the route being composed
 * stored for one user. A selection first meets shouldSelectViewController, which validates the
 * route and swaps the item's image, then didSelectViewController, which flips the mode through
 * toggleRouteMode and tells the map screen. The screens share one DBRoute object, so a restored
 * route is filled into it rather than put in its place. Keeping starts in the first viewDidLoad or
 * in keepRouteFor, whichever comes second.
 */
#include "shell/PeregraTabBarViewController.h"

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "shell/AppServices.h"
#include "shell/GoViewController.h"
#include "shell/ProfileScreen.h"
#include "shell/RouteMapScreen.h"
#include "shell/ShowAlert.h"
#include "store/CoreDataManager.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
// Only marked for translation here; tr() looks the text up at each use, so the context named here
// must match this class.
const char* const routeErrorTitle = QT_TRANSLATE_NOOP("peregra::PeregraTabBarViewController", "Route error");
}

PeregraTabBarViewController::PeregraTabBarViewController(std::shared_ptr<const AppServices> services)
    : routePlaces(std::make_shared<DBRoute>()), services_(std::move(services)) {}

PeregraTabBarViewController::~PeregraTabBarViewController() {
    if (delegate() == this) setDelegate(nullptr);
    // A screen may hold the route a little longer; it no longer reaches this tab bar.
    routePlaces->setChangeListener(nullptr);
}

void PeregraTabBarViewController::viewDidLoad() {
    TabBarController::viewDidLoad();
    setSelectedIndex(profileTab);
    if (counter != 0) return;
    counter = 1;
    setDelegate(this);
    services_->store.seedTagCatalogue();
    // Before the screens load, so that they show the route given back from the last run.
    if (keptFor_) startKeepingRoute();
    // Every screen takes its reference to the route under composition as its view loads.
    for (const auto& tab : viewControllers()) tab->loadViewIfNeeded();
    // The size check guards the index below. The screens inside the map's navigation stack are
    // loaded one by one, besides the stack itself.
    if (viewControllers().size() > static_cast<std::size_t>(mapTab)) {
        if (auto* mapStack = dynamic_cast<ui::NavigationController*>(viewControllers()[mapTab].get())) {
            for (const auto& screen : mapStack->viewControllers()) screen->loadViewIfNeeded();
        }
    }
    // Writes the seeding to the store if startKeepingRoute, whose keepRoute call also saves, has
    // not done so already.
    services_->store.saveContext();
}

void PeregraTabBarViewController::keepRouteFor(std::string userName, bool restoreKept) {
    keptFor_ = std::move(userName);
    restoreKept_ = restoreKept;
    if (counter != 0) startKeepingRoute();
}

// Needs keptFor_ to be set. When nothing comes back, the current route is written instead, so an
// empty one deletes what was stored for the user.
void PeregraTabBarViewController::startKeepingRoute() {
    CoreDataManager& store = services_->store;
    // Takes off the listener of an earlier call, so that it cannot run while the route is being
    // refilled.
    routePlaces->setChangeListener(nullptr);
    std::shared_ptr<DBRoute> kept = restoreKept_ ? store.keptRoute(*keptFor_) : nullptr;
    if (kept) {
        routePlaces->route = std::move(kept->route);
        routePlaces->ratingPriority = kept->ratingPriority;
        routePlaces->anglePriority = kept->anglePriority;
    } else {
        store.keepRoute(*keptFor_, *routePlaces);
    }
    // Set last, once the route is complete. It reads keptFor_ at each change and holds a bare
    // `this`, which is why the destructor clears it.
    routePlaces->setChangeListener([this] { services_->store.keepRoute(*keptFor_, *routePlaces); });
}

bool PeregraTabBarViewController::shouldSelectViewController(ui::TabBarController&,
                                                             ui::ViewController& viewController) {
    if (dynamic_cast<GoViewController*>(&viewController) == nullptr) return true;
    // The mode flips only in didSelectViewController, so true here means it is about to go off:
    // the image returns to "play" and no validation is needed.
    if (routeMode) {
        setGoItemImage("play");
        return true;
    }
    if (!validateRoute(routePlaces->route)) return false;
    setGoItemImage("stop");
    return true;
}

void PeregraTabBarViewController::didSelectViewController(ui::TabBarController&,
                                                          ui::ViewController& viewController) {
    if (dynamic_cast<GoViewController*>(&viewController) != nullptr) toggleRouteMode();
}

bool PeregraTabBarViewController::validateRoute(const std::vector<std::shared_ptr<PlaceRoute>>& route) {
    // Checked first, so that front() and back() below have an element to return. A place followed
    // by a tag passes here but fails the next check; place, tag, place passes both.
    if (route.size() < 2) {
        showAlert(*this, tr(routeErrorTitle).toStdString(),
                  tr("Route must contain more than 1 place").toStdString());
        return false;
    }
    const auto isTag = [](const std::shared_ptr<PlaceRoute>& stop) {
        return stop != nullptr && stop->placeType() == PlaceTypes::Tag;
    };
    if (isTag(route.front()) || isTag(route.back())) {
        showAlert(*this, tr(routeErrorTitle).toStdString(),
                  tr("Route cannot start or end on tag").toStdString());
        return false;
    }
    return true;
}

namespace {
// The root screen of tab `index`, looking through its navigation stack, as a `Screen`.
template <class Screen>
Screen* tabRoot(const ui::TabBarController& tabBar, int index) {
    // Too few tabs give null, as does a root screen of another type: with three tabs, index 3
    // stops here.
    if (tabBar.viewControllers().size() <= static_cast<std::size_t>(index)) return nullptr;
    ui::ViewController* tab = tabBar.viewControllers()[static_cast<std::size_t>(index)].get();
    if (auto* stack = dynamic_cast<ui::NavigationController*>(tab)) tab = stack->rootViewController();
    return dynamic_cast<Screen*>(tab);
}
}  // namespace

RouteMapScreen* PeregraTabBarViewController::mapScreen() const {
    return tabRoot<RouteMapScreen>(*this, mapTab);
}

void PeregraTabBarViewController::reloadRouteEditor() {
    // An editor that has not loaded yet reads the route when it does.
    auto* editor = tabRoot<ui::TableViewController>(*this, editorTab);
    if (editor != nullptr && editor->isViewLoaded()) editor->tableView().reloadData();
}

ProfileScreen* PeregraTabBarViewController::profileScreen() const {
    return tabRoot<ProfileScreen>(*this, profileTab);
}

void PeregraTabBarViewController::toggleRouteMode() {
    setSelectedIndex(mapTab);
    const bool wasOn = routeMode;
    // Flipped before the map is called, so that a leaveRouteMode call made during buildRoute is
    // not overwritten. Without a map screen the mode changes all the same.
    routeMode = !wasOn;
    RouteMapScreen* map = mapScreen();
    if (map == nullptr) return;
    if (wasOn) {
        map->askFavoriteRoute();
    } else {
        map->clearMap();
        map->buildRoute(routePlaces);
    }
}

void PeregraTabBarViewController::setGoItemImage(const std::string& name) {
    if (viewControllers().size() <= static_cast<std::size_t>(goTab)) return;
    ui::TabBarItem& item = viewControllers()[goTab]->tabBarItem();
    const ui::Image image = ui::Image::named(name);
    item.setImage(image);
    item.setSelectedImage(image);
    item.setAccessibleName(name == "stop" ? "Stop" : "Play");
}

void PeregraTabBarViewController::startRouteMode() {
    // This path does not pass through shouldSelectViewController, so the image has to be set here.
    setGoItemImage("stop");
    toggleRouteMode();
}

// Resets the flag and the image only; the map is not told and the selected tab stays.
void PeregraTabBarViewController::leaveRouteMode() {
    routeMode = false;
    setGoItemImage("play");
}

}  // namespace peregra
