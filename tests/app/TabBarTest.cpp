// The main tab bar as a user meets it: the go tab validates the route under composition and
// switches route mode; the other tabs never do; the first-load work runs once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSettings.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "shell/GoViewController.h"
#include "shell/MainTabBar.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/RouteMapScreen.h"
#include "store/CoreDataManager.h"
#include "store/TagModel.h"
#include "support/RecordBuilders.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using platform::foundation::applicationDataDirectory;
using platform::foundation::setApplicationDataDirectory;

// The map tab's root: the map screen comes later; this one notes what the tab bar asks.
class NotingMapScreen : public ui::ViewController, public RouteMapScreen {
public:
    void clearMap() override { calls.push_back("clearMap"); }
    // The pointer is kept as it came, so that a test can check it is the tab bar's own route
    // object.
    void buildRoute(std::shared_ptr<DBRoute> route) override {
        calls.push_back("buildRoute");
        builtRoute = std::move(route);
        // A route that cannot even be sent fails before buildRoute returns.
        if (failAtOnce) {
            // This calls back into the tab bar while its call to buildRoute is still running.
            // Route mode can only end up off if the tab bar switches it on before that call, not
            // after it.
            if (MainTabBar* tabs = MainTabBar::of(*this)) tabs->leaveRouteMode();
        }
    }
    void askFavoriteRoute() override { calls.push_back("askFavoriteRoute"); }

    // In the order they came; tests compare the whole list, so an extra or misplaced call fails
    // too.
    std::vector<std::string> calls;
    std::shared_ptr<DBRoute> builtRoute;
    // Read at each buildRoute, so a test can change it between two taps.
    bool failAtOnce = false;
};

// A tab's screen that, like the search screen, reads the tag catalogue as its view loads.
class TagReadingScreen : public ui::ViewController {
public:
    // Empty until the view loads, which tells "never loaded" from "loaded and found no tags".
    std::optional<std::size_t> tagsAtLoad;

protected:
    void viewDidLoad() override {
        tagsAtLoad = CoreDataManager::shared()
                         .managedObjectContext()
                         .fetch(platform::objectstore::FetchRequest{TagModel::entityName, {}, {}})
                         .objects.size();
    }
};

// Places differ only in name and id: place("a") is "Place a" with id "a".
std::shared_ptr<PlaceRoute> place(const std::string& id) {
    return test::placeStop("Place " + id, PlaceTypes::PlaceModel, "59.93 30.33", id);
}

// Here the id goes first and the title second, while placeStop takes the name first and the id
// last.
std::shared_ptr<PlaceRoute> tag(const std::string& id) { return test::tagStop(id, "Tag " + id); }

AppSettings testSettings() { return test::loopbackSettings("tab-bar-test"); }

// Gives each test a fresh tab bar in a visible window, with a map that records calls and a data
// directory of its own. By the time a test body starts, the first-load work has already run.
class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        previousDataDirectory_ = applicationDataDirectory();
        // Redirected before the application and its delegate are made, so that they start out with
        // the temporary directory.
        setApplicationDataDirectory(dataDirectory_.path());
        ui::Application::makeShared(std::make_unique<AppDelegate>(testSettings(), CoreDataManager::shared()));

        tabs = new PeregraTabBarViewController(services);
        map = new NotingMapScreen;
        // The order must match the tab constants, by which the tests index this list. The map sits
        // inside a navigation controller, so the tab bar has to look through that to reach it.
        tabs->setViewControllers({
            new ui::NavigationController(new ui::ViewController),
            new ui::ViewController,
            new GoViewController,
            new ui::NavigationController(map),
            new ui::NavigationController(new ui::ViewController),
        });
        // The tests take "play" as the sign of route mode being off, so the tab needs it before
        // the first tap.
        tabs->viewControllers()[PeregraTabBarViewController::goTab]->tabBarItem().setImage(
            ui::Image::named("play"));
        window().setRootViewController(tabs);
        window().makeKeyAndVisible();
    }

    void TearDown() override {
        // Releasing the root and running the pending events comes before the application is reset,
        // so that the controllers go while it still exists. The directory is restored last, after
        // everything that might use it.
        window().setRootViewController(nullptr);
        test::drainEvents();
        tabs = nullptr;
        map = nullptr;
        test::drainEvents();
        ui::Application::resetShared();
        setApplicationDataDirectory(previousDataDirectory_);
    }

    static ui::Window& window() { return ui::Application::shared()->window(); }

    // A tap on the tab's button, as the user selects it.
    void tapTab(int index) {
        // A real click, so that the tab bar treats it as the user's choice; tests call
        // setSelectedIndex only to set a starting tab. A failed assertion here ends this helper,
        // not the test that called it.
        QAbstractButton* button = tabs->tabButton(index);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ui::AlertController* shownAlert() const {
        // Null when nothing is presented, but also when something other than an alert is.
        return dynamic_cast<ui::AlertController*>(tabs->presentedViewController());
    }

    std::string goImage() const {
        return tabs->viewControllers()[PeregraTabBarViewController::goTab]->tabBarItem().image().name();
    }
    // The selected image is set apart from the normal one and SetUp gives it no value, so tests
    // read it only after route mode has been switched.
    std::string goSelectedImage() const {
        return tabs->viewControllers()[PeregraTabBarViewController::goTab]
            ->tabBarItem()
            .selectedImage()
            .name();
    }

    std::size_t tagCount() {
        auto& context = CoreDataManager::shared().managedObjectContext();
        return context.fetch(platform::objectstore::FetchRequest{TagModel::entityName, {}, {}})
            .objects.size();
    }

    // Declared first and so destroyed last, after the services below.
    test::TempDir dataDirectory_;
    std::filesystem::path previousDataDirectory_;
    // Made with the fixture, before SetUp runs, and shared, so that a test can build a second tab
    // bar on the same services.
    std::shared_ptr<AppServices> services = test::makeServices(testSettings());
    // Both pointers are unset until SetUp and cleared in TearDown; the tests borrow them and never
    // delete them.
    PeregraTabBarViewController* tabs;
    NotingMapScreen* map;
};

TEST_F(TabBarTest, GoWithARouteThatCannotBeComputedShowsWhyAndChangesNothing) {
    // The cases cover two rules: at least two stops, and a place at both ends. Two tags pass the
    // count and fail on the ends.
    const struct {
        const char* name;
        std::vector<std::shared_ptr<PlaceRoute>> stops;
        const char* message;
    } cases[] = {
        {"empty route", {}, "Route must contain more than 1 place"},
        {"one stop", {place("a")}, "Route must contain more than 1 place"},
        {"tag first", {tag("1"), place("a")}, "Route cannot start or end on tag"},
        {"tag last", {place("a"), tag("1")}, "Route cannot start or end on tag"},
        {"tags only", {tag("1"), tag("2")}, "Route cannot start or end on tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->routePlaces->route = c.stops;
        // Starting on a tab other than the first tells "the selection did not move" from "the
        // selection was reset to tab zero".
        tabs->setSelectedIndex(PeregraTabBarViewController::searchTab);

        tapTab(PeregraTabBarViewController::goTab);

        ui::AlertController* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->preferredStyle(), ui::AlertController::Style::alert);
        EXPECT_EQ(alert->alertTitle(), "Route error");
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 1U);
        EXPECT_EQ(alert->actions()[0].title, "Ok");
        EXPECT_EQ(alert->actions()[0].style, ui::AlertAction::Style::defaultStyle);
        EXPECT_TRUE(alert->view()->isVisible());
        EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::searchTab);
        EXPECT_FALSE(tabs->routeMode);
        EXPECT_EQ(goImage(), "play");
        EXPECT_TRUE(map->calls.empty());

        // "Ok" only closes it.
        QAbstractButton* ok = alert->buttonForAction("Ok");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(tabs->presentedViewController(), nullptr);
        EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::searchTab);
        EXPECT_FALSE(tabs->routeMode);
        // The lists hold shared pointers, so this asks for the same stop objects in the same
        // order, not just equal ones.
        EXPECT_EQ(tabs->routePlaces->route, c.stops);
        // Lets the closed alert finish going away before the next case presents its own.
        test::drainEvents();
    }
}

TEST_F(TabBarTest, ATagBetweenTheEndsIsAllowedAndTheRouteGoesToTheMap) {
    // Held from before the tap, so that a replaced route object would show up in the comparisons
    // below.
    const std::shared_ptr<DBRoute> composed = tabs->routePlaces;
    composed->route = {place("a"), tag("1"), place("b")};

    tapTab(PeregraTabBarViewController::goTab);

    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(tabs->routeMode);
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::mapTab);
    EXPECT_EQ(goImage(), "stop");
    EXPECT_EQ(goSelectedImage(), "stop");
    // The map is cleared before the new route is built; the other way round the clearing could
    // take the new route with it.
    EXPECT_EQ(map->calls, (std::vector<std::string>{"clearMap", "buildRoute"}));
    // The very route object, not a copy; the tab bar never replaces it.
    EXPECT_EQ(map->builtRoute, composed);
    EXPECT_EQ(tabs->routePlaces, composed);
}

TEST_F(TabBarTest, GoAgainLeavesRouteModeWithoutValidating) {
    tabs->routePlaces->route = {place("a"), place("b")};
    tapTab(PeregraTabBarViewController::goTab);
    ASSERT_TRUE(tabs->routeMode);
    ASSERT_EQ(goImage(), "stop");

    // Even a route that would not pass now is not checked on the way out.
    tabs->routePlaces->route = {tag("1")};
    // Leaving from the editor tab shows that switching off selects the map tab too, rather than
    // just staying there.
    tabs->setSelectedIndex(PeregraTabBarViewController::editorTab);
    tapTab(PeregraTabBarViewController::goTab);

    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_FALSE(tabs->routeMode);
    EXPECT_EQ(goImage(), "play");
    EXPECT_EQ(goSelectedImage(), "play");
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::mapTab);
    // Leaving adds a single call, askFavoriteRoute; the map is not cleared again at this point.
    EXPECT_EQ(map->calls, (std::vector<std::string>{"clearMap", "buildRoute", "askFavoriteRoute"}));

    // And on again.
    tabs->routePlaces->route = {place("a"), place("b")};
    tapTab(PeregraTabBarViewController::goTab);
    EXPECT_TRUE(tabs->routeMode);
    EXPECT_EQ(goImage(), "stop");
}

TEST_F(TabBarTest, TheOtherTabsNeverValidateNorChangeRouteMode) {
    // The profile tab comes twice: first tapped while already selected, then as a return from
    // another tab. No stops are added, so a validation run by mistake would raise the alert.
    for (const int index : {PeregraTabBarViewController::profileTab, PeregraTabBarViewController::searchTab,
                            PeregraTabBarViewController::mapTab, PeregraTabBarViewController::editorTab,
                            PeregraTabBarViewController::profileTab}) {
        SCOPED_TRACE(index);
        tapTab(index);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(tabs->selectedIndex(), index);
        EXPECT_FALSE(tabs->routeMode);
        EXPECT_EQ(goImage(), "play");
    }
    EXPECT_TRUE(map->calls.empty());
}

TEST_F(TabBarTest, StartAndLeaveRouteModeFromOtherScreens) {
    // The route description's go button: no validation, even for one stop.
    tabs->routePlaces->route = {place("a")};
    // The go tab refuses this same one-stop route; called directly, the mode starts without that
    // check.
    tabs->startRouteMode();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(tabs->routeMode);
    EXPECT_EQ(goImage(), "stop");
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::mapTab);
    EXPECT_EQ(map->calls, (std::vector<std::string>{"clearMap", "buildRoute"}));

    // A failed computation: off, and the map is not asked to close anything; the stops stay.
    tabs->leaveRouteMode();
    EXPECT_FALSE(tabs->routeMode);
    EXPECT_EQ(goImage(), "play");
    EXPECT_EQ(goSelectedImage(), "play");
    // Still the two calls from the start: unlike a second tap on go, this way out does not call
    // askFavoriteRoute.
    EXPECT_EQ(map->calls.size(), 2U);
    EXPECT_EQ(tabs->routePlaces->route.size(), 1U);
}

TEST_F(TabBarTest, FirstLoadSeedsTheCatalogueBeforeTheScreensLoad) {
    // The fixture's own tab bar has already seeded the tags. Unless they are removed and that is
    // saved, the reader would find them even if the second tab bar seeded too late or not at all.
    CoreDataManager::shared().deleteAllData(TagModel::entityName);
    CoreDataManager::shared().saveContext();
    auto* reader = new TagReadingScreen;
    auto* next = new PeregraTabBarViewController(services);
    next->setViewControllers({new ui::NavigationController(new ui::ViewController), reader,
                              new GoViewController, new ui::NavigationController(new ui::ViewController),
                              new ui::NavigationController(new ui::ViewController)});
    // Loads the second tab bar without a window; the reader's view loads within this same call.
    next->loadViewIfNeeded();
    // Zero would mean the screen loaded before the seeding, an empty value that its view never
    // loaded.
    EXPECT_EQ(reader->tagsAtLoad, std::optional<std::size_t>(7));
}

TEST_F(TabBarTest, AComputationThatFailsAtOnceLeavesRouteModeOff) {
    map->failAtOnce = true;
    tabs->routePlaces->route = {place("a"), place("b")};
    tapTab(PeregraTabBarViewController::goTab);

    // One computation only, although it failed while the tap was still being handled.
    EXPECT_EQ(map->calls, (std::vector<std::string>{"clearMap", "buildRoute"}));
    EXPECT_FALSE(tabs->routeMode);
    EXPECT_EQ(goImage(), "play");
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::mapTab);
    EXPECT_EQ(tabs->routePlaces->route.size(), 2U);

    // Off, so the next go validates and computes again instead of closing a route.
    map->failAtOnce = false;
    tapTab(PeregraTabBarViewController::goTab);
    EXPECT_TRUE(tabs->routeMode);
    // Had route mode been left on, this tap would have ended with askFavoriteRoute instead.
    EXPECT_EQ(map->calls.back(), "buildRoute");
}

TEST_F(TabBarTest, FirstLoadWorkRunsOnceButTabZeroIsSelectedEveryTime) {
    // SetUp showed the window, which loaded the tab bar's view once.
    EXPECT_EQ(tabs->counter, 1);
    EXPECT_EQ(tabs->delegate(), tabs);
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::profileTab);
    // Every tab's view is loaded up front, not just the selected one. The map is checked
    // separately, as it lies inside its navigation controller.
    for (const auto& tab : tabs->viewControllers()) EXPECT_TRUE(tab->isViewLoaded());
    EXPECT_TRUE(map->isViewLoaded());
    // Seeded and saved.
    EXPECT_EQ(tagCount(), 7U);
    // No pending changes means that the seven tags were saved and not merely inserted.
    EXPECT_FALSE(CoreDataManager::shared().managedObjectContext().hasChanges());

    // Were the work to run again, the tags would come back.
    CoreDataManager::shared().deleteAllData(TagModel::entityName);
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        // Moving away first makes the return to the profile tab visible.
        tabs->setSelectedIndex(PeregraTabBarViewController::editorTab);
        // Called directly, since loading on demand does nothing once the view is loaded. The
        // selection is reset each time, while the counter stays at 1 and the deleted tags stay
        // away.
        tabs->viewDidLoad();
        EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::profileTab);
        EXPECT_EQ(tabs->counter, 1);
        EXPECT_EQ(tagCount(), 0U);
    }
}

}  // namespace
}  // namespace peregra
