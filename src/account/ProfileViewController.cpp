/*
 * Shows one table over two lists of the signed-in user, with the selected header tab deciding
 * which list the table callbacks read. viewDidLoad builds the header and the table; after that a
 * change of tab or a return to the screen just reloads the table. The user and the route under
 * composition are held by shared pointers, so adding a place here changes the same route that the
 * tab bar controller holds. Changes to favourites are sent to the route server only for a user
 * with a token, and their answers end in favoriteRequestFinished.
 */
#include "account/ProfileViewController.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "account/AccountLog.h"
#include "account/EditProfileViewController.h"
#include "account/ProfileView.h"
#include "api/RouteServerCalls.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/PlaceUpdate.h"
#include "model/UserDefaultsKeys.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/RouteCardViewCell.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/keychain/Keychain.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContextualAction.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteDescriptionViewController.h"
#include "shell/AppServices.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/ShowAlert.h"

namespace peregra {

namespace ui = platform::ui;

namespace {
// These texts are only marked for translation here and are looked up with tr() when an alert is
// shown. The context must stay the full class name, because that is the one this class's tr()
// searches.
const char* const routesErrorTitle =
    QT_TRANSLATE_NOOP("peregra::ProfileViewController", "Favorite routes error");
const char* const routesErrorMessage =
    QT_TRANSLATE_NOOP("peregra::ProfileViewController", "Cannot add the route to favorites");
const char* const placesErrorTitle =
    QT_TRANSLATE_NOOP("peregra::ProfileViewController", "Favorite places error");
const char* const placesErrorMessage =
    QT_TRANSLATE_NOOP("peregra::ProfileViewController", "Cannot update favorite places");

// The token is optional, and an empty one counts as none, so both cases must be tested before a
// request is made for the user.
bool hasToken(const DBUser& user) { return user.token && !user.token->empty(); }
}  // namespace

ProfileViewController::ProfileViewController(std::shared_ptr<const AppServices> services)
    : locationManager(std::make_unique<platform::location::LocationManager>()),
      services_(std::move(services)) {
    setTitle(tr("Profile").toStdString());
}

// The table holds this controller as its data source and delegate, so both are cleared before the
// controller goes, or the table could call into a destroyed object. The table is null if the view
// was never loaded.
ProfileViewController::~ProfileViewController() {
    if (tableView != nullptr) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void ProfileViewController::viewDidLoad() {
    locationManager->requestWhenInUseAuthorization();
    ui::View* root = view();
    root->setBackgroundColor(Qt::white);
    // Shares the tab bar controller's route rather than copying it. Under any other parent
    // routePlaces keeps its value, and while it is null the log-out clears nothing and "Add" does
    // nothing.
    if (auto* tabs = dynamic_cast<PeregraTabBarViewController*>(tabBarController()))
        routePlaces = tabs->routePlaces;

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    profileView = new ProfileView(root);
    // The header starts fully expanded, at 200. The constraint is kept here and in the view, and
    // scrollViewDidScroll changes it as the list moves.
    headerHeightConstraint = new ui::LayoutConstraint(*profileView, ui::LayoutConstraint::Attribute::height,
                                                      collapsing.maxHeaderHeight);
    profileView->headerHeightConstraint = headerHeightConstraint;
    tableView = new ui::TableView(root);
    tableView->setObjectName(QStringLiteral("profileTable"));
    tableView->setAccessibleName(QStringLiteral("Favorites"));
    column->addWidget(profileView);
    // The stretch factor of 1 gives the table the height that the header gives up as it shrinks.
    column->addWidget(tableView, 1);

    profileView->userName->setText(user_ ? user_->userName : "");
    tableView->setDataSource(this);
    // The callbacks read the tabs and the user, so the header has to exist before the table is
    // given its data source and delegate.
    tableView->setDelegate(this);
    profileView->tabs->setSelectedSegmentIndex(0);
    profileView->tabs->setAction([this] { segmentedValueChanged(); });
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));
    tableView->setTableFooterView(std::make_unique<QWidget>());
    profileView->editButton->setAction([this] { editButtonPressed(); });
    profileView->logoutButton->setAction([this] { logoutButtonPressed(); });
    // Registers the way back from the editor: an unwind named profileSegue runs unwindToProfile.
    addUnwindAction(profileSegue, [this](ui::Segue& segue) { unwindToProfile(segue); });
}

// The header takes the place of the navigation bar, so the bar is hidden while this screen shows,
// and viewWillDisappear brings it back for the screens pushed on top. The reload picks up
// favourites that changed while another screen was open.
void ProfileViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(true, animated);
    tableView->reloadData();
}

void ProfileViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (ui::NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(false, animated);
}

// The one test that decides between the lists. Segment 0 is places and any other value is routes;
// before the header exists the answer is places. Row counts, cells, heights, actions and selection
// must all use it, or a row of one list would be read from the other.
bool ProfileViewController::showsPlaces() const {
    return profileView == nullptr || profileView->tabs->selectedSegmentIndex() == 0;
}

void ProfileViewController::segmentedValueChanged() { tableView->reloadData(); }

void ProfileViewController::editButtonPressed() { performSegue(editProfileSegue); }

// Removes the stored token first, so that the next start finds none to log in with, then empties
// the shared route and dismisses the tab bar controller with all its tabs.
void ProfileViewController::logoutButtonPressed() {
    services_->keychain.remove(std::string(toText(UserDefaultsKeys::token)));
    // A log-out ends with an empty route, and keeps none for the next log-in.
    if (routePlaces) routePlaces->clear();
    if (ui::TabBarController* tabs = tabBarController()) tabs->dismiss(true);
}

// Takes over the editor's user, which may be another object than the one handed to it in
// prepareForSegue. A segue from any other screen leaves the user alone.
void ProfileViewController::unwindToProfile(ui::Segue& segue) {
    if (auto* editor = segue.sourceAs<EditProfileViewController>()) user_ = editor->user;
}

// Besides counting, this switches the empty-list message on or off, so each reload brings the
// background into line with the selected tab. Without a user it returns 0 before touching the
// background.
int ProfileViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (!user_) return 0;
    const std::size_t count = showsPlaces() ? user_->places.size() : user_->routes.size();
    showEmptyState(count == 0, tr(showsPlaces() ? noPlacesMessage : noRoutesMessage).toStdString());
    return static_cast<int>(count);
}

// For an empty list, puts a centred message behind the rows and hides the separators; otherwise
// undoes both. The label takes the table's bounds at the time of the call, and the table receives
// ownership of it.
void ProfileViewController::showEmptyState(bool empty, const std::string& message) {
    if (!empty) {
        tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
        tableView->setBackgroundView(nullptr);
        return;
    }
    auto label = std::make_unique<ui::Label>();
    label->setFrame(tableView->bounds());
    label->setText(message);
    label->setTextColor(Qt::black);
    label->setTextAlignment(Qt::AlignCenter);
    tableView->setBackgroundView(std::move(label));
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
}

// Builds a new cell for each request. A row past the end of the list, or a null entry in it, gives
// an unconfigured cell instead of a failed access; a negative row becomes a huge unsigned number
// and fails the same range test.
std::unique_ptr<ui::TableViewCell> ProfileViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                ui::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (showsPlaces()) {
        auto cell = std::make_unique<PlaceCardViewCell>(services_->http);
        if (user_ && row < user_->places.size() && user_->places[row]) cell->configure(*user_->places[row]);
        return cell;
    }
    auto cell = std::make_unique<RouteCardViewCell>();
    if (user_ && row < user_->routes.size() && user_->routes[row]) cell->configure(*user_->routes[row]);
    return cell;
}

double ProfileViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return showsPlaces() ? PlaceCardViewCell::height : RouteCardViewCell::height;
}

bool ProfileViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) { return showsPlaces(); }

// The back button's tint is chosen for the screen about to open: white over a place, the default
// (an invalid QColor) over a route. The row is deselected only after performSegue, because
// prepareForSegue finds the record through the table's selection.
void ProfileViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto back = navigationItem().backBarButtonItem();
    if (showsPlaces()) {
        if (back) back->setTintColor(Qt::white);
        performSegue(placeDescriptionSegue);
    } else {
        if (back) back->setTintColor(QColor());
        performSegue(routeDescriptionSegue);
    }
    table.deselectRow(indexPath, false);
}

// Offers "Add" on place rows only, in step with canEditRowAtIndexPath. The action keeps the row
// number, not the record, so addFavoritePlaceToRoute checks the range again when it runs.
std::vector<std::shared_ptr<ui::ContextualAction>> ProfileViewController::editActionsForRowAtIndexPath(
    ui::TableView&, ui::IndexPath indexPath) {
    if (!showsPlaces()) return {};
    const int row = indexPath.row;
    auto add = std::make_shared<ui::ContextualAction>(
        ui::ContextualAction::Style::Default, tr("Add").toStdString(),
        [this, row](ui::ContextualAction&, QWidget&, std::function<void(bool)> completion) {
            addFavoritePlaceToRoute(row);
            if (completion) completion(true);
        });
    add->setBackgroundColor(QColor::fromRgbF(125 / 255.0, 178 / 255.0, 8 / 255.0, 1));
    return {add};
}

// A row outside the list, a missing user or a missing route makes this do nothing. Comparing
// shared pointers means that two records with equal contents can both be added, while adding the
// same row twice leaves a single stop.
void ProfileViewController::addFavoritePlaceToRoute(int row) {
    if (!routePlaces || !user_ || row < 0 || static_cast<std::size_t>(row) >= user_->places.size()) return;
    const std::shared_ptr<PlaceRoute>& place = user_->places[static_cast<std::size_t>(row)];
    auto& stops = routePlaces->route;
    // The very record, not an equal one, counts as already added.
    if (std::find(stops.begin(), stops.end(), place) == stops.end()) {
        stops.push_back(place);
        // Announced only when a stop was really added, and after the list has changed.
        routePlaces->didChange();
    }
    auto* tabs = dynamic_cast<PeregraTabBarViewController*>(tabBarController());
    // The size is tested before indexing: with editorTab as index n, at least n + 1 controllers
    // are needed.
    if (tabs == nullptr || tabs->viewControllers().size() <= PeregraTabBarViewController::editorTab) return;
    auto* stack = dynamic_cast<ui::NavigationController*>(
        tabs->viewControllers()[PeregraTabBarViewController::editorTab].get());
    auto* editor = stack != nullptr
                       ? dynamic_cast<PropertiesTableViewController*>(stack->rootViewController())
                       : nullptr;
    // An editor whose view is not loaded has no rows on show to refresh, so it is left alone.
    if (editor != nullptr && editor->isViewLoaded()) editor->tableView().reloadData();
}

// The avatar fades with the header. Its alpha is recomputed only when the collapsing helper
// reports true, and from the constraint's height after that call.
void ProfileViewController::scrollViewDidScroll(ui::TableView& table) {
    if (headerHeightConstraint == nullptr) return;
    if (collapsing.scrollViewDidScroll(table, *headerHeightConstraint)) {
        profileView->profileImage->setAlpha(collapsing.expandedFraction(headerHeightConstraint->constant()));
    }
}

// Hands the opened screen its data according to the destination's type. A description gets the
// record of the selected row, and without a valid selection its field stays untouched; the editor
// gets the same user object that this screen holds, not a copy.
void ProfileViewController::prepareForSegue(ui::Segue& segue, const std::any& sender) {
    ui::ViewController::prepareForSegue(segue, sender);
    const auto selected = tableView != nullptr ? tableView->indexPathForSelectedRow() : std::nullopt;
    if (auto* place = segue.destinationAs<PlaceDescriptionViewController>()) {
        if (selected && user_ && static_cast<std::size_t>(selected->row) < user_->places.size()) {
            place->placeRoute = user_->places[static_cast<std::size_t>(selected->row)];
        }
    } else if (auto* route = segue.destinationAs<RouteDescriptionViewController>()) {
        if (selected && user_ && static_cast<std::size_t>(selected->row) < user_->routes.size()) {
            route->route = user_->routes[static_cast<std::size_t>(selected->row)];
        }
    } else if (auto* editor = segue.destinationAs<EditProfileViewController>()) {
        editor->user = user_;
    }
}

// Without a token the request is not sent and the user sees the same alert as after a failed one.
// A missing user or route is ignored silently.
void ProfileViewController::addFavoriteRoute(const std::shared_ptr<DBRoute>& route) {
    if (!user_ || !route) return;
    if (!hasToken(*user_)) {
        showAlert(*this, tr(routesErrorTitle).toStdString(), tr(routesErrorMessage).toStdString());
        return;
    }
    // The answer may arrive after this screen is gone. QPointer turns null when the object is
    // destroyed, so the callback then does nothing.
    QPointer<ProfileViewController> self(this);
    // The qualified name picks the free function; unqualified, the call would find this member of
    // the same name.
    peregra::addFavoriteRoute(services_->http, services_->settings.routeServer, *user_, *route,
                              [self](CallOutcome<nlohmann::json> outcome) {
                                  if (ProfileViewController* held = self.data()) {
                                      held->favoriteRequestFinished(!outcome.succeeded(), routesErrorTitle,
                                                                    routesErrorMessage);
                                  }
                              });
}

// Unlike addFavoriteRoute, a missing token ends this without an alert. Failures of the request
// itself are reported.
void ProfileViewController::updateFavoritePlace(const std::shared_ptr<PlaceRoute>& place,
                                                PlaceUpdate update) {
    if (!user_ || !place || !hasToken(*user_)) return;
    QPointer<ProfileViewController> self(this);
    peregra::updateFavoritePlace(services_->http, services_->settings.routeServer, *user_, *place, update,
                                 [self](CallOutcome<nlohmann::json> outcome) {
                                     if (ProfileViewController* held = self.data()) {
                                         held->favoriteRequestFinished(!outcome.succeeded(), placesErrorTitle,
                                                                       placesErrorMessage);
                                     }
                                 });
}

// Common end of both favourite requests. The title and message arrive untranslated and are
// translated here, so callers must pass the marked source texts; success only leaves a diagnostic.
void ProfileViewController::favoriteRequestFinished(bool failed, const std::string& title,
                                                    const std::string& message) {
    if (failed) {
        showAlert(*this, tr(title.c_str()).toStdString(), tr(message.c_str()).toStdString());
    } else {
        platform::foundation::diagnostic(lcAccount(), "OK");
    }
}

}  // namespace peregra
