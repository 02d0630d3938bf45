/*
 * Lets the user browse cached places and tags, search the server's places by title and add rows to
 * the route under composition. The segment, the title flag and the search text together choose one
 * of three lists in shown(), which the row count and the cells both follow. Pages from the server
 * go into the store and reach the table through a new fetch, while title results stay in memory
 * only. The table's footer serves as loading indicator or failure row. The result controllers must
 * exist before the table gets its data source.
 */
#include "places/SearchViewController.h"

#include <QPointer>
#include <QString>
#include <algorithm>

#include "api/RouteServerCalls.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "places/LoadFailureView.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/PlacesLog.h"
#include "places/RowActions.h"
#include "places/TagNames.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/maps/PickedPlace.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/MainTabBar.h"
#include "store/CoreDataManager.h"
#include "store/PlaceModel.h"
#include "store/TagModel.h"

namespace peregra {

namespace ui = platform::ui;
namespace os = platform::objectstore;
using platform::foundation::diagnostic;

namespace {

constexpr double kSwitcherMargin = 8;
constexpr double kSwitcherHeight = 32;

// The attribute that holds the tag names shown, by which the tags are sorted and searched: the
// Russian names are the ids.
const char* shownTagName() { return tagNames::shownInRussian() ? TagModel::Key::id : TagModel::Key::title; }

// A new controller has to go through performFetches() before its rows can be shown.
std::unique_ptr<os::FetchedResultsController> allTags(CoreDataManager& store) {
    return store.makeFetchedResultsController(TagModel::entityName, shownTagName());
}

std::unique_ptr<os::FetchedResultsController> allPlaces(CoreDataManager& store) {
    return store.makeFetchedResultsController(PlaceModel::entityName, "rating");
}

}  // namespace

SearchViewController::SearchViewController(std::shared_ptr<const AppServices> services)
    : searchController(std::make_unique<ui::SearchController>()), services_(std::move(services)) {}

SearchViewController::~SearchViewController() {
    // The table is null if the view never loaded. Otherwise it is detached here, while this object
    // is still whole, so that it cannot call back into a screen whose members are already gone.
    if (tableView != nullptr) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    // The search controller, which holds this screen as its bar's delegate and its results
    // updater, goes with it; its bar may be gone already with the navigation bar it sat in.
}

void SearchViewController::loadView() {
    auto* root = new ui::View;  // owned through setView
    root->setBackgroundColor(Qt::white);
    root->setSize(390, 700);
    const double w = root->bounds().width();
    switcher = new ui::SegmentedControl({tr("Places").toStdString(), tr("Tags").toStdString()}, root);
    switcher->setFrame(QRectF(kSwitcherMargin, kSwitcherMargin, w - 2 * kSwitcherMargin, kSwitcherHeight));
    switcher->setAutoresizingMask(ui::flexibleWidth);
    switcher->setSelectedSegmentIndex(placesSegment);
    // The switcher takes 32 plus a margin of 8 above and below, so the table starts at 48 and is
    // 652 high in the initial view of 700.
    const double top = kSwitcherHeight + 2 * kSwitcherMargin;
    tableView = new ui::TableView(root);
    tableView->setAccessibleName(QStringLiteral("Search results"));
    tableView->setFrame(QRectF(0, top, w, root->bounds().height() - top));
    tableView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    setView(root);
}

void SearchViewController::viewDidLoad() {
    // The route is shared with the tab bar, so stops added here land in the route under
    // composition. Outside a tab bar the screen makes its own, because adding a row dereferences
    // `route` without a check.
    if (MainTabBar* tabBar = MainTabBar::of(*this)) route = tabBar->routeUnderComposition();
    if (!route) route = std::make_shared<DBRoute>();
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::makeImage(
        ui::Image::named("google-places").withRenderingMode(ui::Image::RenderingMode::alwaysOriginal),
        ui::BarButtonItem::Style::plain, [this](ui::BarButtonItem&) { pickPlace(); }));
    navigationItem().rightBarButtonItems().front()->setAccessibleName("Pick a place");
    // Made here rather than with the screen, so that the store opens only once the screen is
    // used.
    tagsFetchedResultsController = allTags(services_->store);
    placesFetchedResultsController = allPlaces(services_->store);
    // Set only after both controllers are made, since the row callbacks dereference them.
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    installFooterIndicator();
    performFetches();

    searchController->setSearchResultsUpdater(this);
    searchController->setObscuresBackgroundDuringPresentation(false);
    ui::SearchBar& bar = searchController->searchBar();
    bar.setPlaceholder(tr("Search places").toStdString());
    bar.sizeToFit();
    bar.setDelegate(this);
    navigationItem().setSearchController(searchController.get());
    setDefinesPresentationContext(true);

    switcher->setAction([this] { segmentedValueChanged(); });
    // A new gesture forgets the position last asked for, so dragging to the end again can ask once
    // more even when no page arrived in between.
    connect(tableView, &ui::TableView::scrollGestureBegan, this, [this] { askedAtEndInGesture_.reset(); });
    loadNextPage();
}

std::string SearchViewController::searchText() const {
    return searchController->searchBar().text().value_or("");
}

void SearchViewController::performFetches() {
    // Run after a controller is made or replaced and after a page is saved. Errors are only logged
    // and not returned, so callers reload the table either way.
    if (auto error = placesFetchedResultsController->performFetch()) {
        diagnostic(lcPlaces(), QtWarningMsg, error->description);
        return;
    }
    if (auto error = tagsFetchedResultsController->performFetch())
        diagnostic(lcPlaces(), QtWarningMsg, error->description);
}

void SearchViewController::installFooterIndicator() {
    auto indicator = std::make_unique<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::gray);
    indicator->setSize(tableView->width(), 44);
    // The plain pointer is taken before ownership moves to the table, because the unique_ptr is
    // empty afterwards.
    ui::ActivityIndicatorView* shown = indicator.get();
    tableView->setTableFooterView(std::move(indicator));
    shown->startAnimating();  // once it is inside the table, so that it never shows as a window
}

void SearchViewController::startFooterIndicator() {
    // The footer may instead be a failure row or the empty view of the tags segment; the cast then
    // gives null and nothing happens.
    if (auto* indicator = qobject_cast<ui::ActivityIndicatorView*>(tableView->tableFooterView()))
        indicator->startAnimating();
}

void SearchViewController::stopFooterIndicator() {
    if (auto* indicator = qobject_cast<ui::ActivityIndicatorView*>(tableView->tableFooterView()))
        indicator->stopAnimating();
}

void SearchViewController::updateFailureRow() {
    if (switcher->selectedSegmentIndex() != placesSegment) return;
    // A title search and the paging keep separate failures, and only the one belonging to the list
    // on screen is shown. The other stays stored and appears when its list does.
    const auto& failure = shown() == Shown::foundPlaces ? titleFailure_ : pageFailure_;
    auto* row = qobject_cast<LoadFailureView*>(tableView->tableFooterView());
    if (failure) {
        // A row that already shows an equal failure is kept rather than rebuilt.
        if (row != nullptr && row->failure() == *failure) return;
        tableView->setTableFooterView(
            std::make_unique<LoadFailureView>(*failure, tableView->width(), [this] { retryFailedLoad(); }));
    } else if (row != nullptr) {
        // Only a leftover failure row is replaced; an indicator that is already the footer keeps
        // its running or stopped state.
        installFooterIndicator();
    }
}

void SearchViewController::retryFailedLoad() {
    if (switcher->selectedSegmentIndex() != placesSegment) return;
    if (shown() == Shown::foundPlaces) {
        // Repeats the search with the text now in the bar. The page branch below also checks that
        // no page is under way, so that two requests never ask for the same position.
        if (titleFailure_) searchPlacesByTitle(searchText());
    } else if (pageFailure_ && !isNowLoadingData) {
        loadNextPage();
    }
}

void SearchViewController::loadNextPage() {
    if (switcher->selectedSegmentIndex() != placesSegment) return;
    // Clearing the failure first lets updateFailureRow() swap a failure row for an indicator. The
    // indicator is then started explicitly, because one stopped by an earlier empty page would
    // still be in place.
    pageFailure_.reset();
    updateFailureRow();
    startFooterIndicator();
    isNowLoadingData = true;
    // The answer may arrive after the screen is gone; the weak pointer is then null and the answer
    // is ignored.
    QPointer<SearchViewController> weak(this);
    fetchPlacesPage(services_->http, services_->settings.routeServer, currentObjectNumber,
                    [weak](CallOutcome<std::vector<std::shared_ptr<DBPlace>>> outcome) {
                        SearchViewController* self = weak.data();
                        if (self == nullptr) return;
                        if (!outcome.succeeded()) {
                            diagnostic(lcPlaces(), QtWarningMsg, "Error: " + outcome.description);
                            self->pageFailure_ =
                                std::make_shared<const LoadFailure>(LoadFailure::of(outcome));
                            self->updateFailureRow();
                        } else if (outcome.value->empty()) {
                            // The end of the server's list.
                            self->stopFooterIndicator();
                        } else {
                            for (const auto& place : *outcome.value) {
                                if (place) self->services_->store.insertPlaceModel(*place);
                                // Null entries are counted too, so the number follows the server's
                                // list and not the rows stored. From 20, a page of 10 entries with
                                // one null stores 9 places and moves on to 30.
                                ++self->currentObjectNumber;
                            }
                            // The order matters: the page is saved, then fetched back from the
                            // store, and only then does the table ask for its rows.
                            self->services_->store.saveContext();
                            self->performFetches();
                            self->tableView->reloadData();
                        }
                        // Reached after a failure, an empty page and a filled one alike; while the
                        // flag is set, scrolling and retrying start no further page.
                        self->isNowLoadingData = false;
                    });
}

void SearchViewController::scrollViewDidEndDragging(ui::TableView& scrollView, bool) {
    if (&scrollView != tableView) return;
    // With a text in the active search bar the table does not page on, whether or not the search
    // button was pressed.
    if (searchController->isActive() && !searchText().empty()) return;
    // With a content height of 1000 and a frame of 652, an offset of 348 is the end and 347 is
    // not. Content shorter than the frame counts as at the end at once, so a short list can still
    // grow.
    const bool atEnd =
        scrollView.contentHeight() <= scrollView.contentOffset().y() + scrollView.frame().height();
    if (!atEnd || switcher->selectedSegmentIndex() != placesSegment || isNowLoadingData) return;
    // Once per gesture for one position: every further wheel turn at the end would ask for the
    // same page again.
    if (askedAtEndInGesture_ == currentObjectNumber) return;
    // A page that arrives raises currentObjectNumber, so the same gesture may then ask again for
    // the new position.
    askedAtEndInGesture_ = currentObjectNumber;
    loadNextPage();
}

void SearchViewController::updateSearchResults(ui::SearchController& controller) {
    filterContentForSearchText(controller.searchBar().text().value_or(""));
}

void SearchViewController::searchBarSearchButtonClicked(ui::SearchBar&) { searchButtonPressed(); }

void SearchViewController::filterContentForSearchText(const std::string& text) {
    // Rows of a title search must not stay on screen once the cache is what they stand for.
    const bool wasShowingFound = shown() == Shown::foundPlaces;
    // Any change of the text ends the title search: the cache is shown until the search button is
    // pressed again.
    didEnteredTitle = false;
    titleFailure_.reset();
    // An emptied bar makes shown() report the cache even before the flag is cleared, so
    // wasShowingFound alone would miss that case and leave the found rows on screen.
    if (text.empty() || wasShowingFound) tableView->reloadData();
    updateFailureRow();
    if (switcher->selectedSegmentIndex() != tagsSegment) return;
    if (text.empty()) {
        tagsFetchedResultsController = allTags(services_->store);
    } else {
        // The text is passed as an argument and not written into the format, so quotes or
        // operators typed by the user stay plain text. The match ignores case and accents. If no
        // predicate can be made, the list is fetched without a filter.
        auto predicate = os::Predicate::fromFormat(std::string(shownTagName()) + " CONTAINS[cd] %@",
                                                   QString::fromStdString(text).toLower().toStdString());
        tagsFetchedResultsController = services_->store.makeFetchedResultsController(
            TagModel::entityName, shownTagName(),
            predicate ? std::optional(predicate.value()) : std::nullopt);
    }
    performFetches();
    tableView->reloadData();
}

void SearchViewController::searchButtonPressed() {
    if (switcher->selectedSegmentIndex() != placesSegment) return;
    const std::string text = searchText();
    if (text.empty()) {
        // Searching for nothing means going back to the whole cache, with a new controller and a
        // new fetch.
        placesFetchedResultsController = allPlaces(services_->store);
        performFetches();
        tableView->reloadData();
        updateFailureRow();
        return;
    }
    // The flag makes shown() switch to the found places, and clearing them before the reload
    // empties the table until the answer comes.
    didEnteredTitle = true;
    filteredPlaces.clear();
    tableView->reloadData();
    searchPlacesByTitle(text);
}

void SearchViewController::searchPlacesByTitle(const std::string& title) {
    titleFailure_.reset();
    updateFailureRow();
    startFooterIndicator();
    filteredPlaces.clear();
    QPointer<SearchViewController> weak(this);
    const QUrl& server = services_->settings.routeServer;
    // The title is captured by value so that the answer can be compared with what the bar holds by
    // then: an answer for "park" is not shown once the bar reads "parks".
    fetchPlacesByTitle(services_->http, server, title, [weak, title](CallOutcome<PlaceResponses> outcome) {
        SearchViewController* self = weak.data();
        if (self == nullptr) return;
        if (!outcome.succeeded()) {
            diagnostic(lcPlaces(), QtWarningMsg, "Error: " + outcome.description);
            // Shown only for the text still searched, as an answer would be.
            if (self->searchText() != title || !self->didEnteredTitle) return;
            self->titleFailure_ = std::make_shared<const LoadFailure>(LoadFailure::of(outcome));
            self->updateFailureRow();
            return;
        }
        if (outcome.value->empty()) {
            self->stopFooterIndicator();
            return;
        }
        // An answer to a text the user has changed since is dropped.
        if (self->searchText() != title) return;
        // Cleared again because the same title may be asked for twice, by a second press for
        // example; without this the second answer would double the rows.
        self->filteredPlaces.clear();
        for (const auto& found : *outcome.value) {
            if (!found) continue;
            // Responses that give no stop are left out, so the list may be shorter than the answer
            // but holds no null entries.
            if (auto stop = PlaceRoute::fromRouteResponse(*found))
                self->filteredPlaces.push_back(std::move(stop));
        }
        self->stopFooterIndicator();
        self->tableView->reloadData();
    });
}

void SearchViewController::segmentedValueChanged() {
    if (switcher->selectedSegmentIndex() == tagsSegment) {
        // Tags come from the store and are not paged, so a footer of no height takes the place of
        // the indicator or failure row.
        auto empty = std::make_unique<ui::View>();
        empty->setSize(tableView->width(), 0);
        tableView->setTableFooterView(std::move(empty));
    } else {
        installFooterIndicator();
    }
    tableView->reloadData();
    // Must follow the new footer: coming back from the tags, it puts a failure that is still
    // stored in place of the indicator just installed.
    updateFailureRow();
}

SearchViewController::Shown SearchViewController::shown() const {
    // The tags segment wins over everything else. The flag alone does not select the found places,
    // since the bar may have been emptied before the flag is cleared.
    if (switcher->selectedSegmentIndex() == tagsSegment) return Shown::tags;
    if (didEnteredTitle && !searchText().empty()) return Shown::foundPlaces;
    return Shown::cachedPlaces;
}

namespace {
// The rows of a result list, counted without building the objects that are still faults.
std::size_t rowCount(const platform::objectstore::FetchedResultsController& list) {
    // All rows are read from the first section; a list without sections counts as empty.
    return list.sections().empty() ? 0 : list.sections().front().numberOfObjects;
}
}  // namespace

std::size_t SearchViewController::shownCount() const {
    switch (shown()) {
        case Shown::tags:
            return rowCount(*tagsFetchedResultsController);
        case Shown::foundPlaces:
            return filteredPlaces.size();
        case Shown::cachedPlaces:
            break;
    }
    return rowCount(*placesFetchedResultsController);
}

std::shared_ptr<PlaceRoute> SearchViewController::placeAt(ui::IndexPath indexPath) const {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (shown()) {
        case Shown::tags:
            // Tags are not places, so callers must expect null here, as for a row past the end of
            // the found places.
            return nullptr;
        case Shown::foundPlaces:
            return row < filteredPlaces.size() ? filteredPlaces[row] : nullptr;
        case Shown::cachedPlaces:
            break;
    }
    auto object = placesFetchedResultsController->objectAtIndexPath({0, indexPath.row});
    // A cached place is converted to the same type as a found one, so the description screen and
    // the route treat both alike.
    return object ? fromPlaceModel(PlaceModel(object)) : nullptr;
}

int SearchViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(shownCount());
}

double SearchViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return PlaceCardViewCell::height;
}

std::unique_ptr<ui::TableViewCell> SearchViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                               ui::IndexPath indexPath) {
    // A row whose object cannot be found still returns a card, only left unconfigured.
    auto card = std::make_unique<PlaceCardViewCell>(services_->http);
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (shown()) {
        case Shown::tags:
            if (auto tag = tagsFetchedResultsController->objectAtIndexPath({0, indexPath.row}))
                card->configure(TagModel(tag));
            break;
        case Shown::foundPlaces:
            if (row < filteredPlaces.size() && filteredPlaces[row]) card->configure(*filteredPlaces[row]);
            break;
        case Shown::cachedPlaces:
            if (auto place = placesFetchedResultsController->objectAtIndexPath({0, indexPath.row}))
                card->configure(PlaceModel(place));
            break;
    }
    return card;
}

void SearchViewController::willDisplayCell(ui::TableView&, ui::TableViewCell&, ui::IndexPath indexPath) {
    // Only the cache pages on at its end; a title search's list is finished once shown, and a
    // failure row stays until the page is asked for again.
    if (shown() != Shown::cachedPlaces || pageFailure_) return;
    // With 30 rows this is true for row 29. It only puts a running indicator back below the list,
    // even if an earlier one was stopped; the request itself starts in scrollViewDidEndDragging().
    if (static_cast<std::size_t>(indexPath.row) + 1 == shownCount()) installFooterIndicator();
}

void SearchViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    const bool tags = switcher->selectedSegmentIndex() == tagsSegment;
    if (auto back = navigationItem().backBarButtonItem())
        back->setTintColor(tags ? QColor() : QColor(Qt::white));
    // The row is deselected only after the segue, because prepareForSegue() finds the chosen place
    // or tag through the table's selection.
    performSegue(tags ? "tagPlacesSegue" : "showPlaceDescription");
    table.deselectRow(indexPath, false);
}

std::shared_ptr<ui::SwipeActionsConfiguration>
SearchViewController::trailingSwipeActionsConfigurationForRowAtIndexPath(ui::TableView&,
                                                                         ui::IndexPath indexPath) {
    return addActionConfiguration([this, indexPath] { addRowToRoute(indexPath); });
}

void SearchViewController::addRowToRoute(ui::IndexPath indexPath) {
    if (switcher->selectedSegmentIndex() == tagsSegment) {
        // The same tag may stand several times in a route.
        if (auto object = tagsFetchedResultsController->objectAtIndexPath({0, indexPath.row})) {
            if (auto stop = fromTagModel(TagModel(object))) {
                // Pushed directly, as appendUnlessPresent() would refuse a repeated tag;
                // didChange() must therefore be called here by hand.
                route->route.push_back(std::move(stop));
                route->didChange();
            }
        }
    } else if (auto place = placeAt(indexPath)) {
        appendUnlessPresent(*route, std::move(place));
    }
    // The editor is reloaded after the route has its new stop; outside a tab bar there is no
    // editor to tell.
    if (MainTabBar* tabBar = MainTabBar::of(*this)) tabBar->reloadRouteEditor();
}

void SearchViewController::pickPlace() {
    // Stays empty when the settings hold no camera, and the picker is then made without a starting
    // position.
    std::optional<platform::mapview::CameraPosition> camera;
    if (const auto& configured = services_->settings.mapCamera) {
        camera = platform::mapview::CameraPosition::make(configured->latitude, configured->longitude,
                                                         configured->zoom);
    }
    auto* picker = new platform::placepicker::PlacePickerViewController(services_->baseMap, camera);
    // Set before presenting, so that the outcome reaches didPickPlace() or didCancel().
    picker->setDelegate(this);
    present(picker, true);
}

void SearchViewController::didPickPlace(platform::placepicker::PlacePickerViewController& picker,
                                        const platform::maps::PickedPlace& place) {
    // The delegate is removed before the dismissal, so the closing picker cannot report a second
    // outcome to this screen.
    picker.setDelegate(nullptr);
    picker.dismiss(true);
    // A picked place follows the same rule as a swiped one: it is added only if no equal stop is
    // in the route.
    if (auto stop = PlaceRoute::fromPickedPlace(place)) appendUnlessPresent(*route, std::move(stop));
}

void SearchViewController::didCancel(platform::placepicker::PlacePickerViewController& picker) {
    picker.setDelegate(nullptr);
    picker.dismiss(true);
    diagnostic(lcPlaces(), "No place selected");
}

void SearchViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    ViewController::prepareForSegue(segue, sender);
    const auto selected = tableView->indexPathForSelectedRow();
    // Without a selected row the destination keeps its fields as they were made.
    if (!selected) return;
    if (auto* description = segue.destinationAs<PlaceDescriptionViewController>()) {
        // The place must be handed over here, before the destination's view loads. It comes from
        // the list on screen, cached or found.
        description->placeRoute = placeAt(*selected);
    } else if (auto* tagPlaces = segue.destinationAs<TagPlacesTableViewController>()) {
        if (auto tag = tagsFetchedResultsController->objectAtIndexPath({0, selected->row})) {
            // The tag's title goes into `category` and its id, which is the Russian name, into
            // `categoryName`; swapping them would mix up the two names.
            tagPlaces->category = TagModel(tag).title();
            tagPlaces->categoryName = TagModel(tag).id();
        }
    }
}

}  // namespace peregra
