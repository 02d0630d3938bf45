#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace peregra::platform::ui {
class BarButtonItem;
}

namespace peregra {

struct AppServices;
class CollapsingView;
class PlaceDetailCell;
class ProfileScreen;
struct DBRoute;
struct PlaceRoute;

// One place: a header with its picture and name (for a place picked on the map, a small fixed
// map instead), and five rows of details below. The add button puts a server place into the
// route under composition and leaves; the heart adds the place to the signed-in user's
// favourites or removes it. The heart always shows what the user's favourites hold now, so the
// next press does what it shows; with nobody signed in it is disabled.
class PlaceDescriptionViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
    Q_OBJECT

public:
    static constexpr int numberOfRows = 5;

    explicit PlaceDescriptionViewController(std::shared_ptr<const AppServices> services);
    ~PlaceDescriptionViewController() override;

    // Set by the screen that opens this one, before the view loads.
    std::shared_ptr<PlaceRoute> placeRoute;

    // Made when the view loads; shown in the navigation bar (the add button rightmost).
    std::shared_ptr<platform::ui::BarButtonItem> addButton;
    std::shared_ptr<platform::ui::BarButtonItem> likeButton;
    // The tab bar's route under composition, taken when the view loads.
    std::shared_ptr<DBRoute> routePlaces;
    // The shown place is among the signed-in user's favourites; follows the heart.
    bool isFavorite = false;
    // Owned by the view.
    CollapsingView* placeDescriptionView = nullptr;

    // The signed-in user's favourite places as they stand now; null when nobody is signed in.
    const std::vector<std::shared_ptr<PlaceRoute>>* favoritePlaces() const;

    void addButtonPressed();
    void likeButtonPressed();

    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                   platform::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                 platform::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    enum class Kind { serverPlace, pickedPlace, unknown };
    Kind kind() const;
    // The profile tab's root screen, which owns the signed-in user; null outside the tab bar.
    ProfileScreen* profile() const;
    void setHeart();
    bool isInRoute() const;
    void resetBarLooks();
    std::unique_ptr<PlaceDetailCell> detailCell(platform::ui::TableView& table, int row) const;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
