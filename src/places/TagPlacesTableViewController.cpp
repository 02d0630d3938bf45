/*
 * Loads one tag's places from the route server and shows them as cards, with the table's footer
 * reflecting the state of the load. viewDidLoad settles the route, puts a spinner in the footer
 * and starts loadPlaces; the answer either fills places and reloads the table, or replaces the
 * footer with a failure row that leads through tryAgain back to loadPlaces. The row methods read
 * places by index, so the list and the table's rows have to change together, as they do in the
 * answer's callback.
 */
#include "places/TagPlacesTableViewController.h"

#include <QPointer>

#include "api/RouteServerCalls.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "places/LoadFailureView.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/PlacesLog.h"
#include "places/RowActions.h"
#include "places/TagNames.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/MainTabBar.h"

namespace peregra {

namespace ui = platform::ui;
using platform::foundation::diagnostic;

TagPlacesTableViewController::TagPlacesTableViewController(std::shared_ptr<const AppServices> services)
    : services_(std::move(services)) {}

TagPlacesTableViewController::~TagPlacesTableViewController() = default;

void TagPlacesTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));
    if (MainTabBar* tabBar = MainTabBar::of(*this)) route = tabBar->routeUnderComposition();
    // The swipe action dereferences route without a check, so it must never stay null. A route
    // made here is not the tab bar's, and places added to it reach only this object.
    if (!route) route = std::make_shared<DBRoute>();
    installFooterIndicator();
    setTitle(tagNames::title(category, categoryName));
    tableView().setAccessibleName(QString::fromStdString(category.value_or("Places")));
    // loadPlaces dereferences category, so it must not be reached without one.
    if (!category) {
        diagnostic(lcPlaces(), QtWarningMsg, "Error: no tag to list places of");
        return;
    }
    loadPlaces();
}

void TagPlacesTableViewController::installFooterIndicator() {
    auto indicator = std::make_unique<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::gray);
    indicator->setSize(tableView().width(), 44);
    // Taken before the move, which leaves indicator empty; the table owns the view afterwards.
    ui::ActivityIndicatorView* shown = indicator.get();
    tableView().setTableFooterView(std::move(indicator));
    shown->startAnimating();  // once it is inside the table, so that it never shows as a window
}

void TagPlacesTableViewController::tryAgain() {
    // A second request is refused while one is in flight, since both answers would write to
    // places.
    if (!category || loading_) return;
    // After a failure the footer holds the failure row, and loadPlaces does not touch the footer,
    // so the spinner has to be put back first.
    installFooterIndicator();
    loadPlaces();
}

void TagPlacesTableViewController::loadPlaces() {
    loading_ = true;
    // The answer may arrive after the screen is gone; the QPointer is null by then and the
    // callback returns without touching any member.
    QPointer<TagPlacesTableViewController> weak(this);
    fetchPlacesByTag(services_->http, services_->settings.routeServer, *category,
                     [weak](CallOutcome<PlaceResponses> outcome) {
                         TagPlacesTableViewController* self = weak.data();
                         if (self == nullptr) return;
                         self->loading_ = false;
                         if (!outcome.succeeded()) {
                             diagnostic(lcPlaces(), QtWarningMsg, "Error: " + outcome.description);
                             self->tableView().setTableFooterView(std::make_unique<LoadFailureView>(
                                 LoadFailure::of(outcome), self->tableView().width(),
                                 [screen = self] { screen->tryAgain(); }));
                             return;
                         }
                         self->places.clear();
                         for (const auto& found : *outcome.value) {
                             // Null entries and places that cannot become a stop are dropped while
                             // the order is kept: five answers with one null and one unconvertible
                             // give three rows. Hence places holds no null pointers after a load.
                             if (!found) continue;
                             if (auto stop = PlaceRoute::fromRouteResponse(*found))
                                 self->places.push_back(std::move(stop));
                         }
                         self->stopFooterIndicator();
                         self->tableView().reloadData();
                     });
}

void TagPlacesTableViewController::stopFooterIndicator() {
    // The cast gives null for a missing footer or one of another kind, which is then left alone.
    if (auto* indicator = qobject_cast<ui::ActivityIndicatorView*>(tableView().tableFooterView()))
        indicator->stopAnimating();
}

int TagPlacesTableViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(places.size());
}

double TagPlacesTableViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return PlaceCardViewCell::height;
}

std::unique_ptr<ui::TableViewCell> TagPlacesTableViewController::cellForRowAtIndexPath(
    ui::TableView&, ui::IndexPath indexPath) {
    auto card = std::make_unique<PlaceCardViewCell>(services_->http);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the list still gets a card, just one that was never configured.
    if (row < places.size() && places[row]) card->configure(*places[row]);
    return card;
}

void TagPlacesTableViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // prepareForSegue finds the place through the table's selected row, so the row is deselected
    // only after the segue has been performed.
    performSegue("placeDescription");
    table.deselectRow(indexPath, false);
}

std::shared_ptr<ui::SwipeActionsConfiguration>
TagPlacesTableViewController::trailingSwipeActionsConfigurationForRowAtIndexPath(ui::TableView&,
                                                                                 ui::IndexPath indexPath) {
    return addActionConfiguration([this, indexPath] {
        const auto row = static_cast<std::size_t>(indexPath.row);
        // The action keeps the row number, not the place, so the number is checked against the
        // list as it stands when the action runs.
        if (row < places.size()) appendUnlessPresent(*route, places[row]);
    });
}

void TagPlacesTableViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    TableViewController::prepareForSegue(segue, sender);
    auto* description = segue.destinationAs<PlaceDescriptionViewController>();
    const auto selected = tableView().indexPathForSelectedRow();
    // A segue to another kind of screen, or one performed with no row selected, gets no place.
    if (description == nullptr || !selected) return;
    if (auto back = navigationItem().backBarButtonItem()) back->setTintColor(Qt::white);
    const auto row = static_cast<std::size_t>(selected->row);
    if (row < places.size()) description->placeRoute = places[row];
}

}  // namespace peregra
