#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/CoordinateBounds.h"
#include "platform/location/LocationManager.h"
#include "platform/mapview/MapView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"
#include "routing/RouteComputation.h"
#include "routing/RouteSummaryBar.h"
#include "shell/RouteMapScreen.h"

namespace peregra {

struct AppServices;
struct DBRoute;
struct PlaceRoute;
struct RouteFigures;
class PeregraTabBarViewController;
class RouteProgressView;

// The map tab's screen: a map centred once on the user, the route of route mode drawn on it
// (ordered by the route server, walked by the directions service), a stop's description from
// its marker's window, the hand-off to navigation, and the offer to keep a finished route as a
// rated favourite.
class MyMapViewController : public platform::ui::ViewController,
                            public RouteMapScreen,
                            public platform::location::LocationManagerDelegate,
                            public platform::mapview::MapViewDelegate,
                            public platform::ui::PickerViewDataSource,
                            public platform::ui::PickerViewDelegate {
    Q_OBJECT

public:
    explicit MyMapViewController(std::shared_ptr<const AppServices> services);
    ~MyMapViewController() override;

    std::string googleDirectionAPIKey;
    platform::location::LocationManager locationManager;
    float zoomLevel = 15.0F;
    QPointer<platform::mapview::MapView> mapView;
    std::shared_ptr<PlaceRoute> selectedPlace;
    QPointer<platform::ui::ActivityIndicatorView> activityIndicator;
    // Where the camera starts before any position is known: the settings' camera, else this.
    platform::maps::Coordinate defaultLocation{-33.869405, 151.199};
    std::shared_ptr<DBRoute> route;
    std::shared_ptr<DBRoute> responseRoute;
    std::vector<double> ratingOptions{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
    std::optional<std::string> polylinePoints;
    std::optional<CoordinateBounds> coordinateBounds;
    // The legs that came with polylinePoints, when the directions service gave them.
    std::optional<std::vector<RouteLeg>> legs;
    // What the arrival time counts from.
    Clock clock = systemNow;

    // Shown above the tab bar while a route is drawn (null before the view loads).
    RouteSummaryBar* summaryBar() const { return summaryBar_.data(); }

    // The hand-off button and the rating picker while its alert is open (for tests).
    platform::ui::Button* googleButton() const { return googleButton_.data(); }
    platform::ui::PickerView* ratingPicker() const { return ratingPicker_.data(); }
    // The panel shown while a route is being built, with its "Cancel" (for tests).
    RouteProgressView* progressView() const;
    // "Export GPX…" in the route's bar.
    platform::ui::Button* exportButton() const { return exportButton_.data(); }

    // --- The tab bar's calls
    void clearMap() override;
    void buildRoute(std::shared_ptr<DBRoute> route) override;
    void askFavoriteRoute() override;

    // --- Route computation
    void requestDirections(const Stops& stops);
    void startLoading();
    void stopLoading(bool succeeded);
    // Ends a build under way as a failed one does, without an alert; its late answers are dropped.
    void cancelBuild();
    void syncRouteEditor(const DBRoute& route);
    void showRatingPicker();
    void saveRatedRoute(platform::ui::PickerView& picker);
    void googleButtonPressed(platform::ui::Button& sender);

    // --- Location
    void didUpdateLocations(platform::location::LocationManager&,
                            const std::vector<platform::location::Location>& locations) override;
    void didChangeAuthorizationStatus(platform::location::LocationManager&,
                                      platform::location::AuthorizationStatus status) override;
    void didFailWithError(platform::location::LocationManager&, const std::string& error) override;

    // --- Map
    void didTapInfoWindowOfMarker(platform::mapview::MapView&, platform::mapview::Marker& marker) override;

    // --- Rating picker
    int numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(platform::ui::PickerView&, int) override {
        return static_cast<int>(ratingOptions.size());
    }
    std::string titleForRow(platform::ui::PickerView&, int row, int component) override;

    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    PeregraTabBarViewController* tabBar() const;
    void makeBarTransparent();
    void reloadRouteEditor();
    void failBuild(const std::string& message);
    // Whether an answer for build `build` still counts (no later build started or cancelled it);
    // an answer that does not is dropped with a diagnostic line.
    bool isCurrentBuild(std::uint64_t build) const;
    // The bar with the drawn route's figures (none: no text) below the map, which gives up
    // the bar's height so that nothing of the route hides under it; hidden again with the route.
    void showRouteBar(const std::optional<RouteFigures>& figures);
    void hideRouteBar();

    QPointer<platform::ui::Button> googleButton_;
    QPointer<platform::ui::PickerView> ratingPicker_;
    QPointer<RouteProgressView> progressView_;
    std::uint64_t buildNumber_ = 0;
    QPointer<platform::ui::Button> exportButton_;
    QPointer<RouteSummaryBar> summaryBar_;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
