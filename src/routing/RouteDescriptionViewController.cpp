/*
 * Shows one stored route: viewDidLoad builds the preview, summary bar, list and map, then
 * drawRoute either uses the path already in the record or asks the directions service for one.
 * Both ways end in showFigures, which sets figures_, fills the bar and reloads the list. figures_
 * decides the row layout: without it each row is a stop, with it leg rows sit between the stops.
 * The table callbacks go through stopOfRow to tell the two kinds apart. route has to be set before
 * the view loads, since the camera and the drawing read it there.
 */
#include "routing/RouteDescriptionViewController.h"

#include <QPointer>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "routing/GpxTransfer.h"
#include "routing/LegRowCell.h"
#include "routing/RouteComputation.h"
#include "routing/RoutingLog.h"
#include "routing/StopNumberBadge.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"

namespace peregra {

namespace ui = platform::ui;
namespace mapview = platform::mapview;

// The key is read through services before services is moved from, because members are initialised
// in declaration order and services_ is declared last.
RouteDescriptionViewController::RouteDescriptionViewController(std::shared_ptr<const AppServices> services)
    : googleDirectionAPIKey(services->settings.googleDirectionAPIKey), services_(std::move(services)) {}

// The table holds plain pointers to this object as data source and delegate, so one that is still
// alive is detached first. The QPointer is null if the table has already gone.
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
    auto* bar = new RouteSummaryBar();
    bar->setFrame(QRectF(0, previewHeight, root.bounds().width(), RouteSummaryBar::barHeight));
    bar->setAutoresizingMask(ui::flexibleWidth);
    root.addSubview(bar);
    summaryBar_ = bar;
    // The action looks at route on the tap, not now, so a path that the directions service
    // delivers later is exported too.
    exportButton_ = RouteSummaryBar::makeButton(tr("Export GPX\u2026").toStdString(), 120, [this] {
        if (route) GpxTransfer::exportRoute(*this, route->route, route->polylinePoints);
    });
    bar->setButtons({exportButton_.data()});
    // The list takes what is left below the preview and the bar: 260 + 92 puts its top at 352.
    const double listTop = previewHeight + RouteSummaryBar::barHeight;
    auto* table = new ui::TableView();
    table->setFrame(QRectF(0, listTop, root.bounds().width(), root.bounds().height() - listTop));
    table->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    table->setRowHeight(PlaceCardViewCell::height);
    table->setAccessibleName(QStringLiteral("Route places"));
    root.addSubview(table);
    tableView = table;
    goButton = ui::BarButtonItem::makeTitle(tr("Go").toStdString(), ui::BarButtonItem::Style::done,
                                            [this](ui::BarButtonItem& sender) { goButtonPressed(sender); });
    navigationItem().setRightBarButtonItem(goButton);
    // The item has an empty title but is still needed, as prepareForSegue tints it for the screen
    // it opens.
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));

    // The first stop, else the settings' camera, else the middle of nowhere.
    mapview::CameraPosition camera;
    // Set even if no position is found below, so that the fallback camera also has this screen's
    // zoom. The configured camera lends only its latitude and longitude.
    camera.zoom = zoomLevel;
    if (const auto& configured = services_->settings.mapCamera) {
        camera = mapview::CameraPosition::make(configured->latitude, configured->longitude, zoomLevel);
    }
    // The first entry may be a null pointer or a place without coordinates; in both cases the
    // camera chosen so far stays.
    if (route && !route->route.empty() && route->route.front()) {
        if (const auto pair = route->route.front()->coordinatePair()) {
            camera = mapview::CameraPosition::make(pair->latitude, pair->longitude, zoomLevel);
        }
    }
    auto* map = new mapview::MapView(preview->bounds(), camera);
    map->setBaseMap(services_->baseMap);
    map->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    map->setAllGesturesEnabled(false);
    preview->addSubview(map);
    mapView = map;

    // Needs mapView and summaryBar_ in place. With a stored path it sets figures_ at once, so by
    // the time the table gets its data source the row count already includes the legs. The
    // delegate, which gives the row heights, is set before the data source.
    drawRoute();
    table->setDelegate(this);
    table->setDataSource(this);
}

// figures_ must change before the reload, because row count, heights and cells are all worked out
// from it. An empty clock falls back to the system time.
void RouteDescriptionViewController::showFigures(std::optional<RouteFigures> figures) {
    figures_ = std::move(figures);
    if (auto* bar = summaryBar_.data()) bar->setFigures(figures_, clock ? clock() : systemNow());
    if (auto* table = tableView.data()) table->reloadData();
}

void RouteDescriptionViewController::drawRoute() {
    auto* map = mapView.data();
    if (!route || map == nullptr) return;
    // A stored path needs no request: its figures and drawing come straight from the record.
    if (route->polylinePoints) {
        showFigures(RouteFigures::of(*route));
        drawStoredRoute(*map, *route);
        return;
    }
    // The stops' markers go up before the request, so they are on the map while the answer is
    // pending and stay there if it fails.
    if (canBeWalked(route->route)) addRouteMarkers(*map, route->route);
    // The answer can arrive after this screen is destroyed. The callback therefore tests weak
    // before it touches any member through this.
    QPointer<RouteDescriptionViewController> weak(this);
    requestDirections(*services_, route->route,
                      [this, weak](platform::foundation::Result<std::vector<DirectionsRoute>> answer) {
                          if (weak.isNull()) return;
                          // A failed request is only logged: figures_ stays empty, and the list
                          // goes on showing one row per stop.
                          if (!answer.ok()) {
                              platform::foundation::diagnostic(lcRouting(), QtWarningMsg,
                                                               "Error: " + answer.error());
                              return;
                          }
                          // Each route found with points is drawn, but only one with bounds is
                          // written to the record and summarised. If several have bounds, the last
                          // one stays. The map is looked up again for each route as it may have
                          // gone meanwhile; the record is filled in either case.
                          for (const DirectionsRoute& found : answer.value()) {
                              auto* shown = mapView.data();
                              if (found.points && shown != nullptr) drawPath(*shown, *found.points);
                              if (found.bounds) {
                                  route->coordBounds = std::make_shared<CoordinateBounds>(*found.bounds);
                                  route->polylinePoints = found.points;
                                  route->legs = found.legs;
                                  showFigures(RouteFigures::fromLegs(found.legs, route->route.size()));
                                  if (shown != nullptr) fitCamera(*shown, *found.bounds, route->route);
                              }
                          }
                      });
}

// Checked on each appearance, since route mode may have started or ended while another screen was
// in front. Without a tab bar controller of the expected type the button is enabled.
void RouteDescriptionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const auto* tabs = dynamic_cast<PeregraTabBarViewController*>(tabBarController());
    if (goButton) goButton->setEnabled(tabs == nullptr || !tabs->routeMode);
}

// With figures, even rows are stops and odd rows are legs: for three stops, rows 0, 2 and 4 give
// stops 0, 1 and 2, while rows 1 and 3 give nothing. Without figures the row is the stop. Negative
// rows are refused before the cast, which would turn them into huge indexes; rows past the end
// give nothing too.
std::optional<std::size_t> RouteDescriptionViewController::stopOfRow(int row) const {
    if (!route || row < 0) return std::nullopt;
    const auto index = static_cast<std::size_t>(row);
    if (!figures_) return index < route->route.size() ? std::optional(index) : std::nullopt;
    if (index % 2 == 1 || index / 2 >= route->route.size()) return std::nullopt;
    return index / 2;
}

// n stops have n - 1 legs between them, so three stops make 5 rows. The test for stops keeps an
// empty route at 0 rather than -1.
int RouteDescriptionViewController::numberOfRowsInSection(ui::TableView&, int) {
    const int stops = route ? static_cast<int>(route->route.size()) : 0;
    return figures_ && stops > 0 ? 2 * stops - 1 : stops;
}

// Uses the same test as cellForRowAtIndexPath, so the height fits the kind of cell made for the
// row.
double RouteDescriptionViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    return stopOfRow(indexPath.row) ? PlaceCardViewCell::height : LegRowCell::height;
}

std::unique_ptr<ui::TableViewCell> RouteDescriptionViewController::cellForRowAtIndexPath(
    ui::TableView&, ui::IndexPath indexPath) {
    const auto stop = stopOfRow(indexPath.row);
    if (!stop) {
        auto leg = std::make_unique<LegRowCell>();
        // Integer division gives the leg after the stop above: row 1 is leg 0, row 3 is leg 1.
        // There may be fewer legs than gaps, in which case the cell stays unconfigured.
        const auto index = static_cast<std::size_t>(indexPath.row) / 2;
        if (figures_ && index < figures_->legs.size()) leg->configure(figures_->legs[index]);
        return leg;
    }
    auto card = std::make_unique<PlaceCardViewCell>(services_->http);
    // A null stop still gets a card and its number, so the numbering of the later stops does not
    // shift.
    if (route->route[*stop]) card->configure(*route->route[*stop]);
    // The number its marker carries, over the picture's corner.
    auto* badge = new StopNumberBadge(static_cast<int>(*stop) + 1,
                                      routeStyle::stopColor(*stop, route->route.size()), card->contentView());
    badge->setFrame(QRectF(8, 6, StopNumberBadge::side, StopNumberBadge::side));
    return card;
}

void RouteDescriptionViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    if (stopOfRow(indexPath.row)) {
        // Must be stored before the segue is performed, because prepareForSegue finds the chosen
        // stop through it. Leg rows open nothing and are merely deselected.
        selectedRow_ = indexPath;
        performSegue("placeDescriptionSegue");
    }
    table.deselectRow(indexPath, false);
}

void RouteDescriptionViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    ViewController::prepareForSegue(segue, sender);
    auto* description = segue.destinationAs<PlaceDescriptionViewController>();
    // The cast gives null for any other destination, which is then left as it is.
    if (description == nullptr || !selectedRow_ || !route) return;
    const auto row = stopOfRow(selectedRow_->row);
    if (!row) return;
    const auto& stop = route->route[*row];
    description->placeRoute = stop;
    // The same back item serves each stop opened from here, so the tint is set both ways:
    // otherwise the white from one stop would remain for the next. A default QColor is an invalid
    // colour, which stands for no tint of its own.
    if (auto back = navigationItem().backBarButtonItem()) {
        back->setTintColor(stop && stop->placeType() == PlaceTypes::PlaceModel ? QColor(Qt::white)
                                                                               : QColor());
    }
}

void RouteDescriptionViewController::goButtonPressed(ui::BarButtonItem&) {
    auto* tabs = dynamic_cast<PeregraTabBarViewController*>(tabBarController());
    if (tabs == nullptr || !route) return;
    // The route is handed over before route mode starts, so that the mode begins with this route's
    // places.
    tabs->routePlaces->copyFrom(*route);
    tabs->startRouteMode();
}

}  // namespace peregra
