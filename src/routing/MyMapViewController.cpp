/*
 * Runs the map screen: it locates the user, has a composed route ordered by the route server, asks
 * for the walking path, draws it, and then offers navigation, export and saving as a favourite.
 * buildRoute() starts the chain, and each asynchronous answer carries a build number that is
 * compared with buildNumber_, so answers to a cancelled or replaced build are dropped. The
 * composed route stays in route, the server's version goes into responseRoute, and the path,
 * bounds and legs are kept in separate members until a rating saves them together. startLoading()
 * and stopLoading() bracket a build and must stay paired, since they lock and unlock the map
 * gestures and a tab.
 */
#include "routing/MyMapViewController.h"

#include <QPointer>
#include <algorithm>
#include <charconv>

#include "api/RouteServerCalls.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/RouteFigures.h"
#include "places/PlaceDescriptionViewController.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/location/LocationLog.h"
#include "platform/mapview/Marker.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "routing/GpxTransfer.h"
#include "routing/NavigationHandOff.h"
#include "routing/NavigationParts.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteBuildFailure.h"
#include "routing/RouteProgressView.h"
#include "routing/RoutingLog.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/ProfileScreen.h"
#include "shell/ShowAlert.h"

namespace peregra {

namespace ui = platform::ui;
namespace mapview = platform::mapview;
namespace location = platform::location;
using platform::foundation::diagnostic;

namespace {
const char* const routeErrorTitle = QT_TRANSLATE_NOOP("peregra::MyMapViewController", "Route Error");
// Gap to the left, to the right and below the progress panel.
constexpr double progressMargin = 12;
constexpr double handOffWidth = 128;
constexpr double handOffHeight = 40;
}  // namespace

// The key is read through the parameter, which the move then empties, so googleDirectionAPIKey has
// to be declared ahead of services_.
MyMapViewController::MyMapViewController(std::shared_ptr<const AppServices> services)
    : googleDirectionAPIKey(services->settings.googleDirectionAPIKey), services_(std::move(services)) {
    if (const auto& camera = services_->settings.mapCamera) {
        defaultLocation = {camera->latitude, camera->longitude};
    }
}

// Members outlive the destructor's body, so the delegates are cleared first to keep a late
// callback from reaching a half-destroyed controller.
MyMapViewController::~MyMapViewController() {
    locationManager.setDelegate(nullptr);
    if (auto* map = mapView.data()) map->setDelegate(nullptr);
}

RouteProgressView* MyMapViewController::progressView() const { return progressView_.data(); }

// Null when the screen is in no tab bar or in one of another class, so callers check the result
// before use.
PeregraTabBarViewController* MyMapViewController::tabBar() const {
    return dynamic_cast<PeregraTabBarViewController*>(tabBarController());
}

void MyMapViewController::viewDidLoad() {
    locationManager.requestWhenInUseAuthorization();
    if (location::LocationManager::locationServicesEnabled()) {
        locationManager.setDesiredAccuracy(location::LocationManager::accuracyBest);
        locationManager.setDistanceFilter(50);
        locationManager.startUpdatingLocation();
        locationManager.setDelegate(this);
    }

    ui::View& root = *view();
    // The centre comes from defaultLocation, which the constructor took from the same settings;
    // without a configured camera the zoom falls back to zoomLevel.
    const auto& configured = services_->settings.mapCamera;
    const mapview::CameraPosition camera = mapview::CameraPosition::make(
        defaultLocation.latitude, defaultLocation.longitude, configured ? configured->zoom : zoomLevel);
    auto* map = new mapview::MapView(root.bounds(), camera);
    map->setBaseMap(services_->baseMap);
    map->setMyLocationButton(true);
    map->setMyLocationEnabled(true);
    map->myLocationButton()->setAccessibleName("My location");
    map->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    map->setDelegate(this);
    root.addSubview(map);
    // Hidden until there is something to show: the first position, a refused permission or a drawn
    // route reveals it.
    map->setHidden(true);
    mapView = map;

    auto* bar = new RouteSummaryBar();
    bar->setFrame(QRectF(0, root.bounds().height() - RouteSummaryBar::barHeight, root.bounds().width(),
                         RouteSummaryBar::barHeight));
    bar->setAutoresizingMask(ui::flexibleWidth | ui::flexibleTopMargin);
    root.addSubview(bar);
    bar->setHidden(true);
    summaryBar_ = bar;

    // In the route's bar, beside the figures, where it covers nothing of the route.
    auto* button = new ui::Button(QRectF(0, 0, handOffWidth, handOffHeight));
    button->setImage(ui::Image::named("google_map"));
    button->setTitle(tr("Navigate").toStdString());
    button->setFontSize(16);
    button->setBold(true);
    // The button wraps an inner widget, and both get the name and tooltip so that they agree
    // whichever of the two is asked.
    for (QWidget* face : {static_cast<QWidget*>(button), static_cast<QWidget*>(button->qButton())}) {
        face->setAccessibleName(tr("Navigate"));
        face->setToolTip(tr("Start walking guidance along this route in the navigation app"));
    }
    button->setAction([this, button] { googleButtonPressed(*button); });
    googleButton_ = button;
    // Reads the route and path when pressed, not when the button is made, so it exports whatever
    // was built last. The result can be ignored because exportRoute() shows its own alert.
    exportButton_ = RouteSummaryBar::makeButton(tr("Export GPX\u2026").toStdString(), 120, [this] {
        if (responseRoute) GpxTransfer::exportRoute(*this, responseRoute->route, polylinePoints);
    });
    bar->setButtons({exportButton_.data(), button});

    // The wheel turns in a panel along the bottom, which says what is under way and can cancel it.
    auto* indicator = new ui::ActivityIndicatorView(ui::ActivityIndicatorView::Style::gray);
    indicator->setHidesWhenStopped(true);
    activityIndicator = indicator;
    auto* progress = new RouteProgressView(indicator);
    // The margin is taken off both sides: a view 400 wide gives a panel of 400 - 2 * 12 = 376.
    progress->setFrame(QRectF(progressMargin,
                              root.bounds().height() - RouteProgressView::panelHeight - progressMargin,
                              root.bounds().width() - 2 * progressMargin, RouteProgressView::panelHeight));
    progress->setAutoresizingMask(ui::flexibleWidth | ui::flexibleTopMargin);
    progress->setCancelAction([this] { cancelBuild(); });
    root.addSubview(progress);
    progressView_ = progress;

    makeBarTransparent();
    auto back = ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain);
    back->setTintColor(Qt::white);
    navigationItem().setBackBarButtonItem(back);
    // With a single item, front and back are the same one; with more than two, those in between
    // keep their tint.
    const auto& right = navigationItem().rightBarButtonItems();
    if (!right.empty()) {
        right.front()->setTintColor(Qt::white);
        right.back()->setTintColor(Qt::white);
    }
}

// The bar belongs to the navigation controller and is shared with its other screens, so its look
// is set again at each appearance.
void MyMapViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    makeBarTransparent();
}

void MyMapViewController::makeBarTransparent() {
    ui::NavigationController* navigation = navigationController();
    if (navigation == nullptr) return;
    ui::NavigationBar& bar = navigation->navigationBar();
    bar.setBackgroundImage(ui::Image());
    bar.setShadowImage(ui::Image());
    bar.setTranslucent(true);
}

// --- Location

void MyMapViewController::didUpdateLocations(location::LocationManager&,
                                             const std::vector<location::Location>& locations) {
    // An empty batch returns before the updates are stopped, so the wait for a position goes on.
    if (locations.empty()) return;
    const location::Location& last = locations.back();
    diagnostic(location::lcLocation(), "Location: " + last.description());
    const auto camera =
        mapview::CameraPosition::make(last.coordinate.latitude, last.coordinate.longitude, zoomLevel);
    if (auto* map = mapView.data()) {
        // A hidden map jumps straight to the position, as nobody would see the movement; a visible
        // one glides there.
        if (map->isHidden()) {
            map->setHidden(false);
            map->setCamera(camera);
        } else {
            map->animateToCamera(camera);
        }
    }
    // One position is enough to place the camera; further updates would keep pulling the map away
    // from where the user moved it.
    locationManager.stopUpdatingLocation();
}

void MyMapViewController::didChangeAuthorizationStatus(location::LocationManager&,
                                                       location::AuthorizationStatus status) {
    switch (status) {
        case location::AuthorizationStatus::notDetermined:
            diagnostic(location::lcLocation(), "Location status not determined.");
            break;
        case location::AuthorizationStatus::restricted:
            diagnostic(location::lcLocation(), "Location access was restricted.");
            break;
        case location::AuthorizationStatus::denied:
            diagnostic(location::lcLocation(), "User denied access to location.");
            // No position will come after a refusal, so the map is shown where its camera already
            // stands.
            if (auto* map = mapView.data()) map->setHidden(false);
            break;
        case location::AuthorizationStatus::authorizedAlways:
        case location::AuthorizationStatus::authorizedWhenInUse:
            diagnostic(location::lcLocation(), "Location status is OK.");
            break;
    }
}

void MyMapViewController::didFailWithError(location::LocationManager&, const std::string& error) {
    locationManager.stopUpdatingLocation();
    diagnostic(location::lcLocation(), QtWarningMsg, "Error: " + error);
}

// --- Route computation

void MyMapViewController::clearMap() {
    if (auto* map = mapView.data()) map->clear();
    hideRouteBar();
}

// Puts the bar along the bottom and shortens the map by the same height, so the bar covers no part
// of the route. The frames are worked out from the current bounds, as the view may have been
// resized since it loaded.
void MyMapViewController::showRouteBar(const std::optional<RouteFigures>& figures) {
    RouteSummaryBar* bar = summaryBar_.data();
    auto* map = mapView.data();
    if (bar == nullptr || map == nullptr || !isViewLoaded()) return;
    const QRectF whole = view()->bounds();
    // A clock that was set takes the place of the system time.
    bar->setFigures(figures, clock ? clock() : systemNow());
    bar->setFrame(QRectF(0, whole.height() - RouteSummaryBar::barHeight, whole.width(), RouteSummaryBar::barHeight));
    bar->setHidden(false);
    bar->raise();
    // A view lower than the bar would give a negative height, so it is held at 0.
    map->setFrame(QRectF(0, 0, whole.width(), std::max(0.0, whole.height() - RouteSummaryBar::barHeight)));
}

void MyMapViewController::hideRouteBar() {
    if (auto* bar = summaryBar_.data()) bar->setHidden(true);
    if (auto* map = mapView.data(); map != nullptr && isViewLoaded()) map->setFrame(view()->bounds());
}

// Starts a route, or shows one that already has its path. Two copies are taken because the
// server's answer overwrites stops in responseRoute, while route has to keep the composed order
// for askFavoriteRoute().
void MyMapViewController::buildRoute(std::shared_ptr<DBRoute> composed) {
    if (!composed) return;
    route = DBRoute::copyOf(*composed);
    responseRoute = DBRoute::copyOf(*composed);
    // The path and bounds of an earlier route must not be kept with this one.
    polylinePoints.reset();
    coordinateBounds.reset();
    legs.reset();
    // A route that brings its path needs no server: it is drawn at once, and the loading state is
    // never entered.
    if (composed->polylinePoints) {
        polylinePoints = composed->polylinePoints;
        if (composed->coordBounds) coordinateBounds = *composed->coordBounds;
        legs = composed->legs;
        showRouteBar(RouteFigures::of(*composed));
        if (auto* map = mapView.data()) {
            drawStoredRoute(*map, *composed);
            map->setHidden(false);
        }
        return;
    }
    startLoading();
    QPointer<MyMapViewController> weak(this);
    // Raising the number here makes earlier builds stale: if build 4 is still waiting when build 5
    // starts, the answer carrying 4 is dropped.
    requestRoute(services_->http, services_->settings.routeServer, *composed,
                 [this, weak, build = ++buildNumber_](CallOutcome<PlaceResponses> outcome) {
                     // The weak pointer has to be tested first, since isCurrentBuild() already
                     // uses this object.
                     if (weak.isNull() || !isCurrentBuild(build)) return;
                     if (!outcome.succeeded()) {
                         failBuild(routeBuildFailure::ofRouteServer(outcome));
                         return;
                     }
                     // Element i is the stop at position i + 1; answers past the last stop are ignored.
                     const PlaceResponses& answer = *outcome.value;
                     for (std::size_t i = 0; i < answer.size() && i < responseRoute->route.size(); ++i) {
                         // A missing answer, one without an id or one that gives no stop leaves
                         // the composed stop in place. canBeWalked() later decides whether that
                         // stop will do.
                         if (answer[i] && answer[i]->id) {
                             if (auto stop = PlaceRoute::fromRouteResponse(*answer[i]))
                                 responseRoute->route[i] = std::move(stop);
                         }
                     }
                     // The editor gets the server's order now, before the path is known, so it
                     // shows the new order even if the directions then fail.
                     syncRouteEditor(*responseRoute);
                     requestDirections(responseRoute->route);
                 });
}

// The common end of a failed build: the message is logged as it came and shown through
// routeBuildFailure::shown(), the drawing goes, and stopLoading(false) unlocks the controls and
// leaves route mode.
void MyMapViewController::failBuild(const std::string& message) {
    diagnostic(lcRouting(), QtWarningMsg, "Error: " + message);
    showAlert(*this, tr(routeErrorTitle).toStdString(), routeBuildFailure::shown(message));
    clearMap();
    stopLoading(false);
}

// Compares the number an answer was sent out with to the current one. A mismatch means that the
// build was cancelled or that a newer one has begun.
bool MyMapViewController::isCurrentBuild(std::uint64_t build) const {
    if (build == buildNumber_) return true;
    diagnostic(lcRouting(), "A cancelled route build's late answer was dropped.");
    return false;
}

// Stops a build by making its number stale; the request itself is not aborted, only its answer
// ignored. The turning indicator is the sign that a build is under way, so a call at another time
// does not wipe a finished route.
void MyMapViewController::cancelBuild() {
    const auto* indicator = activityIndicator.data();
    if (indicator == nullptr || !indicator->isAnimating()) return;
    ++buildNumber_;
    diagnostic(lcRouting(), "Route build cancelled.");
    clearMap();
    stopLoading(false);
}

// Second step of a build, after the server's order is in. Stops that cannot be walked to fail
// here, before any directions are requested.
void MyMapViewController::requestDirections(const Stops& stops) {
    // A stop without two numbers (a tag the server did not resolve) cannot be walked to.
    if (!canBeWalked(stops)) {
        // Tells an unresolved tag from another stop without coordinates, which selects the
        // message.
        const bool tagLeft = std::any_of(stops.begin(), stops.end(), [](const auto& stop) {
            return stop && stop->placeType() == PlaceTypes::Tag;
        });
        failBuild(routeBuildFailure::unresolvedStop(tagLeft));
        return;
    }
    if (auto* progress = progressView_.data(); progress != nullptr && !progress->isHidden()) {
        progress->showStep(tr("Finding the walking path…").toStdString());
    }
    // The markers go up before the path arrives, so the stops can already be seen while it is
    // computed.
    if (auto* map = mapView.data()) addRouteMarkers(*map, stops);
    QPointer<MyMapViewController> weak(this);
    // The number is taken over, not raised: both steps belong to one build, so a single cancel
    // stops whichever is waiting.
    const std::uint64_t build = buildNumber_;
    // The qualifier is needed because the member of the same name hides the free function. The
    // lambda holds its own copy of the stops, since the reference may no longer be valid when the
    // answer comes.
    peregra::requestDirections(
        *services_, stops,
        [this, weak, build, stops](platform::foundation::Result<std::vector<DirectionsRoute>> answer) {
            if (weak.isNull() || !isCurrentBuild(build)) return;
            if (!answer.ok()) {
                failBuild(answer.error());
                return;
            }
            // Each route found is drawn, but the members keep only the last path, legs and bounds.
            for (const DirectionsRoute& found : answer.value()) {
                if (found.points) {
                    polylinePoints = found.points;
                    legs = found.legs;
                    if (auto* map = mapView.data()) drawPath(*map, *found.points);
                }
                if (found.bounds) {
                    stopLoading(true);
                    // The bar comes before the camera is fitted, because showing it shortens the
                    // map and the route must fit the height that is left.
                    showRouteBar(RouteFigures::fromLegs(legs, stops.size()));
                    coordinateBounds = found.bounds;
                    if (auto* map = mapView.data()) {
                        fitCamera(*map, *found.bounds, stops);
                        // Without a position yet the map is still hidden: the route must be seen.
                        map->setHidden(false);
                    }
                }
            }
        });
}

// Locks the map gestures and the goTab item for the length of a build. The count is checked before
// indexing, as the bar may hold fewer tabs.
void MyMapViewController::startLoading() {
    if (auto* indicator = activityIndicator.data()) indicator->startAnimating();
    if (auto* progress = progressView_.data()) progress->showStep(tr("Ordering the stops…").toStdString());
    if (auto* map = mapView.data()) map->setAllGesturesEnabled(false);
    if (PeregraTabBarViewController* tabs = tabBar();
        tabs != nullptr && tabs->viewControllers().size() > PeregraTabBarViewController::goTab) {
        tabs->viewControllers()[PeregraTabBarViewController::goTab]->tabBarItem().setEnabled(false);
    }
}

// Undoes startLoading() however the build ended. The map and the panel are restored before the tab
// bar is looked up, so they recover without one; only a build that did not succeed also leaves
// route mode.
void MyMapViewController::stopLoading(bool succeeded) {
    if (auto* indicator = activityIndicator.data()) indicator->stopAnimating();
    if (auto* progress = progressView_.data()) progress->finish();
    if (auto* map = mapView.data()) map->setAllGesturesEnabled(true);
    PeregraTabBarViewController* tabs = tabBar();
    if (tabs == nullptr) return;
    if (tabs->viewControllers().size() > PeregraTabBarViewController::goTab) {
        tabs->viewControllers()[PeregraTabBarViewController::goTab]->tabBarItem().setEnabled(true);
    }
    if (!succeeded) tabs->leaveRouteMode();
}

// Copies the stops into the list held by the tab bar, then reloads the editor's table so that both
// agree.
void MyMapViewController::syncRouteEditor(const DBRoute& source) {
    PeregraTabBarViewController* tabs = tabBar();
    if (tabs == nullptr) return;
    tabs->routePlaces->copyFrom(source);
    reloadRouteEditor();
}

void MyMapViewController::reloadRouteEditor() {
    PeregraTabBarViewController* tabs = tabBar();
    if (tabs == nullptr || tabs->viewControllers().size() <= PeregraTabBarViewController::editorTab) return;
    ui::ViewController* editorTab = tabs->viewControllers()[PeregraTabBarViewController::editorTab].get();
    // The tab may hold the editor directly or inside a navigation controller, whose root is then
    // taken.
    if (auto* stack = dynamic_cast<ui::NavigationController*>(editorTab))
        editorTab = stack->rootViewController();
    if (auto* editor = dynamic_cast<PropertiesTableViewController*>(editorTab);
        editor && editor->isViewLoaded()) {
        editor->tableView().reloadData();
    }
}

// --- Favourites

void MyMapViewController::askFavoriteRoute() {
    if (!route || route->polylinePoints) {
        clearMap();
        if (PeregraTabBarViewController* tabs = tabBar()) tabs->routePlaces->clear();
        return;
    }
    auto alert =
        ui::AlertController::make(tr("Favorite routes").toStdString(),
                                  tr("Do you want to add this route to your favorites?").toStdString(),
                                  ui::AlertController::Style::alert);
    alert->setModalInPresentation(true);
    QPointer<MyMapViewController> weak(this);
    alert->addAction(
        {tr("No").toStdString(), ui::AlertAction::Style::destructive, [this, weak](const ui::AlertAction&) {
             if (weak.isNull()) return;
             clearMap();
             // Takes the composed copy and not responseRoute, which puts back the order the editor
             // had before the server's answer replaced it.
             if (route) syncRouteEditor(*route);
         }});
    alert->addAction(
        {tr("Yes").toStdString(), ui::AlertAction::Style::defaultStyle, [this, weak](const ui::AlertAction&) {
             if (weak.isNull()) return;
             // Clearing the map behind the picker loses nothing that is needed for saving.
             showRatingPicker();
             clearMap();
         }});
    present(alert, true);
}

void MyMapViewController::showRatingPicker() {
    // The blank lines of the message make room for the picker, which is placed on the alert's view
    // from y = 30 to 180.
    auto* alert = ui::AlertController::make(tr("Please rate the route").toStdString(), "\n\n\n\n\n\n",
                                            ui::AlertController::Style::alert);
    alert->setModalInPresentation(true);
    auto* picker = new ui::PickerView(QRectF(10, 30, 250, 150));
    picker->setAccessibleName("Rating");
    picker->setDelegate(this);
    picker->setDataSource(this);
    // The first row is selected from the start, so Done without turning the wheel saves the first
    // rating.
    picker->selectRow(0, 0, false);
    alert->view()->addSubview(picker);
    ratingPicker_ = picker;
    QPointer<MyMapViewController> weak(this);
    alert->addAction({tr("Done").toStdString(), ui::AlertAction::Style::defaultStyle,
                      [this, weak, picker = QPointer(picker)](const ui::AlertAction&) {
                          if (weak.isNull() || !picker) return;
                          saveRatedRoute(*picker);
                      }});
    // Cancel has no action of its own: no rating is saved and the editor's list stays as it is.
    alert->addAction({tr("Cancel").toStdString(), ui::AlertAction::Style::destructive, {}});
    present(alert, true);
}

// A row outside ratingOptions gives an empty title. Others have one decimal whatever the locale,
// so 4 becomes "4.0".
std::string MyMapViewController::titleForRow(ui::PickerView&, int row, int) {
    if (row < 0 || static_cast<std::size_t>(row) >= ratingOptions.size()) return {};
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, ratingOptions[static_cast<std::size_t>(row)],
                                       std::chars_format::fixed, 1);
    // to_chars writes no closing zero, so the end pointer sets the length.
    return std::string(text, written.ptr);
}

// Puts the favourite together from the server's stops, the path data kept in the members and the
// chosen rating. Without a valid row, a built route or the tab bar nothing is saved.
void MyMapViewController::saveRatedRoute(ui::PickerView& picker) {
    const int index = picker.selectedRowInComponent(0);
    if (index < 0 || static_cast<std::size_t>(index) >= ratingOptions.size() || !responseRoute) return;
    auto rated = DBRoute::copyOf(*responseRoute);
    rated->polylinePoints = polylinePoints;
    // The bounds are copied into an object of their own, so a later build that resets the member
    // does not change the saved route.
    rated->coordBounds = coordinateBounds ? std::make_shared<CoordinateBounds>(*coordinateBounds) : nullptr;
    rated->legs = legs;
    rated->rating = ratingOptions[static_cast<std::size_t>(index)];
    PeregraTabBarViewController* tabs = tabBar();
    if (tabs == nullptr) return;
    if (ProfileScreen* profile = tabs->profileScreen()) {
        profile->addFavoriteRoute(rated);
        if (const auto user = profile->user()) user->routes.push_back(rated);
    }
    // The list is emptied before the reload, because the table would otherwise show the old stops
    // again.
    tabs->routePlaces->clear();
    reloadRouteEditor();
}

// Fewer than two stops make no walk, so nothing happens. Exactly maxStopsPerLink stops still go
// out as one hand-off; one more brings up the sheet of parts.
void MyMapViewController::googleButtonPressed(ui::Button&) {
    if (!responseRoute || responseRoute->route.size() < 2) return;
    if (responseRoute->route.size() > maxStopsPerLink) {
        present(navigationPartsSheet(*this, services_, responseRoute->route), true);
        return;
    }
    handOffNavigation(*this, *services_, responseRoute->route);
}

// --- Map and segues

void MyMapViewController::didTapInfoWindowOfMarker(mapview::MapView&, mapview::Marker& marker) {
    // The pointer form of any_cast gives null instead of throwing when a marker carries something
    // else. The stored type must be exactly this shared_ptr, and it may itself be empty.
    const auto* stop = std::any_cast<std::shared_ptr<PlaceRoute>>(&marker.userData);
    if (stop == nullptr || !*stop) return;
    // Set before the segue is performed, since prepareForSegue() reads it to fill the description
    // screen.
    selectedPlace = *stop;
    performSegue("placeDescriptionSegue");
}

void MyMapViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    ViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != "placeDescriptionSegue") return;
    // Null when the destination is of another class; the segue then goes on without a place.
    if (auto* description = segue.destinationAs<PlaceDescriptionViewController>()) {
        description->placeRoute = selectedPlace;
    }
}

}  // namespace peregra
