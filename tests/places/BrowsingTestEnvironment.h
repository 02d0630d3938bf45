#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlaceTestEnvironment.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/PlaceUpdate.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/PlacesSegues.h"
#include "places/SearchViewController.h"
#include "platform/ui/ContextualAction.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "routing/PropertiesTableViewController.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/ProfileScreen.h"
#include "support/StubHttpServer.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra::test {

namespace ui = platform::ui;

// Stands in for the profile tab's root screen: it holds a signed-in user (or none) and writes
// down the favourite updates asked of it instead of sending them.
class ProfileDouble : public ui::ViewController, public ProfileScreen {
public:
    std::shared_ptr<DBUser> signedIn;
    std::vector<std::pair<std::string, PlaceUpdate>> updates;  // trueID, update

    std::shared_ptr<DBUser> user() const override { return signedIn; }
    void addFavoriteRoute(const std::shared_ptr<DBRoute>&) override {}
    void updateFavoritePlace(const std::shared_ptr<PlaceRoute>& place, PlaceUpdate update) override {
        updates.emplace_back(place->trueID, update);
    }
};

// A server place as the route server sends it.
inline std::string placeJson(const std::string& id, const std::string& title, double rating) {
    return R"({"id":")" + id + R"(","title":")" + title + R"(","coordinates":"55.7 37.6","rating":)" +
           std::to_string(rating) + "}";
}

// A page of `count` places numbered from `first`; place n has rating n / 100.
inline std::string pageJson(int first, int count) {
    std::string body = "[";
    for (int n = first; n < first + count; ++n) {
        if (n > first) body += ",";
        body += placeJson("p" + std::to_string(n), "Place " + std::to_string(n), n / 100.0);
    }
    return body + "]";
}

// The main tab bar in a shown window, as after a log-in, with the real search screen at tab 1,
// the real route places editor at tab 4, a profile double at tab 0 and the route server played
// by a stub on loopback. The search screen asks for its first page as the tab bar loads, so
// answers are prepared before open().
class BrowsingTest : public PlacesTest {
protected:
    void SetUp() override {
        AppSettings settings;
        settings.routeServerBaseURL = server.baseURL();
        services = makeServices(settings);
        registerPlacesSegues(*segues, services);
        segues->registerSegue<PropertiesTableViewController>(
            "placeSegue", ui::SegueKind::show,
            [services = services] { return new PlaceDescriptionViewController(services); });
    }

    void TearDown() override {
        window.reset();
        drainEvents();
    }

    // Points the screens at another route server, from their next call on.
    void useRouteServer(const std::string& baseURL) { setRouteServer(services->settings, baseURL); }

    void open() {
        tabs = new PeregraTabBarViewController(services);
        tabs->setSegueRegistry(segues);
        profile = new ProfileDouble;
        search = new SearchViewController(services);
        editor = new PropertiesTableViewController(services);
        searchStack = new ui::NavigationController(search);
        tabs->setViewControllers({new ui::NavigationController(profile), searchStack, new GoViewController,
                                  new ui::NavigationController(new ui::ViewController),
                                  new ui::NavigationController(editor)});
        window = std::make_unique<ui::Window>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        tabs->userSelectTab(PeregraTabBarViewController::searchTab);
        drainEvents();
    }

    // Waits until the stub has seen `count` requests: for what the requests themselves show.
    // Their answers land later (decoded, saved, shown), however loaded the machine; what an answer
    // causes is waited for itself (awaitPage, or waitUntil on what the screen shows).
    void awaitRequests(std::size_t count) {
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= count; })) << server.requestCount();
        drainEvents();
    }
    // Waits until the stub has seen `count` requests, the last a page of the search screen's
    // list, and the screen has handled its answer (saved and shown, or reported): no page is
    // loading any more.
    void awaitPage(std::size_t count) {
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= count && !search->isNowLoadingData; }))
            << server.requestCount() << " requests, loading: " << search->isNowLoadingData;
        drainEvents();
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> result;
        for (const auto& request : server.requests()) result.push_back(request.target);
        return result;
    }

    ui::TableView& table() { return *search->tableView; }
    // The user drags the list up by far more than it holds and lets go: it rests at its end.
    void dragToEnd() {
        table().userScroll(1e6);
        drainEvents();
    }
    void selectSegment(int index) {
        QTest::mouseClick(search->switcher->segmentButton(index), Qt::LeftButton);
        drainEvents();
    }
    void type(const std::string& text) {
        QLineEdit* edit = search->searchController->searchBar().textField().lineEdit();
        edit->setFocus();
        drainEvents();
        // One key press per character, carrying its text as a keyboard does (any script).
        for (const QChar character : QString::fromStdString(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(edit, &press);
        }
        drainEvents();
    }
    void clearText() {
        QLineEdit* edit = search->searchController->searchBar().textField().lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        drainEvents();
    }
    void pressSearch() {
        QTest::keyClick(search->searchController->searchBar().textField().lineEdit(), Qt::Key_Return);
        drainEvents();
    }
    // Swipes row `row` of `list` and taps its one action.
    static std::shared_ptr<ui::ContextualAction> swipeAndTapAdd(ui::TableView& list, int row) {
        EXPECT_TRUE(list.userSwipeRow({0, row}));
        ui::TableViewCell* cell = list.cellForRowAtIndexPath({0, row});
        EXPECT_NE(cell, nullptr);
        if (cell == nullptr || cell->swipeActionButtons().size() != 1) return nullptr;
        auto configuration =
            list.delegate()->trailingSwipeActionsConfigurationForRowAtIndexPath(list, {0, row});
        QTest::mouseClick(cell->swipeActionButtons()[0], Qt::LeftButton);
        drainEvents();
        return configuration ? configuration->actions.front() : nullptr;
    }
    std::vector<std::string> routeIDs() const {
        std::vector<std::string> ids;
        for (const auto& stop : tabs->routePlaces->route) ids.push_back(stop->trueID);
        return ids;
    }

    StubHttpServer server;
    std::shared_ptr<AppServices> services;
    std::shared_ptr<ui::SegueRegistry> segues = std::make_shared<ui::SegueRegistry>();
    PeregraTabBarViewController* tabs;
    ProfileDouble* profile;
    SearchViewController* search;
    PropertiesTableViewController* editor;
    ui::NavigationController* searchStack;
    std::unique_ptr<ui::Window> window;
};

}  // namespace peregra::test
