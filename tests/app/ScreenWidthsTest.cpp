// Every main screen at the widths of a small phone, a common phone, a large phone and a desktop
// window: the controls the user sees stay inside the window and clear of each other.
//
// The rule: a control is a leaf widget that takes input or shows text (a label or plain Qt label
// with text, a text field, a button, a switch, a slider, a segmented control, a picker). Views
// that only hold others, draw pictures or draw the map are containers, so the map under its
// buttons is no overlap. A control's rectangle is cut by the lists and scroll views it sits in
// (a row half scrolled away shows half); what is left must lie inside the window and inside every
// other container it sits in (a control sticking out of its card is cut off), no two controls
// may overlap, and a label that wraps without a limit is tall enough for its text. Columns of the
// phone's width (the log-in and sign-up forms, the profile editor's picture) stay centred.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/EditProfileViewController.h"
#include "account/LoginViewController.h"
#include "account/ProfileView.h"
#include "account/ProfileViewController.h"
#include "account/SignUpViewController.h"
#include "app/MainScreens.h"
#include "model/CodableCoord.h"
#include "model/CoordinateBounds.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/UserDefaultsKeys.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/SearchViewController.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/keychain/Keychain.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/EncodedPath.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routing/MyMapViewController.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteDescriptionViewController.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"
#include "store/CoreDataManager.h"
#include "support/Screenshots.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::StubAnswer;
using Tabs = PeregraTabBarViewController;

bool isControl(const QWidget& widget) {
    // A label of blank lines only keeps room free (an action sheet's message under its controls).
    if (const auto* label = qobject_cast<const ui::Label*>(&widget)) {
        return !QString::fromStdString(label->text()).trimmed().isEmpty();
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return !label->text().trimmed().isEmpty();
    return qobject_cast<const ui::TextField*>(&widget) != nullptr ||
           qobject_cast<const ui::Control*>(&widget) != nullptr ||
           qobject_cast<const ui::PickerView*>(&widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr;
}

// Containers that show part of what they hold and move it underneath, with their viewports.
bool scrolls(const QWidget& widget) {
    const auto scroller = [](const QWidget* candidate) {
        return qobject_cast<const ui::ScrollView*>(candidate) != nullptr ||
               qobject_cast<const ui::TableView*>(candidate) != nullptr ||
               qobject_cast<const QAbstractScrollArea*>(candidate) != nullptr;
    };
    return scroller(&widget) || (widget.parentWidget() != nullptr && scroller(widget.parentWidget()));
}

std::string describe(const QWidget& widget) {
    std::ostringstream out;
    out << widget.metaObject()->className();
    if (!widget.objectName().isEmpty()) out << " '" << widget.objectName().toStdString() << "'";
    if (const auto* label = qobject_cast<const ui::Label*>(&widget)) out << " \"" << label->text() << "\"";
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) out << " \"" << label->text().toStdString() << "\"";
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        out << " \"" << button->text().toStdString() << "\"";
    }
    if (const auto* button = qobject_cast<const ui::Button*>(&widget)) out << " \"" << button->title() << "\"";
    return out.str();
}

std::string describe(const QRect& rect) {
    std::ostringstream out;
    out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
    return out.str();
}

struct Shown {
    const QWidget* widget;
    QRect rect;  // in the window, cut by the lists it sits in
};

// Finds the controls under `widget` that the user sees and the faults of where they sit.
void collect(const QWidget& window, const QWidget& widget, std::vector<Shown>& shown,
             std::vector<std::string>& faults) {
    for (const QObject* child : widget.children()) {
        const auto* sub = qobject_cast<const QWidget*>(child);
        if (sub == nullptr || sub->isWindow() || !sub->isVisibleTo(&window)) continue;
        if (!isControl(*sub)) {
            collect(window, *sub, shown, faults);
            continue;
        }
        QRect rect(sub->mapTo(&window, QPoint(0, 0)), sub->size());
        if (rect.isEmpty()) continue;
        bool scrolledAway = false;
        for (const QWidget* outer = sub->parentWidget(); outer != nullptr && outer != &window;
             outer = outer->parentWidget()) {
            const QRect area(outer->mapTo(&window, QPoint(0, 0)), outer->size());
            if (scrolls(*outer)) {
                rect = rect.intersected(area);
                if (rect.isEmpty()) {
                    scrolledAway = true;
                    break;
                }
            } else if (!area.contains(rect)) {
                faults.push_back(describe(*sub) + " at " + describe(rect) + " is cut off by " + describe(*outer) +
                                 " at " + describe(area));
            }
        }
        if (scrolledAway) continue;
        if (const auto* label = qobject_cast<const ui::Label*>(sub); label != nullptr && label->numberOfLines() == 0) {
            const double needed = label->sizeThatFits(label->width()).height();
            if (needed > label->height() + 1) {
                faults.push_back(describe(*sub) + " at " + describe(rect) + " needs " +
                                 std::to_string(qRound(needed)) + " points of height");
            }
        }
        if (!window.rect().contains(rect)) {
            faults.push_back(describe(*sub) + " at " + describe(rect) + " is outside the window");
        }
        shown.push_back(Shown{sub, rect});
    }
}

// The faults of the window as it is shown now; empty when every control fits.
std::vector<std::string> layoutFaults(const QWidget& window) {
    test::drainEvents();
    std::vector<Shown> shown;
    std::vector<std::string> faults;
    // What a screen presents over the others (a sheet, an alert) is what the user works with;
    // the screens under it are covered.
    const QWidget* top = &window;
    for (const QObject* child : window.children()) {
        const auto* host = qobject_cast<const QWidget*>(child);
        if (host != nullptr && host->objectName() == "presentationHost" && host->isVisibleTo(&window)) top = host;
    }
    collect(window, *top, shown, faults);
    for (std::size_t a = 0; a < shown.size(); ++a) {
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            const QRect common = shown[a].rect.intersected(shown[b].rect);
            if (common.isEmpty()) continue;
            faults.push_back(describe(*shown[a].widget) + " at " + describe(shown[a].rect) + " overlaps " +
                             describe(*shown[b].widget) + " at " + describe(shown[b].rect));
        }
    }
    if (shown.empty()) faults.push_back("no control is shown");
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

struct WindowSize {
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, const WindowSize& size) {
    return out << size.width << "x" << size.height;
}

// A walk from the casino down to the harbour and up to the palace.
const std::vector<platform::maps::Coordinate> walk{
    {43.73940, 7.42760}, {43.73850, 7.42700}, {43.73760, 7.42580}, {43.73640, 7.42480}, {43.73560, 7.42330},
    {43.73470, 7.42230}, {43.73380, 7.42150}, {43.73280, 7.42080}, {43.73200, 7.42020}, {43.73140, 7.41970}};

nlohmann::json placeJson(int n, const std::string& title, double latitude, double longitude) {
    return {{"id", "p" + std::to_string(n)},
            {"title", title},
            {"coordinates", std::to_string(latitude) + " " + std::to_string(longitude)},
            {"address", "Avenue de la Costa, " + std::to_string(n)},
            {"description", "A place of the city worth a detour, with a description long enough to wrap "
                            "over more than one line on a small phone"},
            {"rating", 9.5 - n / 10.0}};
}

// Places with short and long titles, near the harbour.
std::string placesJson() {
    nlohmann::json places = nlohmann::json::array();
    const std::vector<std::string> titles{"Casino",
                                          "The Oceanographic Museum and Aquarium of the principality",
                                          "Port Hercule",
                                          "Prince's Palace",
                                          "Jardin Exotique",
                                          "Saint Nicholas Cathedral",
                                          "Larvotto Beach"};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        places.push_back(placeJson(n, titles[i], walk[i].latitude, walk[i].longitude));
    }
    return places.dump();
}

// The application as it starts, on the log-in screen, with the route server and the directions
// service played by stubs.
class MainScreensFixture : public ::testing::Test {
protected:
    void start(const WindowSize& size) {
        ui::View::setAnimationsEnabled(false);
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(data_.path());
        platform::location::LocationManager::useNoSource();
        AppSettings settings;
        test::setRouteServer(settings, server.baseURL());
        settings.directionsServiceBaseURL = directions.baseURL();
        settings.navigationLinkBaseURL = "http://127.0.0.1:11";
        settings.mapKitAPIKey = "maps-key";
        settings.placesAPIKey = "places-key";
        settings.googleDirectionAPIKey = "directions-key";
        server.answerTarget("/api/auth/login",
                            StubAnswer::json(R"({"id":"42","auth_token":"layout-token","expires_in":7200})"));
        nlohmann::json profile = {{"userName", "Marguerite-Antoinette de la Rochefoucauld"},
                                  {"name", "Marguerite"},
                                  {"surname", "de la Rochefoucauld"},
                                  {"birthDate", "1990-05-17T00:00:00"},
                                  {"places", nlohmann::json::parse(placesJson())},
                                  {"routes", nlohmann::json::array()}};
        server.answerTarget("/api/profile/home", StubAnswer::json(profile.dump()));
        server.answerTarget("/api/profile/updateroute", StubAnswer::json("{}"));
        server.answerTarget("/api/places/20/1", StubAnswer::json(placesJson()));
        server.answerTarget("/api/places/20/21", StubAnswer::json("[]"));
        server.answerTarget("/api/places/tag/museum", StubAnswer::json(placesJson()));
        server.answerTarget("//api/route/50/50", StubAnswer::json("[]"));

        ui::Application& application =
            ui::Application::makeShared(std::make_unique<AppDelegate>(settings, CoreDataManager::shared()));
        application.setURLOpener([](const std::string&) { return true; });
        loadMainInterface(application, makeAppServices(settings, application));
        window().setSize(size.width, size.height);
        window().makeKeyAndVisible();
        test::drainEvents();
    }

    void TearDown() override {
        if (!ui::Application::shared()) return;
        window().setRootViewController(nullptr);
        test::drainEvents();
        ui::Application::resetShared();
        test::drainEvents();
        bool removed = false;
        platform::keychain::Keychain::shared().remove(std::string(toText(UserDefaultsKeys::token)),
                                                      [&](const auto&) { removed = true; });
        test::waitUntil([&] { return removed; });
        platform::location::LocationManager::useSystemSource();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }

    static ui::Window& window() { return ui::Application::shared()->window(); }

    // Checks the window as shown now, and keeps a picture of it when pictures are on. `centred`
    // are the pieces of a column that stays in the middle of the window.
    void check(const std::string& screen, const std::vector<const QWidget*>& centred = {}) {
        const std::string name = screen + "-" + std::to_string(window().width());
        SCOPED_TRACE(name);
        std::vector<std::string> faults = layoutFaults(window());
        for (const QWidget* piece : centred) {
            const QRect rect(piece->mapTo(&window(), QPoint(0, 0)), piece->size());
            const int left = rect.left();
            const int right = window().width() - (rect.left() + rect.width());
            if (std::abs(left - right) > 1) {
                faults.push_back(describe(*piece) + " at " + describe(rect) + " is off the middle: " +
                                 std::to_string(left) + " points at its left, " + std::to_string(right) +
                                 " at its right");
            }
        }
        EXPECT_TRUE(faults.empty()) << name << ":" << joined(faults);
        if (const auto directory = test::shotsDirectory()) {
            EXPECT_TRUE(test::saveShot(window(), *directory, name));
        }
    }

    LoginViewController& login() const {
        auto* screen = dynamic_cast<LoginViewController*>(window().rootViewController());
        if (screen == nullptr) std::abort();
        return *screen;
    }
    Tabs* tabs() const { return dynamic_cast<Tabs*>(login().presentedViewController()); }
    // The main tab bar, which the caller has waited for.
    Tabs& mainTabs() const {
        Tabs* shown = tabs();
        if (shown == nullptr) std::abort();
        return *shown;
    }
    ui::NavigationController& stack(int tab) const {
        const auto& screens = mainTabs().viewControllers();
        auto* navigation = dynamic_cast<ui::NavigationController*>(screens.at(static_cast<std::size_t>(tab)).get());
        if (navigation == nullptr) std::abort();
        return *navigation;
    }
    template <typename Screen>
    Screen* top(int tab) const {
        return dynamic_cast<Screen*>(stack(tab).topViewController());
    }
    void selectTab(int tab) {
        QTest::mouseClick(mainTabs().tabButton(tab), Qt::LeftButton);
        test::drainEvents();
    }
    void back(int tab) {
        stack(tab).popViewController(false);
        test::drainEvents();
    }

    std::vector<const QWidget*> loginColumn() const {
        const LoginViewController& screen = login();
        return {screen.loginField, screen.passwordField, screen.loginButton, screen.signUpButton};
    }

    // Logs in with the form; the main tab bar opens on the profile with its places.
    ProfileViewController* logIn() {
        login().loginField->setText("marguerite");
        login().passwordField->setText("secret words");
        login().fieldEditingDidEnd(*login().passwordField);
        QTest::mouseClick(login().loginButton->qButton(), Qt::LeftButton);
        if (!test::waitUntil([&] { return tabs() != nullptr; })) return nullptr;
        test::drainEvents();
        auto* profile = dynamic_cast<ProfileViewController*>(stack(Tabs::profileTab).rootViewController());
        if (profile == nullptr || !test::waitUntil([&] { return profile->tableView->numberOfRowsInSection(0) > 0; })) {
            return nullptr;
        }
        return profile;
    }

    // Puts three stops into the route and selects go: the map draws the route.
    MyMapViewController* drawRoute() {
        DBRoute& route = *mainTabs().routePlaces;
        for (std::size_t i : {0U, 3U, 9U}) {
            auto stop = std::make_shared<PlaceRoute>();
            stop->type = "unknown";
            stop->id = std::to_string(walk[i].latitude) + " " + std::to_string(walk[i].longitude);
            stop->coordinates = PlaceCoordinates::fromText(stop->id);
            stop->title =
                i == 3 ? "The Oceanographic Museum and Aquarium of the principality" : "Stop " + std::to_string(i);
            stop->address = "Avenue de la Costa";
            stop->trueType = "PlaceModel";
            stop->trueID = "stop " + std::to_string(i);
            route.route.push_back(stop);
        }
        route.ratingPriority = 50;
        route.anglePriority = 50;
        nlohmann::json answer = {
            {"status", "OK"},
            {"routes",
             {{{"overview_polyline", {{"points", platform::maps::EncodedPath::encode(walk)}}},
               {"bounds",
                {{"northeast", {{"lat", 43.7400}, {"lng", 7.4282}}},
                 {"southwest", {{"lat", 43.7310}, {"lng", 7.4192}}}}},
               {"legs",
                {{{"distance", {{"value", 640}}}, {"duration", {{"value", 480}}}},
                 {{"distance", {{"value", 910}}}, {"duration", {{"value", 700}}}}}}}}}};
        directions.enqueue(StubAnswer::json(answer.dump()));
        selectTab(Tabs::goTab);
        auto* map = top<MyMapViewController>(Tabs::mapTab);
        if (map == nullptr || !test::waitUntil([&] { return map->coordinateBounds.has_value(); })) return nullptr;
        test::drainEvents();
        return map;
    }

    test::StubHttpServer server;
    test::StubHttpServer directions;

private:
    test::TempDir data_;
    std::filesystem::path previousDataDirectory_;
};

class ScreenWidthsTest : public MainScreensFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override { start(GetParam()); }
};

const std::vector<WindowSize> sizes{{360, 640}, {390, 844}, {430, 844}, {1280, 800}};

TEST_P(ScreenWidthsTest, EveryMainScreenKeepsItsControlsInsideTheWindowAndApart) {
    ASSERT_EQ(window().size(), QSize(GetParam().width, GetParam().height));
    check("login", loginColumn());

    // The sign-up form with every field's message shown.
    ASSERT_TRUE(login().performSegue(LoginViewController::signUpSegue));
    test::drainEvents();
    auto* form = dynamic_cast<ui::NavigationController*>(login().presentedViewController());
    ASSERT_NE(form, nullptr);
    auto* signUp = dynamic_cast<SignUpViewController*>(form->topViewController());
    ASSERT_NE(signUp, nullptr);
    for (ui::TextField* field : {signUp->loginField, signUp->passwordField, signUp->confirmField, signUp->emailField}) {
        field->setText(field == signUp->confirmField ? "other" : "x");
        signUp->validateField(*field);
    }
    check("sign-up", {signUp->loginField, signUp->passwordField, signUp->confirmField, signUp->emailField,
                      signUp->registerButton});
    login().dismiss(false);
    test::drainEvents();

    ProfileViewController* profile = logIn();
    ASSERT_NE(profile, nullptr) << "the main screens did not open";
    check("profile");

    QTest::mouseClick(profile->profileView->editButton->qButton(), Qt::LeftButton);
    test::drainEvents();
    auto* editor = top<EditProfileViewController>(Tabs::profileTab);
    ASSERT_NE(editor, nullptr);
    check("profile-editor", {editor->profileAvatar});
    back(Tabs::profileTab);

    selectTab(Tabs::searchTab);
    auto* search = top<SearchViewController>(Tabs::searchTab);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return search->tableView->numberOfRowsInSection(0) >= 7; }));
    check("search");

    search->tableView->userTapRow({0, 1});
    test::drainEvents();
    ASSERT_NE(top<PlaceDescriptionViewController>(Tabs::searchTab), nullptr);
    check("place-description");
    back(Tabs::searchTab);

    QTest::mouseClick(search->switcher->segmentButton(SearchViewController::tagsSegment), Qt::LeftButton);
    test::drainEvents();
    check("search-tags");
    search->tableView->userTapRow({0, 2});  // "Museum"
    test::drainEvents();
    auto* tagPlaces = top<TagPlacesTableViewController>(Tabs::searchTab);
    ASSERT_NE(tagPlaces, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return tagPlaces->places.size() == 7; }));
    check("tag-places");
    back(Tabs::searchTab);

    MyMapViewController* map = drawRoute();
    ASSERT_NE(map, nullptr) << "no route drawn";
    check("map");

    selectTab(Tabs::editorTab);
    auto* routeEditor = top<PropertiesTableViewController>(Tabs::editorTab);
    ASSERT_NE(routeEditor, nullptr);
    check("route-editor");
    routeEditor->navigationItem().leftBarButtonItem()->trigger();
    test::drainEvents();
    ASSERT_NE(routeEditor->propertiesSheet(), nullptr);
    check("route-properties");
    routeEditor->propertiesSheet()->dismiss(false);
    test::drainEvents();

    // The drawn route as a favourite, opened from the profile.
    auto kept = DBRoute::copyOf(*map->responseRoute);
    kept->polylinePoints = map->polylinePoints;
    kept->coordBounds = std::make_shared<CoordinateBounds>(*map->coordinateBounds);
    kept->legs = map->legs;
    kept->rating = 8;
    profile->user()->routes.push_back(kept);
    selectTab(Tabs::profileTab);
    QTest::mouseClick(profile->profileView->tabs->segmentButton(1), Qt::LeftButton);
    test::drainEvents();
    profile->tableView->userTapRow({0, 0});
    test::drainEvents();
    ASSERT_NE(top<RouteDescriptionViewController>(Tabs::profileTab), nullptr);
    check("route-description");
}

INSTANTIATE_TEST_SUITE_P(Widths, ScreenWidthsTest, ::testing::ValuesIn(sizes),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

// Screens already shown follow the window as the user drags it wider and narrower.
class ScreenResizeTest : public MainScreensFixture {
protected:
    void SetUp() override { start(WindowSize{390, 844}); }

    // Resizes the window to the small phone, the large phone and the desktop size, checking
    // each; the next screen opens in the desktop window.
    void resizeAndCheck(const std::string& screen, const std::function<std::vector<const QWidget*>()>& centred = {}) {
        for (const WindowSize& size : {sizes[0], sizes[2], sizes[3]}) {
            window().setSize(size.width, size.height);
            check(screen + "-resized", centred ? centred() : std::vector<const QWidget*>{});
        }
    }
};

TEST_F(ScreenResizeTest, ShownScreensFollowTheWindowAsItResizes) {
    resizeAndCheck("login", [this] { return loginColumn(); });

    ProfileViewController* profile = logIn();
    ASSERT_NE(profile, nullptr) << "the main screens did not open";
    resizeAndCheck("profile");

    selectTab(Tabs::searchTab);
    auto* search = top<SearchViewController>(Tabs::searchTab);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return search->tableView->numberOfRowsInSection(0) >= 7; }));
    search->tableView->userTapRow({0, 1});
    test::drainEvents();
    ASSERT_NE(top<PlaceDescriptionViewController>(Tabs::searchTab), nullptr);
    resizeAndCheck("place-description");

    ASSERT_NE(drawRoute(), nullptr) << "no route drawn";
    resizeAndCheck("map");
}

}  // namespace
}  // namespace peregra
