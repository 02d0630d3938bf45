// The road of a route from sign-up to a kept favourite, against the real server executable on a
// free loopback port, through the app's own screens on the offscreen platform: the log-in and
// sign-up forms, the search screen, the go tab, the map screen and its prompts, the profile. The
// token is kept in the owner-only credential file (the test has no Secret Service). With
// PEREGRA_SHOTS_DIR set it also writes a picture of each main screen with the city's data.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>

#include "ServerProcess.h"
#include "account/LoginViewController.h"
#include "account/ProfileView.h"
#include "account/ProfileViewController.h"
#include "account/SignUpViewController.h"
#include "app/MainScreens.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/UserDefaultsKeys.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/SearchViewController.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/keychain/Keychain.h"
#include "platform/location/LocationManager.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/Marker.h"
#include "platform/mapview/Polyline.h"
#include "platform/net/HttpClient.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContextualAction.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routing/MyMapViewController.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteComputation.h"
#include "routing/RouteSummaryBar.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"
#include "store/CoreDataManager.h"
#include "store/TagModel.h"
#include "support/AwaitCompletion.h"
#include "support/DiagnosticLines.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using Tabs = PeregraTabBarViewController;
using platform::foundation::Result;
using platform::keychain::Keychain;
using platform::mapview::Marker;
using test::waitUntil;

// Passed to the waits that need an answer from the server. The waits for prompts, the token and
// the log-out leave the limit to waitUntil's default.
constexpr auto serverTime = std::chrono::seconds(30);

// One base address serves for the route server, the directions service and the navigation link, so
// a single ServerProcess answers all three.
AppSettings settingsFor(const std::string& base) {
    AppSettings settings;
    test::setRouteServer(settings, base);
    settings.directionsServiceBaseURL = base;
    settings.navigationLinkBaseURL = base;
    // The same constant that ServerProcess puts into the server's environment as
    // PEREGRA_DIRECTIONS_KEY, so both sides agree on the key.
    settings.googleDirectionAPIKey = test::directionsKey;
    settings.mapKitAPIKey = "maps-key-for-the-journey";
    settings.placesAPIKey = "places-key-for-the-journey";
    return settings;
}

// The order of the members matters. The server needs its directory first and settings_ needs the
// server's port, so they are declared in that order. Destruction runs the other way round, so the
// server stops before the directory with its database goes.
class JourneyTest : public ::testing::Test {
protected:
    // The members are built before this runs, so the server has already been started and settings_
    // holds its address.
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        // Saved before it is replaced, so that TearDown can put it back for the tests that follow
        // in the same process.
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(appData_.path());
        // Checked after the data directory has moved to the temporary one. A different backend
        // stops the test here, before a token could be written to another credential store.
        ASSERT_EQ(Keychain::shared().backend(), Keychain::Backend::ownerOnlyFile);
        // The map stays on its first camera until the route moves it.
        platform::location::LocationManager::useNoSource();
    }

    // GoogleTest runs this after a failed assertion as well, so the application may not exist yet
    // when it starts.
    void TearDown() override {
        if (ui::Application::shared()) {
            // The screens go first, while the application is still there. Draining the events lets
            // deferred deletions finish before resetShared takes the application away, and the
            // second drain handles what that leaves behind.
            ui::Application::shared()->window().setRootViewController(nullptr);
            // A plain pointer to the root controller that was just released; cleared so that
            // tabs() and shownAlert() cannot follow it.
            login = nullptr;
            test::drainEvents();
            ui::Application::resetShared();
            test::drainEvents();
        }
        platform::location::LocationManager::useSystemSource();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }

    // The application as it starts: the window on the log-in screen.
    void start() {
        // Made before the interface is loaded, because makeAppServices and loadMainInterface both
        // take the application.
        ui::Application& application =
            ui::Application::makeShared(std::make_unique<AppDelegate>(settings_, CoreDataManager::shared()));
        // Keeps the address and reports success instead of starting a browser. The hand-off step
        // reads the link from openedURLs.
        application.setURLOpener([this](const std::string& url) {
            openedURLs.push_back(url);
            return true;
        });
        loadMainInterface(application, makeAppServices(settings_, application));
        application.window().makeKeyAndVisible();
        // A borrowed pointer: the window holds the controller. It is null if the first screen is
        // anything but the log-in.
        login = dynamic_cast<LoginViewController*>(application.window().rootViewController());
        ASSERT_TRUE(login);
    }

    // The tab bar is presented over the log-in screen, so null also means that nobody is logged
    // in. The test waits on this after the log-out.
    Tabs* tabs() const { return login ? dynamic_cast<Tabs*>(login->presentedViewController()) : nullptr; }
    // The root screen of a tab's navigation stack, or null if the tab bar is not shown, the tab
    // holds no stack or the root has another type. Null instead of a failure lets waitUntil poll
    // it while the screens are still opening.
    template <class Screen>
    Screen* tabRoot(int tab) const {
        Tabs* shown = tabs();
        if (shown == nullptr) return nullptr;
        auto* stack = dynamic_cast<ui::NavigationController*>(shown->viewControllers().at(tab).get());
        return stack != nullptr ? dynamic_cast<Screen*>(stack->rootViewController()) : nullptr;
    }
    // Becomes non-null once the main screens are open, which the test takes as the sign that a
    // log-in went through.
    ProfileViewController* profile() const { return tabRoot<ProfileViewController>(Tabs::profileTab); }

    // The alert shown over the window's root or over the map screen (which presents its own).
    ui::AlertController* shownAlert() const {
        // Two chains are searched: from the log-in, through the tab bar, to whatever lies over it,
        // and from the map screen. While logged out the second start is null and its loop is
        // skipped, so an alert over the log-in form is still found.
        for (ui::ViewController* presenter :
             {static_cast<ui::ViewController*>(login),
              static_cast<ui::ViewController*>(tabRoot<MyMapViewController>(Tabs::mapTab))}) {
            ui::ViewController* top = presenter;
            while (top != nullptr && top->presentedViewController() != nullptr) {
                top = top->presentedViewController();
            }
            // What counts is the end of the chain. An alert that has itself presented another
            // screen is not returned.
            if (auto* alert = dynamic_cast<ui::AlertController*>(top)) return alert;
        }
        return nullptr;
    }
    // The title tells apart prompts that follow one another, such as "Favorite routes" and "Please
    // rate the route". Visibility is part of the condition because the caller taps an action right
    // afterwards.
    bool waitForAlert(const std::string& title) {
        return waitUntil([&] {
            ui::AlertController* alert = shownAlert();
            return alert != nullptr && alert->alertTitle() == title && alert->view()->isVisible();
        });
    }
    // Streamed into assertions. GoogleTest evaluates it when the assertion fails, so it describes
    // the alert at that moment.
    std::string alertText() const {
        ui::AlertController* alert = shownAlert();
        return alert != nullptr ? alert->alertTitle() + ": " + alert->message() : "no alert";
    }

    // Sends key events to the inner line edit, so the field sees typing as from a keyboard.
    // Clearing it first keeps text left by an earlier log-in from being put before the new text.
    static void type(ui::TextField& field, const std::string& text) {
        field.becomeFirstResponder();
        field.setText("");
        QTest::keyClicks(field.lineEdit(), QString::fromStdString(text));
    }

    // Needs the main screens to be open, since tabs() is used unchecked. The drained events let
    // the chosen screen settle before the caller looks at it.
    void selectTab(int tab) {
        tabs()->userSelectTab(tab);
        test::drainEvents();
    }

    // Swipes row `row` of `list` and taps its one action, "Add".
    static void swipeAndTapAdd(ui::TableView& list, int row) {
        // The swipe comes before the cell is fetched, because the action buttons are read from the
        // cell as the swipe left it.
        ASSERT_TRUE(list.userSwipeRow({0, row}));
        ui::TableViewCell* cell = list.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->swipeActionButtons().size(), 1U);
        // The title is read from the delegate's own configuration, while the tap goes to the
        // button in the cell, so both the offered action and its button are covered.
        auto configuration =
            list.delegate()->trailingSwipeActionsConfigurationForRowAtIndexPath(list, {0, row});
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->actions.front()->title(), "Add");
        QTest::mouseClick(cell->swipeActionButtons()[0], Qt::LeftButton);
        test::drainEvents();
    }

    // Does nothing unless shotsDirectory() gave a directory. A picture that cannot be saved fails
    // the test but lets it go on.
    void shot(const std::string& name) {
        if (shots_) {
            EXPECT_TRUE(test::saveShot(ui::Application::shared()->window(), *shots_, "journey-" + name));
        }
    }

    test::TempDir serverData_;
    test::ServerProcess server{serverData_.file("server.sqlite")};
    AppSettings settings_ = settingsFor(server.baseURL());
    LoginViewController* login = nullptr;
    std::vector<std::string> openedURLs;

private:
    test::TempDir appData_;
    std::filesystem::path previousDataDirectory_;
    std::optional<QString> shots_ = test::shotsDirectory();
};

// One long scenario, because each stage works on what the last one left: the account, the composed
// route, the ordered route, the favourite. Conditions that later lines depend on are asserted and
// end the test; the others are expectations, so it can go on and report more.
TEST_F(JourneyTest, FromSignUpToAFavouriteRouteReadBackInTheProfile) {
    start();
    shot("1-login");

    // Sign-up: the form unwinds to the log-in, which logs the new user in and keeps the token.
    QTest::mouseClick(login->signUpButton->qButton(), Qt::LeftButton);
    // The form sits in a navigation stack of its own, so the sign-up screen is that stack's root
    // and not the presented controller itself.
    auto* signUpStack = dynamic_cast<ui::NavigationController*>(login->presentedViewController());
    ASSERT_NE(signUpStack, nullptr);
    auto* signUp = dynamic_cast<SignUpViewController*>(signUpStack->rootViewController());
    ASSERT_NE(signUp, nullptr);
    type(*signUp->loginField, "walker");
    type(*signUp->passwordField, "a walk by the sea");
    type(*signUp->confirmField, "a walk by the sea");
    type(*signUp->emailField, "walker@example.org");
    signUp->emailField->resignFirstResponder();
    shot("2-signup");
    signUp->signUp();
    // An alert ends the wait as well as the profile does, so a refused sign-up is reported at once
    // with its text instead of after the full 30 seconds. The next assertion tells the two apart.
    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr || shownAlert() != nullptr; }, serverTime))
        << "the main screens did not open";
    ASSERT_NE(profile(), nullptr) << alertText();
    ASSERT_TRUE(profile()->user());
    EXPECT_EQ(profile()->user()->userName, "walker");
    std::optional<std::string> stored;
    // The answer comes through a callback. A failed read is turned into "unreadable", which ends
    // the wait and then fails the comparison; a missing token leaves `stored` empty, so the wait
    // itself fails.
    Keychain::shared().read(std::string(toText(UserDefaultsKeys::token)),
                            [&](Result<std::optional<std::string>> read) {
                                stored = read.ok() ? read.value() : std::optional<std::string>("unreadable");
                            });
    ASSERT_TRUE(waitUntil([&] { return stored.has_value(); }));
    EXPECT_EQ(stored, profile()->user()->token) << "the token is kept for the next start";
    // Valid until the log-out, which takes the tab bar away; it is not used after that.
    Tabs& bar = *tabs();
    shot("3-profile-empty");

    // The search screen pages the city's places in as the list is dragged to its end.
    selectTab(Tabs::searchTab);
    auto* search = tabRoot<SearchViewController>(Tabs::searchTab);
    ASSERT_NE(search, nullptr);
    ui::TableView& list = *search->tableView;
    // The first page holds 20 rows. The loading flag must be down too, so that the next drag does
    // not fall into a page load still under way.
    ASSERT_TRUE(waitUntil([&] { return list.numberOfRowsInSection(0) == 20 && !search->isNowLoadingData; },
                          serverTime));
    // An offset far beyond the content stands for a drag to the end. Each drag brings one page of
    // 20, so the rows go from 20 to 40 and then to 60.
    for (const int rows : {40, 60}) {
        list.userScroll(1e6);
        ASSERT_TRUE(waitUntil(
            [&] { return list.numberOfRowsInSection(0) == rows && !search->isNowLoadingData; }, serverTime))
            << list.numberOfRowsInSection(0);
    }
    // The number of the next place to ask for, counted from 1: with 60 places loaded it is 61.
    EXPECT_EQ(search->currentObjectNumber, 61);
    // Back to the top, so that the first rows are on screen for the tap and the swipes below.
    list.setContentOffset(QPointF(0, 0));
    shot("4-search");
    // The best rated place's description, and back.
    auto* searchStack = dynamic_cast<ui::NavigationController*>(bar.viewControllers()[Tabs::searchTab].get());
    ASSERT_NE(searchStack, nullptr);
    list.userTapRow({0, 0});
    test::drainEvents();
    auto* description = dynamic_cast<PlaceDescriptionViewController*>(searchStack->topViewController());
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(description->placeRoute);
    EXPECT_FALSE(description->placeRoute->description.value_or("").empty());
    shot("4-place-description");
    searchStack->popViewController(false);
    test::drainEvents();

    // Stops by the swipe's "Add": two places, the museum tag, two more places. The route editor,
    // once shown, lists them as they come.
    selectTab(Tabs::editorTab);
    selectTab(Tabs::searchTab);
    swipeAndTapAdd(list, 0);
    swipeAndTapAdd(list, 1);
    // Places and tags share one table. Switching the segment replaces its rows, and the same
    // `list` then shows the tags.
    QTest::mouseClick(search->switcher->segmentButton(SearchViewController::tagsSegment), Qt::LeftButton);
    test::drainEvents();
    // Shows that the switch has happened before row numbers are worked out from the tags.
    ASSERT_EQ(list.numberOfRowsInSection(0), 7);
    // The table's rows follow the order of the fetched objects, so the position found here is the
    // row to swipe. Looking it up by id avoids relying on how the tags are sorted.
    const auto& tagRows = search->tagsFetchedResultsController->fetchedObjects();
    const auto museumRow = std::find_if(tagRows.begin(), tagRows.end(),
                                        [](const auto& object) { return TagModel(object).id() == "музей"; });
    ASSERT_NE(museumRow, tagRows.end());
    shot("5-tags");
    swipeAndTapAdd(list, static_cast<int>(museumRow - tagRows.begin()));
    QTest::mouseClick(search->switcher->segmentButton(SearchViewController::placesSegment), Qt::LeftButton);
    test::drainEvents();
    swipeAndTapAdd(list, 2);
    swipeAndTapAdd(list, 3);
    // A copy of the list, since the computed route replaces the one in routePlaces. With rows 0
    // and 1, the tag, then rows 2 and 3 added, the tag is at index 2.
    const auto composed = bar.routePlaces->route;
    ASSERT_EQ(composed.size(), 5U);
    EXPECT_EQ(composed[2]->trueType, "Tag");
    // The ids as composed. A stop of the final route whose id is not among them must be the place
    // chosen for the tag.
    std::set<std::string> composedPlaces;
    for (const auto& stop : composed) composedPlaces.insert(stop->trueID);
    // Set before the go tab is tapped, because that tap starts the route's computation.
    bar.routePlaces->ratingPriority = 60;
    bar.routePlaces->anglePriority = 20;
    selectTab(Tabs::editorTab);
    auto* editor = tabRoot<PropertiesTableViewController>(Tabs::editorTab);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tableView().numberOfRowsInSection(0), 5);
    shot("6-editor");

    // The go tab: the map screen has the server order the stops and the stand-in walk them.
    auto* map = tabRoot<MyMapViewController>(Tabs::mapTab);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->mapView.data(), nullptr);
    platform::mapview::MapView& mapView = *map->mapView.data();
    QTest::mouseClick(bar.tabButton(Tabs::goTab), Qt::LeftButton);
    // Route mode is on as soon as the tap is handled; the route itself comes later, hence the
    // wait.
    ASSERT_TRUE(bar.routeMode);
    // The camera bounds and a single polyline together mean that the route was drawn. An alert
    // ends the wait early, and the assertion after it reports its text.
    ASSERT_TRUE(waitUntil(
        [&] { return shownAlert() != nullptr || (map->coordinateBounds && mapView.polylines().size() == 1); },
        serverTime))
        << "no route drawn";
    ASSERT_EQ(shownAlert(), nullptr) << alertText();
    test::drainEvents();
    // The go tab acts as a button: after the tap the selected tab is the map.
    EXPECT_EQ(bar.selectedIndex(), Tabs::mapTab);

    // Read again now that the tag has been replaced by a place. This copy outlives the log-out and
    // is compared with the favourite at the end.
    const auto route = bar.routePlaces->route;
    ASSERT_EQ(route.size(), 5U);
    EXPECT_EQ(route.front()->trueID, composed.front()->trueID) << "the ends stay";
    EXPECT_EQ(route.back()->trueID, composed.back()->trueID);
    // A set drops repeated ids, so five entries for five stops prove that no place comes twice.
    std::set<std::string> kept;
    for (const auto& stop : route) {
        EXPECT_EQ(stop->trueType, "PlaceModel") << "every stop is a place, the tag's too";
        kept.insert(stop->trueID);
    }
    EXPECT_EQ(kept.size(), 5U) << "five different places";
    const auto chosen = std::find_if(route.begin(), route.end(),
                                     [&](const auto& stop) { return !composedPlaces.count(stop->trueID); });
    ASSERT_NE(chosen, route.end()) << "the tag became a place of its own";
    EXPECT_NE((*chosen)->tags.value_or("").find("музей"), std::string::npos) << (*chosen)->tags.value_or("");

    // The marker of each stop in route order: green first, red last, the rest between.
    ASSERT_EQ(mapView.markers().size(), 5U);
    for (std::size_t i = 0; i < route.size(); ++i) {
        SCOPED_TRACE(i);
        // A stop without coordinates falls back to the default position, where no marker is
        // expected, so the lookup below fails for it.
        const auto position = route[i]->coordinatePair().value_or(platform::maps::Coordinate{});
        const double latitude = position.latitude;
        const double longitude = position.longitude;
        const auto& markers = mapView.markers();
        // Markers are found by position, so their order in the map view does not matter. A
        // difference of 1e-6 degrees of latitude is about 11 centimetres.
        const auto marker = std::find_if(markers.begin(), markers.end(), [&](const auto& m) {
            return std::abs(m->position.latitude - latitude) < 1e-6 &&
                   std::abs(m->position.longitude - longitude) < 1e-6;
        });
        ASSERT_NE(marker, markers.end());
        // With five stops, i = 0 takes the first colour, i = 4 the last because 4 + 1 equals the
        // size, and 1 to 3 the middle one. The number drawn is i + 1, so the markers read 1 to 5.
        const QColor color = i == 0                  ? routeStyle::firstStopColor()
                             : i + 1 == route.size() ? routeStyle::lastStopColor()
                                                     : routeStyle::middleStopColor();
        EXPECT_EQ((*marker)->icon, Marker::markerImage(color, QString::number(static_cast<int>(i) + 1)));
    }
    // The stand-in's legs give the route's figures, in the bar above the tab bar.
    ASSERT_NE(map->summaryBar(), nullptr);
    EXPECT_TRUE(map->summaryBar()->isVisible());
    ASSERT_TRUE(map->legs.has_value());
    // One leg joins two neighbouring stops, so five stops give four legs.
    EXPECT_EQ(map->legs->size(), route.size() - 1);
    EXPECT_NE(map->summaryBar()->summary().find(" \u00b7 arrive "), std::string::npos)
        << map->summaryBar()->summary();
    // The walking path, and the camera on all the stops.
    ASSERT_TRUE(map->polylinePoints);
    // Straight lines through the five stops would need just five points; more of them show that
    // the path bends between the stops.
    EXPECT_GT(mapView.polylines()[0]->path().size(), 5U) << "the path follows the streets";
    // The view's rectangle, widened by one pixel on each side so that rounding at the edge does
    // not fail the check.
    const QRectF shown = QRectF(QPointF(0, 0), QSizeF(mapView.size())).adjusted(-1, -1, 1, 1);
    for (const auto& marker : mapView.markers()) {
        EXPECT_TRUE(shown.contains(mapView.pointForCoordinate(marker->position)))
            << marker->position.latitude << " " << marker->position.longitude;
        // The whole marker, not only its point.
        EXPECT_TRUE(shown.contains(mapView.markerFrame(*marker))) << marker->title;
    }
    shot("7-map-route");

    // The hand-off opens the navigation link, whose page draws the walk.
    ASSERT_NE(map->googleButton(), nullptr);
    QTest::mouseClick(map->googleButton()->qButton(), Qt::LeftButton);
    ASSERT_EQ(openedURLs.size(), 1U);
    // rfind with position 0 tests for a prefix: it gives 0 if the link starts with this text and
    // npos otherwise.
    EXPECT_EQ(openedURLs[0].rfind(server.baseURL() + "/maps/dir/?api=1", 0), 0U) << openedURLs[0];
    platform::net::HttpRequest pageRequest;
    pageRequest.url = openedURLs[0];
    // The link's base address is the test server, so the page is fetched from the same process
    // that ordered the route.
    auto page = test::awaitCompletion<platform::net::HttpResponse>(
        [&](auto done) { platform::net::HttpClient::shared().send(pageRequest, done); });
    ASSERT_TRUE(page && page->received);
    EXPECT_EQ(page->statusCode, 200);
    EXPECT_EQ(page->mimeType, "text/html");
    EXPECT_NE(page->body.find("<svg"), std::string::npos);
    // Each stop named by its place's title rather than its position.
    for (const auto& stop : route) {
        // The closing tag pins the end of the list item to the end of the title. A stop without a
        // title looks for "?" instead.
        EXPECT_NE(page->body.find(">" + stop->title.value_or("?") + "</li>"), std::string::npos)
            << stop->title.value_or("?");
    }

    // Route mode ends on the go tab: kept as a favourite, rated 9 on the picker.
    test::DiagnosticLines diagnostics;
    // The second tap on the same tab leaves route mode. The diagnostics collector exists by now,
    // so the answer to the upload is not missed.
    QTest::mouseClick(bar.tabButton(Tabs::goTab), Qt::LeftButton);
    ASSERT_TRUE(waitForAlert("Favorite routes")) << alertText();
    ASSERT_TRUE(shownAlert()->tapAction("Yes"));
    ASSERT_TRUE(waitForAlert("Please rate the route")) << alertText();
    ASSERT_NE(map->ratingPicker(), nullptr);
    // Rows count from 0 and ratings from 1, so row 8 is rating 9; the favourite read back below
    // must carry 9.0.
    map->ratingPicker()->userSelectRow(8, 0);
    shot("8-rating");
    ASSERT_TRUE(shownAlert()->tapAction("Done"));
    // Success shows no prompt, so the diagnostic line "OK" is the sign that the favourite was
    // sent. An alert means failure and ends the wait early.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& lines = diagnostics.lines();
            return shownAlert() != nullptr || std::find(lines.begin(), lines.end(), "OK") != lines.end();
        },
        serverTime))
        << "the favourite was not sent";
    ASSERT_EQ(shownAlert(), nullptr) << alertText();
    EXPECT_FALSE(bar.routeMode);
    EXPECT_TRUE(bar.routePlaces->route.empty());

    // Logged out and in again through the form: the profile reads the route back from the server.
    profile()->logoutButtonPressed();
    // The log-in screen no longer presents the tab bar. From here `bar`, `map`, `editor` and the
    // other screen references must not be used.
    ASSERT_TRUE(waitUntil([&] { return tabs() == nullptr; }));
    test::drainEvents();
    type(*login->loginField, "walker");
    type(*login->passwordField, "a walk by the sea");
    login->passwordField->resignFirstResponder();
    // The click goes through the real button, which must have been enabled by the text typed into
    // the two fields.
    ASSERT_TRUE(login->loginButton->isEnabled());
    QTest::mouseClick(login->loginButton->qButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr || shownAlert() != nullptr; }, serverTime));
    ASSERT_NE(profile(), nullptr) << alertText();
    test::drainEvents();
    // Taken anew, since this log-in built a new set of screens with a profile of its own.
    ProfileViewController& again = *profile();
    ASSERT_TRUE(again.user());
    ASSERT_EQ(again.user()->routes.size(), 1U);
    const DBRoute& favourite = *again.user()->routes[0];
    EXPECT_EQ(favourite.rating, 9.0);
    ASSERT_EQ(favourite.route.size(), route.size());
    // Compared stop by stop, so the order the server chose must have been kept along with the
    // places.
    for (std::size_t i = 0; i < route.size(); ++i) {
        EXPECT_EQ(favourite.route[i]->trueID, route[i]->trueID) << i;
    }
    // The profile's second segment lists the routes in the shared table, where the one favourite
    // makes a single row.
    QTest::mouseClick(again.profileView->tabs->segmentButton(1), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(again.tableView->numberOfRowsInSection(0), 1);
    shot("9-profile-routes");
}

}  // namespace
}  // namespace peregra
