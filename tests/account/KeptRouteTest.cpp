// The route under composition outlives the window: the next start that logs the same user in
// from the stored token gets it back; a log-out, a log-in through the form and another user start
// empty; a kept route that cannot be read is ignored with one line.
#include "AccountTestEnvironment.h"

#include <QSlider>
#include <algorithm>
#include <functional>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "places/SearchViewController.h"
#include "platform/maps/PickedPlace.h"
#include "platform/placepicker/PlacePickerViewController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "routing/PropertiesTableViewController.h"
#include "support/DiagnosticLines.h"
#include "support/RawDatabase.h"

namespace peregra::test {
namespace {

// Turns each stop into its full JSON record, so a route can be compared by value after the
// application that held it is gone.
std::vector<nlohmann::json> stopsJson(const DBRoute& route) {
    std::vector<nlohmann::json> stops;
    for (const auto& stop : route.route) stops.push_back(stop->toJson());
    return stops;
}

bool isIgnoredLine(const std::string& line) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and whatever follows the prefix may vary.
    return line.rfind("Error: the route kept from the last run was ignored", 0) == 0;
}

// Composes a route through the screens, restarts the application on the same data directory and
// token, and looks at what the next run shows. The lookups go through the tab bar each time,
// because every start builds new screens.
class KeptRouteTest : public AccountTest {
protected:
    template <class Screen>
    Screen* tabRoot(int index) const {
        // Returns null when the main screens are closed, the index is past the last tab or the
        // tab's root is of another type, so callers can simply check for null.
        PeregraTabBarViewController* shown = tabs();
        if (shown == nullptr || shown->viewControllers().size() <= static_cast<std::size_t>(index))
            return nullptr;
        auto* stack = dynamic_cast<ui::NavigationController*>(shown->viewControllers()[index].get());
        return stack != nullptr ? dynamic_cast<Screen*>(stack->rootViewController()) : nullptr;
    }
    SearchViewController* search() const {
        return tabRoot<SearchViewController>(PeregraTabBarViewController::searchTab);
    }
    PropertiesTableViewController* editor() const {
        return tabRoot<PropertiesTableViewController>(PeregraTabBarViewController::editorTab);
    }
    const DBRoute& route() const {
        static const DBRoute none;
        PeregraTabBarViewController* shown = tabs();
        if (shown == nullptr) {
            ADD_FAILURE() << "the main screens are not open";
            return none;
        }
        return *shown->routePlaces;
    }
    // The rows the route editor shows, once its tab is selected.
    int editorRows() {
        PropertiesTableViewController* shown = editor();
        if (shown == nullptr) {
            ADD_FAILURE() << "no route editor";
            // No table has -1 rows, so a missing editor can't pass for an empty route.
            return -1;
        }
        tabs()->setSelectedIndex(PeregraTabBarViewController::editorTab);
        drainEvents();
        return shown->tableView().numberOfRowsInSection(0);
    }

    static std::string annProfile() {
        return profileJson("ann", nlohmann::json::array({place("1", "Gorky Park"), place("2", "Bolshoi")}));
    }

    // Composes a route through the screens, as the user does: two favourite places, a tag and a
    // place picked on the map, one moved to the front and one deleted in the editor, and the
    // priorities set in its sheet. Ends with: picked place, Bolshoi, Trending; priorities 73, 1.
    void compose() {
        // Adding favourite 1 and then 0 gives Bolshoi, Gorky Park; the tag and the picked place
        // follow. Moving row 3 to the front gives picked, Bolshoi, Gorky Park, tag, and deleting
        // row 2 removes Gorky Park. The final order thus differs from the order of adding, so a
        // route restored in that order would be noticed.
        profile()->addFavoritePlaceToRoute(1);
        profile()->addFavoritePlaceToRoute(0);

        tabs()->setSelectedIndex(PeregraTabBarViewController::searchTab);
        drainEvents();
        SearchViewController* places = search();
        ASSERT_NE(places, nullptr);
        ASSERT_NE(places->switcher, nullptr);
        places->switcher->setSelectedSegmentIndex(SearchViewController::tagsSegment);
        // The segment is set in code, so its handler is called by hand to switch the list to tags
        // before row 0 is added.
        places->segmentedValueChanged();
        places->addRowToRoute({0, 0});
        platform::maps::PickedPlace picked;
        picked.name = "Café «Пушкинъ»";
        picked.formattedAddress = "Tverskoy Blvd, 26A";
        picked.rating = 4.5F;
        picked.placeID = "ChIJ-picked";
        picked.coordinate = {55.7638, 37.6050};
        auto* picker = new platform::placepicker::PlacePickerViewController;
        // The picker is not presented; handing the place to the callback stands for the user's
        // choice on the map.
        places->didPickPlace(*picker, picked);
        // Exactly four stops also means that the route was empty when compose() began.
        ASSERT_EQ(route().route.size(), 4U);

        tabs()->setSelectedIndex(PeregraTabBarViewController::editorTab);
        drainEvents();
        PropertiesTableViewController* routeEditor = editor();
        ASSERT_NE(routeEditor, nullptr);
        routeEditor->moveRowAtIndexPath(routeEditor->tableView(), {0, 3}, {0, 0});
        routeEditor->commitEditingStyle(routeEditor->tableView(), ui::TableViewCell::EditingStyle::Delete,
                                        {0, 2});
        routeEditor->settingsButtonPressed();
        drainEvents();
        // The switch, the slider and the Done action are reached through the settings sheet, so it
        // has to be open first.
        ASSERT_NE(routeEditor->prioritySwitch(), nullptr);
        routeEditor->prioritySwitch()->setOn(true, false);
        routeEditor->toggleValueChanged(*routeEditor->prioritySwitch());
        // 10 + 0.7067 × 90 is 73.6, and the 73 expected below shows that the fraction is cut off;
        // rounding would give 74.
        routeEditor->ratingSlider()->qSlider()->setValue(7067);  // 73.6 of 10 to 100
        ASSERT_NE(routeEditor->propertiesSheet(), nullptr);
        ASSERT_TRUE(routeEditor->propertiesSheet()->tapAction("Done"));
        drainEvents();

        ASSERT_EQ(route().route.size(), 3U);
        EXPECT_EQ(route().route[0]->trueType, "GooglePlace");
        EXPECT_EQ(route().route[1]->title, "Bolshoi");
        EXPECT_EQ(route().route[2]->trueType, "Tag");
        EXPECT_EQ(route().ratingPriority, 73);
        EXPECT_EQ(route().anglePriority, 1);
    }

    // The window closes and the application starts again on the same data and credential store.
    void restart() {
        // stop() leaves the data directory and the stored token alone, so this start can log in by
        // itself.
        stop();
        start();
    }
    void waitForMainScreens() {
        ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; })) << "the main screens did not open";
        drainEvents();
    }
    void logInByForm(const std::string& userName) {
        // Sets only the log-in answer. The profile answer has to come from an earlier signIn(),
        // and the application must be on the log-in screen, which the assertion checks.
        server.answerTarget(
            "/api/auth/login",
            StubAnswer::json(
                nlohmann::json{{"id", "7"}, {"auth_token", "tok-form"}, {"expires_in", 7200}}.dump()));
        ASSERT_EQ(tabs(), nullptr);
        type(*login->loginField, userName);
        type(*login->passwordField, "long enough");
        login->loginButtonPressed();
        waitForMainScreens();
    }
    static std::filesystem::path storeFile() {
        return platform::foundation::applicationDataDirectory() / "Model.sqlite";
    }
};

TEST_F(KeptRouteTest, TheSameUserLoggedInByTheStoredTokenGetsTheRouteBackInOrderWithItsPriorities) {
    signIn("tok-ann", annProfile());
    compose();
    // Copied as JSON before the restart, because the route object goes away with its application.
    const std::vector<nlohmann::json> composed = stopsJson(route());

    restart();
    waitForMainScreens();
    EXPECT_EQ(stopsJson(route()), composed) << "every stop with its whole record, in order";
    EXPECT_EQ(route().ratingPriority, 73);
    EXPECT_EQ(route().anglePriority, 1);
    EXPECT_EQ(editorRows(), 3) << "the editor shows it";
    PropertiesTableViewController* routeEditor = editor();
    ASSERT_TRUE(routeEditor != nullptr);
    // Compares addresses, not contents: the kept stops must be filled into the object the screens
    // share, or an edit on one screen would be lost to the others.
    EXPECT_EQ(routeEditor->route.get(), &route()) << "still the one route every screen holds";

    // A change after the route came back is kept as well.
    routeEditor->commitEditingStyle(routeEditor->tableView(), ui::TableViewCell::EditingStyle::Delete,
                                    {0, 0});
    restart();
    waitForMainScreens();
    ASSERT_EQ(route().route.size(), 2U);
    EXPECT_EQ(stopsJson(route()), std::vector<nlohmann::json>(composed.begin() + 1, composed.end()));
}

TEST_F(KeptRouteTest, ALogOutOrALogInThroughTheFormStartsEmptyAndKeepsNothing) {
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"log-out",
         [this] {
             PeregraTabBarViewController* shown = tabs();
             ASSERT_TRUE(shown != nullptr);
             // Holding a share keeps the route alive after the log-out has closed the screens, so
             // its emptying can still be checked.
             const std::shared_ptr<DBRoute> held = shown->routePlaces;
             profile()->logoutButtonPressed();
             EXPECT_TRUE(held->route.empty()) << "a log-out ends with an empty route";
             // The log-out finishes through the event loop, and the form can be used only once the
             // main screens are gone.
             ASSERT_TRUE(waitUntil([&] { return tabs() == nullptr; }));
         }},
        {"the window closes, and the next start has no token",
         [this] {
             stop();
             // The token is removed between the two runs, so the closing run still had it and the
             // next one has to show the form.
             removeStoredToken();
             start();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signIn("tok-ann", annProfile());
        compose();
        c.leave();
        // The name is the one the route was composed under, so an empty route here is due to the
        // way of logging in, not to a different user.
        logInByForm("ann");
        EXPECT_TRUE(route().route.empty());
        // The priority has no value at all, which is not the same as zero.
        EXPECT_FALSE(route().ratingPriority);
        restart();  // the form's log-in left its token: this start logs in by it
        waitForMainScreens();
        EXPECT_TRUE(route().route.empty()) << "nothing was kept";
        stop();
    }
}

TEST_F(KeptRouteTest, AnotherUserSeesNothingAndTheRouteWaitsForItsOwner) {
    signIn("tok-ann", annProfile());
    compose();
    const std::vector<nlohmann::json> composed = stopsJson(route());
    stop();

    // signIn() replaces both the stored token and the profile answer, so the next start belongs to
    // bob, on the same data directory.
    signIn("tok-bob", profileJson("bob", nlohmann::json::array({place("3", "Arbat")})));
    EXPECT_TRUE(route().route.empty());
    EXPECT_FALSE(route().ratingPriority);
    // Gives bob a kept route of his own. The two starts below then show that neither user's route
    // has overwritten the other's.
    profile()->addFavoritePlaceToRoute(0);
    stop();

    signIn("tok-ann", annProfile());
    EXPECT_EQ(stopsJson(route()), composed);
    stop();
    signIn("tok-bob", profileJson("bob", nlohmann::json::array({place("3", "Arbat")})));
    ASSERT_EQ(route().route.size(), 1U);
    EXPECT_EQ(route().route[0]->title, "Arbat");
}

TEST_F(KeptRouteTest, AKeptRouteThatCannotBeReadGivesOneLineAndAnEmptyRoute) {
    struct Case {
        const char* what;
        const char* text;
    };
    // The first text is JSON cut off inside a string, so it can't be parsed. The second is valid
    // JSON, but names bob in a record that ann's start will read.
    const Case cases[] = {
        {"torn", R"({"userName":"ann","route":{"route":[{"type":"unkn)"},
        {"another user's", R"({"userName":"bob","route":{"route":[]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signIn("tok-ann", annProfile());
        compose();
        // The application is stopped before its store is edited from outside, so it can't write
        // the good route back over the damaged text.
        stop();
        // Without a WHERE clause the update reaches every kept route in the table. The text goes
        // between single quotes as it is, so a new case must not contain one.
        RawDatabase(storeFile())
            .execute(std::string("UPDATE \"RouteDraftModel\" SET route = '") + c.text + "'");

        // Created before start(), so it is already listening when the kept route is read.
        DiagnosticLines lines;
        start();
        waitForMainScreens();
        EXPECT_TRUE(route().route.empty());
        EXPECT_FALSE(route().ratingPriority);
        // Counts only the lines with this prefix, so other diagnostics don't disturb the result.
        // Exactly one also rules out a repeated report.
        EXPECT_EQ(std::count_if(lines.lines().begin(), lines.lines().end(), isIgnoredLine), 1);
        EXPECT_EQ(editorRows(), 0);
        stop();
    }
}

}  // namespace
}  // namespace peregra::test
