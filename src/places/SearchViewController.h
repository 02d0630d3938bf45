#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/placepicker/PlacePickerViewController.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::objectstore {
class FetchedResultsController;
}
namespace peregra::platform::ui {
class SegmentedControl;
}

namespace peregra {

struct AppServices;
struct DBRoute;
struct PlaceRoute;
struct LoadFailure;

// The place browser of the search tab. Segment 0 lists the cached places best rated first and
// pages more in from the route server, twenty at a time, when the user drags to the end; the
// search button looks places up on the server by title. Segment 1 lists the seven tag
// categories and narrows them as the user types. A row opens the place's description or the
// tag's place list; a swipe "Add" puts it into the route under composition; the bar button
// opens the place picker, whose place joins the route too.
class SearchViewController : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public platform::ui::SearchResultsUpdating,
                             public platform::ui::SearchBarDelegate,
                             public platform::placepicker::PlacePickerDelegate {
    Q_OBJECT

public:
    static constexpr int placesSegment = 0;
    static constexpr int tagsSegment = 1;
    static constexpr std::int64_t pageSize = 20;

    explicit SearchViewController(std::shared_ptr<const AppServices> services);
    ~SearchViewController() override;

    // Owned by the view; made when it loads.
    platform::ui::TableView* tableView = nullptr;
    platform::ui::SegmentedControl* switcher = nullptr;
    const std::unique_ptr<platform::ui::SearchController> searchController;
    // The places of the last title search, in the server's order.
    std::vector<std::shared_ptr<PlaceRoute>> filteredPlaces;
    // The tab bar's route under composition, taken when the view loads.
    std::shared_ptr<DBRoute> route;
    // All tags by title descending and all cached places by rating descending, until a search
    // narrows them; made when the view loads.
    std::unique_ptr<platform::objectstore::FetchedResultsController> tagsFetchedResultsController;
    std::unique_ptr<platform::objectstore::FetchedResultsController> placesFetchedResultsController;
    // The server position of the next place to ask for; only grows.
    std::int64_t currentObjectNumber = 1;
    // True exactly while a page request is in flight.
    bool isNowLoadingData = false;
    // The places segment shows the title search's places instead of the cache.
    bool didEnteredTitle = false;

    // Asks for the next page of places (places segment only).
    void loadNextPage();
    void filterContentForSearchText(const std::string& searchText);
    void searchButtonPressed();
    void searchPlacesByTitle(const std::string& title);
    void segmentedValueChanged();
    // Opens the place picker.
    void pickPlace();
    void addRowToRoute(platform::ui::IndexPath indexPath);
    // The search bar's text, "" when it has none.
    std::string searchText() const;
    // Asks again for what the failure row in the footer stands for: the failed page, or the
    // failed title search of the text shown.
    void retryFailedLoad();

    // Table.
    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void willDisplayCell(platform::ui::TableView& tableView, platform::ui::TableViewCell& cell,
                         platform::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                 platform::ui::IndexPath indexPath) override;
    std::shared_ptr<platform::ui::SwipeActionsConfiguration>
    trailingSwipeActionsConfigurationForRowAtIndexPath(platform::ui::TableView& tableView,
                                                       platform::ui::IndexPath indexPath) override;
    void scrollViewDidEndDragging(platform::ui::TableView& scrollView, bool willDecelerate) override;

    // Search controller and bar.
    void updateSearchResults(platform::ui::SearchController& controller) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar& searchBar) override;

    // Place picker.
    void didPickPlace(platform::placepicker::PlacePickerViewController& picker,
                      const platform::maps::PickedPlace& place) override;
    void didCancel(platform::placepicker::PlacePickerViewController& picker) override;

    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The rows shown now, in one of three shapes.
    enum class Shown { tags, foundPlaces, cachedPlaces };
    Shown shown() const;
    std::size_t shownCount() const;
    // The place of a row of the places segment as a stop; null for a tag row or a place that
    // cannot be a stop.
    std::shared_ptr<PlaceRoute> placeAt(platform::ui::IndexPath indexPath) const;

    void performFetches();
    void installFooterIndicator();
    void startFooterIndicator();
    void stopFooterIndicator();
    // In the places segment, puts the failure row of the shown list's last failed load into the
    // footer, or the indicator back in place of a failure row that no longer stands.
    void updateFailureRow();

    // The last page request's failure, until the next page request.
    std::shared_ptr<const LoadFailure> pageFailure_;
    // The failure of the title search for the text shown, until the text or the search changes.
    std::shared_ptr<const LoadFailure> titleFailure_;
    // The position already asked for at the end of the list in the user's current scrolling
    // gesture: the wheel keeps reporting the end at every turn.
    std::optional<std::int64_t> askedAtEndInGesture_;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
