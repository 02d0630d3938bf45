#include "routing/RouteDescriptionViewController.h"

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "routing/RouteComputation.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"

namespace peregra {

namespace ui = platform::ui;
namespace mapview = platform::mapview;

RouteDescriptionViewController::RouteDescriptionViewController()
    : googleDirectionAPIKey(AppSettings::current().googleDirectionAPIKey) {}

RouteDescriptionViewController::~RouteDescriptionViewController() {
    if (auto* table = tableView.data()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

void RouteDescriptionViewController::viewDidLoad() {
    ui::View& root = *view();
    auto* preview = new ui::View(QRectF(0, 0, root.bounds().width(), previewHeight));
    preview->setAutoresizingMask(ui::flexibleWidth);
    root.addSubview(preview);
    contentView = preview;
    auto* table = new ui::TableView();
    table->setFrame(QRectF(0, previewHeight, root.bounds().width(), root.bounds().height() - previewHeight));
    table->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    table->setRowHeight(PlaceCardViewCell::height);
    table->setAccessibleName(QStringLiteral("Route places"));
    root.addSubview(table);
    tableView = table;
    goButton = ui::BarButtonItem::makeTitle("Go", ui::BarButtonItem::Style::done,
                                            [this](ui::BarButtonItem& sender) { goButtonPressed(sender); });
    navigationItem().setRightBarButtonItem(goButton);
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));

    // The first stop, else the settings' camera, else the middle of nowhere.
    mapview::CameraPosition camera;
    camera.zoom = zoomLevel;
    if (const auto& configured = AppSettings::current().mapCamera) {
        camera = mapview::CameraPosition::make(configured->latitude, configured->longitude, zoomLevel);
    }
    if (route && !route->route.empty() && route->route.front()) {
        if (const auto pair = route->route.front()->coordinatePair()) {
            camera = mapview::CameraPosition::make(pair->first, pair->second, zoomLevel);
        }
    }
    auto* map = new mapview::MapView(preview->bounds(), camera);
    map->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    map->setAllGesturesEnabled(false);
    preview->addSubview(map);
    mapView = map;

    drawRoute();
    table->setDelegate(this);
    table->setDataSource(this);
}

void RouteDescriptionViewController::drawRoute() {
    auto* map = mapView.data();
    if (!route || map == nullptr) return;
    if (route->polylinePoints) {
        drawStoredRoute(*map, *route);
        return;
    }
    if (canBeWalked(route->route)) addRouteMarkers(*map, route->route);
    std::weak_ptr<ViewController> weak = weak_from_this();
    requestDirections(route->route,
                      [this, weak](platform::foundation::Result<std::vector<DirectionsRoute>> answer) {
                          if (weak.expired()) return;
                          if (!answer.ok()) {
                              platform::foundation::diagnostic("Error: " + answer.error());
                              return;
                          }
                          for (const DirectionsRoute& found : answer.value()) {
                              auto* shown = mapView.data();
                              if (found.points && shown != nullptr) drawPath(*shown, *found.points);
                              if (found.bounds) {
                                  route->coordBounds = std::make_shared<CoordinateBounds>(*found.bounds);
                                  route->polylinePoints = found.points;
                                  if (shown != nullptr) fitCamera(*shown, *found.bounds);
                              }
                          }
                      });
}

void RouteDescriptionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const auto* tabs = dynamic_cast<PeregraTabBarViewController*>(tabBarController());
    if (goButton) goButton->setEnabled(tabs == nullptr || !tabs->routeMode);
}

int RouteDescriptionViewController::numberOfRowsInSection(ui::TableView&, int) {
    return route ? static_cast<int>(route->route.size()) : 0;
}

std::unique_ptr<ui::TableViewCell> RouteDescriptionViewController::cellForRowAtIndexPath(
    ui::TableView&, ui::IndexPath indexPath) {
    auto card = std::make_unique<PlaceCardViewCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (route && row < route->route.size() && route->route[row]) card->configure(*route->route[row]);
    return card;
}

void RouteDescriptionViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    selectedRow_ = indexPath;
    performSegue("placeDescriptionSegue");
    table.deselectRow(indexPath, false);
}

void RouteDescriptionViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    ViewController::prepareForSegue(segue, sender);
    auto* description = segue.destinationAs<PlaceDescriptionViewController>();
    if (description == nullptr || !selectedRow_ || !route) return;
    const auto row = static_cast<std::size_t>(selectedRow_->row);
    if (row >= route->route.size()) return;
    const auto& stop = route->route[row];
    description->placeRoute = stop;
    if (auto back = navigationItem().backBarButtonItem()) {
        back->setTintColor(stop && stop->placeType() == PlaceTypes::PlaceModel ? QColor(Qt::white)
                                                                               : QColor());
    }
}

void RouteDescriptionViewController::goButtonPressed(ui::BarButtonItem&) {
    auto* tabs = dynamic_cast<PeregraTabBarViewController*>(tabBarController());
    if (tabs == nullptr || !route) return;
    tabs->routePlaces->copyFrom(*route);
    tabs->startRouteMode();
}

}  // namespace peregra
