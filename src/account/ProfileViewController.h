#pragma once

#include <memory>
#include <string>

#include "places/CollapsingHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ProfileScreen.h"

namespace peregra::platform::location {
class LocationManager;
}
namespace peregra::platform::ui {
class LayoutConstraint;
}

namespace peregra {

struct AppServices;
class ProfileView;
struct DBRoute;

// The profile tab's root: the signed-in user's name and favourite places or routes (switched
// by the header's tabs), a header that shrinks as the list scrolls, and from here the place and
// route descriptions, the profile editor and the log-out. It owns the signed-in user for the
// other screens, which reach it as a ProfileScreen.
class ProfileViewController : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public ProfileScreen {
    Q_OBJECT

public:
    static constexpr const char* noPlacesMessage = QT_TR_NOOP("You have no favorite places yet");
    static constexpr const char* noRoutesMessage = QT_TR_NOOP("You have no favorite routes yet");
    static constexpr const char* editProfileSegue = "editProfileSegue";
    static constexpr const char* routeDescriptionSegue = "routeDescription";
    static constexpr const char* placeDescriptionSegue = "showPlaceDescription";
    static constexpr const char* profileSegue = "profileSegue";

    explicit ProfileViewController(std::shared_ptr<const AppServices> services);
    ~ProfileViewController() override;

    std::shared_ptr<DBUser> user() const override { return user_; }
    // Set by the log-in before the screen loads, and by the editor's unwind.
    void setUser(std::shared_ptr<DBUser> user) { user_ = std::move(user); }
    void addFavoriteRoute(const std::shared_ptr<DBRoute>& route) override;
    void updateFavoritePlace(const std::shared_ptr<PlaceRoute>& place, PlaceUpdate update) override;

    // Asked once, at load, for the position while the application is in use.
    const std::unique_ptr<platform::location::LocationManager> locationManager;
    std::shared_ptr<DBRoute> routePlaces;
    platform::ui::TableView* tableView = nullptr;
    platform::ui::LayoutConstraint* headerHeightConstraint = nullptr;
    ProfileView* profileView = nullptr;
    // minHeaderHeight 100, maxHeaderHeight 200 and the previous scroll offset.
    CollapsingHeader collapsing{100, 200, 0};

    void segmentedValueChanged();
    void editButtonPressed();
    void logoutButtonPressed();
    void unwindToProfile(platform::ui::Segue& segue);
    // Appends favourite place `row` itself to the route under composition unless that very
    // record is already in it, and reloads the route places editor.
    void addFavoritePlaceToRoute(int row);

    // The list.
    int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::unique_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(platform::ui::TableView& tableView,
                               platform::ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                   platform::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                 platform::ui::IndexPath indexPath) override;
    std::vector<std::shared_ptr<platform::ui::ContextualAction>> editActionsForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(platform::ui::TableView& tableView) override;

    void prepareForSegue(platform::ui::Segue& segue, const std::any& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    bool showsPlaces() const;
    void showEmptyState(bool empty, const std::string& message);
    void favoriteRequestFinished(bool failed, const std::string& title, const std::string& message);

    std::shared_ptr<DBUser> user_;

    // What this screen works with, handed on to the screens it opens.
    std::shared_ptr<const AppServices> services_;
};

}  // namespace peregra
