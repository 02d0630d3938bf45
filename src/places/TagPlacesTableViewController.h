#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

namespace peregra {

struct AppServices;
struct DBRoute;
struct PlaceRoute;

// The route server's places of one tag category, in the server's order, loaded once when the
// view loads. A row opens the place's description; a swipe "Add" puts the place into the route
// under composition unless it is there already.
class TagPlacesTableViewController : public platform::ui::TableViewController {
    Q_OBJECT

public:
    explicit TagPlacesTableViewController(std::shared_ptr<const AppServices> services);
    ~TagPlacesTableViewController() override;

    // The tag's English title, e.g. "Trending"; set before the view loads. Without one the
    // screen asks the server for nothing and stays empty.
    std::optional<std::string> category;
    // The tag's Russian name, shown as the title where the tag names are shown in Russian.
    std::optional<std::string> categoryName;
    // The tab bar's route under composition, taken when the view loads.
    std::shared_ptr<DBRoute> route;
    std::vector<std::shared_ptr<PlaceRoute>> places;

    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                 platform::ui::IndexPath indexPath) override;
    std::shared_ptr<platform::ui::SwipeActionsConfiguration>
    trailingSwipeActionsConfigurationForRowAtIndexPath(platform::ui::TableView& tableView,
                                                       platform::ui::IndexPath indexPath) override;
    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;

    // Asks the server again for the category's places after a failed load (the failure row's
    // "Try again").
    void tryAgain();

protected:
    void viewDidLoad() override;

private:
    void installFooterIndicator();
    void loadPlaces();
    void stopFooterIndicator();

    bool loading_ = false;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
