/*
 * Shows one place as a header above a table of its texts, with buttons to add it to the route and
 * to mark it as a favourite. The type text of placeRoute decides, through kind(), what the header
 * holds and which buttons work, so the place must be set before the view loads. viewDidLoad fills
 * the header once, while viewWillAppear refreshes the buttons and the navigation bar at each
 * showing, since the route and the favourites are shared with other screens.
 */
#include "places/PlaceDescriptionViewController.h"

#include <QString>

#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "model/PlaceUpdate.h"
#include "places/CollapsingView.h"
#include "places/ImageLoader.h"
#include "places/PlaceDetailCell.h"
#include "places/PlacesLog.h"
#include "places/RowActions.h"
#include "places/TagNames.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/Marker.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AppServices.h"
#include "shell/MainTabBar.h"
#include "shell/ProfileScreen.h"

namespace peregra {

namespace ui = platform::ui;
namespace mapview = platform::mapview;

namespace {

// Only marked for translation here; detailCell looks it up with tr() when it fills a cell. The
// context has to be this class's name, or tr() would not find the translation.
const char* const kNoInformation =
    QT_TRANSLATE_NOOP("peregra::PlaceDescriptionViewController", "No information");
const QColor kNoInformationColor(142, 142, 147);

// A missing text and an empty one count as the same, so both read "No information".
bool absentOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// Puts a space after each semicolon: "museum;park" becomes "museum; park", which gives the text a
// place to wrap.
std::string spacedTags(const std::string& tags) {
    return QString::fromStdString(tags).replace(";", "; ").toStdString();
}

}  // namespace

PlaceDescriptionViewController::PlaceDescriptionViewController(std::shared_ptr<const AppServices> services)
    : services_(std::move(services)) {}

PlaceDescriptionViewController::~PlaceDescriptionViewController() {
    // The pointer is null when loadView never ran. Otherwise the table has to forget this object,
    // which is its data source and delegate, before the object is gone.
    if (placeDescriptionView != nullptr) {
        placeDescriptionView->tableView->setDataSource(nullptr);
        placeDescriptionView->tableView->setDelegate(nullptr);
    }
}

void PlaceDescriptionViewController::loadView() {
    auto* root = new ui::View;  // owned through setView
    root->setBackgroundColor(Qt::white);
    // Only a starting size; the autoresizing mask below lets the collapsing view follow when the
    // root is resized.
    root->setSize(390, 700);
    placeDescriptionView = new CollapsingView(root);
    placeDescriptionView->setFrame(root->bounds());
    placeDescriptionView->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
    setView(root);
}

// A missing place, a type text that is not recognised and a type such as Tag all come out as
// unknown. The other two kinds are returned only when placeRoute is set, and the methods below
// rely on that when they use it after testing the kind alone.
PlaceDescriptionViewController::Kind PlaceDescriptionViewController::kind() const {
    const std::optional<PlaceTypes> type =
        placeRoute ? placeTypesFromText(placeRoute->trueType) : std::nullopt;
    if (type == PlaceTypes::PlaceModel) return Kind::serverPlace;
    if (type == PlaceTypes::GooglePlace) return Kind::pickedPlace;
    return Kind::unknown;
}

// Null for a screen outside the main tab bar, so callers test the result before using it.
ProfileScreen* PlaceDescriptionViewController::profile() const {
    MainTabBar* tabBar = MainTabBar::of(*this);
    return tabBar != nullptr ? tabBar->profileScreen() : nullptr;
}

// Null means that nobody is signed in, which setHeart tells apart from an empty list. The pointer
// leads into the user's own vector and does not keep the user alive, so use it at once and do not
// store it.
const std::vector<std::shared_ptr<PlaceRoute>>* PlaceDescriptionViewController::favoritePlaces() const {
    ProfileScreen* owner = profile();
    std::shared_ptr<DBUser> user = owner != nullptr ? owner->user() : nullptr;
    return user ? &user->places : nullptr;
}

bool PlaceDescriptionViewController::isInRoute() const {
    return placeRoute && routePlaces && containsStop(routePlaces->route, *placeRoute);
}

// Works the heart out again from the user's list instead of keeping the last press. Without a
// signed-in user the heart is empty and disabled; a signed-in user without favourites gets an
// empty heart that can be pressed on a server place.
void PlaceDescriptionViewController::setHeart() {
    const auto* favorites = favoritePlaces();
    isFavorite = favorites != nullptr && placeRoute && containsStop(*favorites, *placeRoute);
    likeButton->setImage(ui::Image::named(isFavorite ? "heart_filled" : "heart"));
    // Only a server place can be a favourite, and only of someone signed in.
    likeButton->setEnabled(favorites != nullptr && kind() == Kind::serverPlace);
}

void PlaceDescriptionViewController::viewDidLoad() {
    // This is the tab bar's own route object, so a stop added here is seen by the route editor.
    if (MainTabBar* tabBar = MainTabBar::of(*this)) routePlaces = tabBar->routeUnderComposition();
    // Outside the main tab bar an empty route stands in, so that addButtonPressed has one to write
    // to.
    if (!routePlaces) routePlaces = std::make_shared<DBRoute>();
    addButton = ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::add,
                                              [this](ui::BarButtonItem&) { addButtonPressed(); });
    likeButton = ui::BarButtonItem::makeImage(ui::Image::named("heart"), ui::BarButtonItem::Style::plain,
                                              [this](ui::BarButtonItem&) { likeButtonPressed(); });
    likeButton->setAccessibleName("Favorite");
    navigationItem().setRightBarButtonItems({addButton, likeButton});
    setTitle("");

    CollapsingView& shown = *placeDescriptionView;
    shown.tableView->setDataSource(this);
    shown.tableView->setAccessibleName(QStringLiteral("Place details"));
    shown.tableView->setDelegate(this);
    shown.tableView->setTableFooterView(std::make_unique<ui::View>());
    // Must come after likeButton is made, since it sets the button's image and enabled state.
    setHeart();

    switch (kind()) {
        case Kind::serverPlace:
            // A place already in the route cannot be added a second time from here.
            addButton->setEnabled(!isInRoute());
            shown.blackFooterImageView->show();
            // Stays for a place without a picture link or with an address that loadImage refuses,
            // because the callback does not run then.
            shown.imageView->setImage(ui::Image::named("Background"));
            shown.imageTitle->setText(
                QString::fromStdString(placeRoute->title.value_or("")).simplified().toStdString());
            if (placeRoute->pictureLink) {
                // loadImage watches only this screen, its owner. The QPointer watches the image
                // view as well and turns null if that is destroyed first.
                QPointer<ui::ImageView> picture(shown.imageView);
                loadImage(
                    services_->http, *placeRoute->pictureLink, *this,
                    [picture](const ui::Image& image) {
                        if (picture) picture->setImage(image);
                    },
                    "Background");
            }
            break;
        // The map takes the place of the picture, the band and the title. Both buttons end up
        // disabled, as adding and liking are for server places.
        case Kind::pickedPlace:
            shown.imageView->hide();
            shown.blackFooterImageView->hide();
            shown.imageTitle->hide();
            shown.gMapView->setBackgroundColor(QColor(229, 227, 223));
            shown.gMapView->show();
            // A place whose coordinates are no two numbers cannot be shown on a map: the area
            // stays plain.
            if (const auto pair = placeRoute->coordinatePair()) {
                const platform::maps::Coordinate at = *pair;
                auto* map = new mapview::MapView(shown.gMapView->bounds(),
                                                 mapview::CameraPosition::make(at.latitude, at.longitude, 15),
                                                 shown.gMapView);
                map->setBaseMap(services_->baseMap);
                map->setAutoresizingMask(ui::flexibleWidth | ui::flexibleHeight);
                // With dragging and zooming off, the marker stays in the middle, since the camera
                // was set to the same coordinate.
                map->setScrollGestures(false);
                map->setZoomGestures(false);
                map->addMarker(std::make_shared<mapview::Marker>(at));
                shown.mapView = map;
            }
            addButton->setEnabled(false);
            likeButton->setEnabled(false);
            break;
        // The map area stays hidden as CollapsingView left it, so the header is empty. The table
        // still lists the texts when there is a place of an unknown type.
        case Kind::unknown:
            platform::foundation::diagnostic(lcPlaces(), QtWarningMsg, "UNKNOWN OBJECT TO SHOW DESCRIPTION");
            shown.imageView->hide();
            shown.blackFooterImageView->hide();
            shown.imageTitle->hide();
            addButton->setEnabled(false);
            likeButton->setEnabled(false);
            break;
    }
}

void PlaceDescriptionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController()) {
        ui::NavigationBar& bar = navigation->navigationBar();
        if (kind() == Kind::serverPlace) {
            // An empty image is a setting of its own, unlike the std::nullopt with which
            // resetBarLooks takes the setting away. The white buttons go with the picture behind
            // the bar.
            bar.setBackgroundImage(ui::Image());
            bar.setShadowImage(ui::Image());
            bar.setTranslucent(true);
            addButton->setTintColor(Qt::white);
            likeButton->setTintColor(Qt::white);
        } else {
            resetBarLooks();
        }
    }
    // The favourites, or the signed-in user, may be different from the last time the screen was
    // shown.
    setHeart();
    // Another screen may have changed the route meanwhile.
    if (kind() == Kind::serverPlace) addButton->setEnabled(!isInRoute());
}

// The bar belongs to the navigation stack and serves its other screens too, so the images set in
// viewWillAppear are taken off before the next screen shows.
void PlaceDescriptionViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    resetBarLooks();
}

void PlaceDescriptionViewController::resetBarLooks() {
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->navigationBar().setBackgroundImage(std::nullopt);
        navigation->navigationBar().setShadowImage(std::nullopt);
    }
}

// The order matters: the stop goes into the route and didChange is called before the editor
// reloads, so the editor reads a list that already has the new stop. The route receives the shared
// pointer, so it and this screen refer to the same place object.
void PlaceDescriptionViewController::addButtonPressed() {
    if (kind() != Kind::serverPlace) return;
    routePlaces->route.push_back(placeRoute);
    routePlaces->didChange();
    if (MainTabBar* tabBar = MainTabBar::of(*this)) tabBar->reloadRouteEditor();
    addButton->setEnabled(false);
    // Comes last, so that nothing here uses the screen after the stack may have let go of it.
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

// The user's list and the heart change at once, and the profile screen is told afterwards through
// updateFavoritePlace. The sign-in is tested again here, since the user may have changed after
// setHeart last enabled the button.
void PlaceDescriptionViewController::likeButtonPressed() {
    ProfileScreen* owner = profile();
    std::shared_ptr<DBUser> user = owner != nullptr ? owner->user() : nullptr;
    if (!user || kind() != Kind::serverPlace) return;
    if (isFavorite) {
        auto& places = user->places;
        // Compared by value, because the favourite may be another object for the same place. Null
        // entries are skipped, and the end test below is needed because erasing at end() is not
        // allowed.
        auto found = std::find_if(places.begin(), places.end(),
                                  [this](const auto& each) { return each && *each == *placeRoute; });
        if (found != places.end()) places.erase(found);
        likeButton->setImage(ui::Image::named("heart"));
        owner->updateFavoritePlace(placeRoute, PlaceUpdate::removeplace);
    } else {
        user->places.push_back(placeRoute);
        likeButton->setImage(ui::Image::named("heart_filled"));
        owner->updateFavoritePlace(placeRoute, PlaceUpdate::addplace);
    }
    isFavorite = !isFavorite;
}

// Without a place the table is empty, so no row asks for its texts.
int PlaceDescriptionViewController::numberOfRowsInSection(ui::TableView&, int) {
    return placeRoute ? numberOfRows : 0;
}

std::unique_ptr<ui::TableViewCell> PlaceDescriptionViewController::cellForRowAtIndexPath(
    ui::TableView& table, ui::IndexPath indexPath) {
    return detailCell(table, indexPath.row);
}

// Builds the cell both for showing a row and for measuring it, so the height is taken from the
// same texts and font that are shown. A change to a row's content here therefore changes its
// height too.
std::unique_ptr<PlaceDetailCell> PlaceDescriptionViewController::detailCell(ui::TableView& table,
                                                                            int row) const {
    auto cell = std::make_unique<PlaceDetailCell>();
    cell->setSize(table.width(), cell->height());
    if (!placeRoute) return cell;
    const PlaceRoute& place = *placeRoute;
    // A text or a gray "No information".
    const auto detail = [&cell](const std::optional<std::string>& text) {
        // The grey is set as a side effect of asking for the text. Since each call of detailCell
        // makes a new cell, the colour cannot carry over to a row that has a text.
        if (absentOrEmpty(text)) {
            cell->detailTextLabel->setTextColor(kNoInformationColor);
            return tr(kNoInformation).toStdString();
        }
        return *text;
    };
    switch (row) {
        case 0:
            cell->textLabel->setBold(true);
            // The title stands alone in bold; the other rows pair a caption with a detail.
            cell->setTexts(tagNames::stopTitle(place).value_or(""), std::nullopt);
            break;
        case 1:
            cell->setTexts(tr("Address").toStdString(), place.address.value_or(""));
            break;
        case 2:
            cell->setTexts(tr("Description").toStdString(), detail(tagNames::stopDescription(place)));
            break;
        case 3:
            cell->setTexts(tr("Limitations").toStdString(), detail(place.limitations));
            break;
        // englishTags alone decides whether there are tags to show. When it is missing or empty,
        // detail(std::nullopt) gives the grey text, even if place.tags holds something.
        default:
            cell->setTexts(tr("Tags").toStdString(),
                           absentOrEmpty(place.englishTags)
                               ? detail(std::nullopt)
                               : spacedTags(tagNames::list(*place.englishTags, place.tags)));
            break;
    }
    return cell;
}

double PlaceDescriptionViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                               ui::IndexPath indexPath) {
    // The cell made here serves only for measuring and is dropped at once. The table's width is
    // passed in because it decides how the texts wrap.
    return detailCell(table, indexPath.row)->heightFor(table.width());
}

void PlaceDescriptionViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // Rows have nothing to open, so the selection is taken back immediately.
    table.deselectRow(indexPath, false);
}

}  // namespace peregra
