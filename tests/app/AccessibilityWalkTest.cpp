// Assistive technology's view of every screen: walking the window's accessible tree, each
// element the user can act on has a name, and the names are the ones a user hears for it
// (buttons by their titles, icon buttons by their purpose, tab items by their titles, cards by
// title, rating and address).
#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>
#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MainInterfaceFixture.h"
#include "account/EditProfileViewController.h"
#include "account/ProfileView.h"
#include "account/SignUpViewController.h"
#include "model/DBRoute.h"
#include "model/DBUser.h"
#include "places/SearchViewController.h"
#include "platform/mapview/MapView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "routing/MyMapViewController.h"
#include "routing/PropertiesTableViewController.h"
#include "support/RecordBuilders.h"

namespace peregra::test {
namespace {

using Tabs = PeregraTabBarViewController;

struct Element {
    QAccessible::Role role;
    QString name;
    bool interactive;
    QString where;  // the widgets down to it, for the failure message
};

bool actedOn(QAccessibleInterface& element) {
    static const std::set<QAccessible::Role> roles = {
        QAccessible::PushButton, QAccessible::CheckBox,      QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::SpinBox,    QAccessible::Slider,        QAccessible::Dial,        QAccessible::PageTab,
        QAccessible::ListItem,   QAccessible::EditableText,  QAccessible::Link,        QAccessible::MenuItem,
        QAccessible::ButtonMenu, QAccessible::ButtonDropDown};
    return roles.contains(element.role()) || element.state().focusable;
}

QString describe(QAccessibleInterface& element) {
    QObject* object = element.object();
    if (object == nullptr) return QStringLiteral("?");
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty()) text += QLatin1Char('#') + object->objectName();
    return text;
}

// What is shown, depth first; hidden parts (other tabs, covered screens) are left out.
void walk(QAccessibleInterface* element, const QString& where, std::vector<Element>& found, int depth = 0) {
    if (element == nullptr || !element->isValid() || depth > 80 || element->state().invisible) return;
    const QString here =
        where.isEmpty() ? describe(*element) : where + QStringLiteral(" > ") + describe(*element);
    found.push_back(Element{element->role(), element->text(QAccessible::Name), actedOn(*element), here});
    for (int index = 0; index < element->childCount(); ++index)
        walk(element->child(index), here, found, depth + 1);
}

std::vector<Element> elementsOf(QWidget& window) {
    std::vector<Element> found;
    walk(QAccessible::queryAccessibleInterface(&window), {}, found);
    return found;
}

// The screen's name heard for each element of `role`.
std::vector<std::string> namesWithRole(const std::vector<Element>& elements, QAccessible::Role role) {
    std::vector<std::string> names;
    for (const Element& element : elements) {
        if (element.role == role) names.push_back(element.name.toStdString());
    }
    return names;
}

class AccessibilityWalkTest : public MainInterfaceTest {
protected:
    // Walks the window as it shows now: every element the user acts on has a name, and each of
    // `expected` (role, name) is among them.
    void checkScreen(const std::string& screen,
                     const std::vector<std::pair<QAccessible::Role, std::string>>& expected) {
        SCOPED_TRACE(screen);
        drainEvents();
        const std::vector<Element> elements = elementsOf(window());
        QStringList unnamed;
        int interactive = 0;
        for (const Element& element : elements) {
            if (!element.interactive) continue;
            ++interactive;
            if (element.name.trimmed().isEmpty())
                unnamed.append(QStringLiteral("role 0x%1 at %2").arg(element.role, 0, 16).arg(element.where));
        }
        EXPECT_TRUE(unnamed.isEmpty()) << screen << ": elements without a name:\n"
                                       << unnamed.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(interactive, 0) << "the walk met nothing to act on";
        for (const auto& [role, name] : expected) {
            const std::vector<std::string> names = namesWithRole(elements, role);
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
                << "no element of role 0x" << std::hex << role << " named \"" << name << "\"";
        }
    }

    static void keepRoute(ProfileViewController& screen, std::shared_ptr<DBRoute> route) {
        if (const std::shared_ptr<DBUser> user = screen.user()) user->routes.push_back(std::move(route));
        screen.tableView->reloadData();
    }

    void compose(std::vector<std::shared_ptr<PlaceRoute>> stops) const {
        PeregraTabBarViewController* shown = tabs();
        if (shown != nullptr && shown->routePlaces) shown->routePlaces->route = std::move(stops);
    }

    void selectTab(int index) {
        tabs()->userSelectTab(index);
        drainEvents();
    }
};

TEST_F(AccessibilityWalkTest, TheLogInAndSignUpScreensNameEveryControl) {
    start();
    checkScreen("log-in", {{QAccessible::PushButton, "Log In"}, {QAccessible::PushButton, "Sign Up"}});

    ASSERT_TRUE(login->performSegue(LoginViewController::signUpSegue));
    drainEvents();
    ASSERT_NE(login->presentedViewController(), nullptr);
    checkScreen("sign-up", {{QAccessible::PushButton, "Register"}});
}

TEST_F(AccessibilityWalkTest, TheMainScreensNameEveryControlAndCard) {
    signIn();
    ProfileViewController* profileScreen = profile();
    ASSERT_NE(profileScreen, nullptr);
    keepRoute(*profileScreen, routeOf({placeStop("Gorky Park"), placeStop("Old Arbat")}, 7));

    const std::vector<std::pair<QAccessible::Role, std::string>> tabItems = {
        {QAccessible::PageTab, "Profile"},
        {QAccessible::PageTab, "Search"},
        {QAccessible::PageTab, "Play"},
        {QAccessible::PageTab, "Map"},
        {QAccessible::PageTab, "Route"}};
    auto with = [&tabItems](std::vector<std::pair<QAccessible::Role, std::string>> own) {
        own.insert(own.end(), tabItems.begin(), tabItems.end());
        return own;
    };

    // The profile: its two lists, the favourite places as cards (an unrated place without an
    // address is read by its title alone), the routes by their ends and rating.
    checkScreen("profile, places", with({{QAccessible::PushButton, "Edit"},
                                         {QAccessible::PushButton, "Log out"},
                                         {QAccessible::PageTab, "Places"},
                                         {QAccessible::PageTab, "Routes"},
                                         {QAccessible::ListItem, "Gorky Park, 4.5, Krymsky Val 9"},
                                         {QAccessible::ListItem, "Old Arbat"}}));
    QTest::mouseClick(profileScreen->profileView->tabs->segmentButton(1), Qt::LeftButton);
    checkScreen("profile, routes", with({{QAccessible::ListItem, "Gorky Park to Old Arbat, 7"}}));

    ASSERT_TRUE(profileScreen->performSegue(ProfileViewController::editProfileSegue));
    checkScreen("profile editor", {{QAccessible::PushButton, "Cancel"},
                                   {QAccessible::EditableText, "User name"},
                                   {QAccessible::EditableText, "Date of Birth"}});
    // The birth date edited: its date picker and bar stand in for the keyboard.
    auto* profileEditor =
        dynamic_cast<EditProfileViewController*>(stackOf(Tabs::profileTab)->topViewController());
    ASSERT_NE(profileEditor, nullptr);
    ASSERT_TRUE(profileEditor->birthDate);
    ASSERT_TRUE(profileEditor->birthDate->becomeFirstResponder());
    checkScreen("profile editor, birth date", {{QAccessible::PushButton, "Done"}});
    profileEditor->birthDate->resignFirstResponder();
    stackOf(Tabs::profileTab)->popViewController(false);

    // Search: the bar's field and picker button, the two segments, the page of places.
    selectTab(Tabs::searchTab);
    auto* search = rootOf<SearchViewController>(Tabs::searchTab);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(waitUntil([&] { return search->tableView->numberOfRowsInSection(0) == 3; }));
    checkScreen("search, places", with({{QAccessible::PageTab, "Places"},
                                        {QAccessible::PageTab, "Tags"},
                                        {QAccessible::PushButton, "Pick a place"},
                                        {QAccessible::ListItem, "Bolshoi Theatre, 4.8, Teatralnaya 1"},
                                        {QAccessible::ListItem, "Sparrow Hills"}}));

    // A place's description, opened from the list.
    search->tableView->userTapRow({0, 0});
    drainEvents();
    checkScreen("place description",
                {{QAccessible::PushButton, "Add"}, {QAccessible::PushButton, "Favorite"}});
    stackOf(Tabs::searchTab)->popViewController(false);
    drainEvents();

    // The tags and a tag's list.
    QTest::mouseClick(search->switcher->segmentButton(1), Qt::LeftButton);
    drainEvents();
    checkScreen("search, tags", with({{QAccessible::ListItem, "Trending"}}));
    server.enqueue(
        StubAnswer::json(nlohmann::json::array({place("21", "Red Square", 4.9, "Red Square 1")}).dump()));
    search->tableView->userTapRow({0, 0});
    ASSERT_TRUE(waitUntil([&] {
        auto* top = stackOf(Tabs::searchTab)->topViewController();
        auto* list = dynamic_cast<ui::TableViewController*>(top);
        return list != nullptr && list->tableView().numberOfRowsInSection(0) == 1;
    }));
    checkScreen("tag places", {{QAccessible::ListItem, "Red Square, 4.9, Red Square 1"}});
    stackOf(Tabs::searchTab)->popViewController(false);

    // The map: its icon buttons by their purpose (the map as it shows once a position came).
    selectTab(Tabs::mapTab);
    auto* map = rootOf<MyMapViewController>(Tabs::mapTab);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->mapView.data(), nullptr);
    map->mapView->setHidden(false);
    checkScreen("map", with({{QAccessible::PushButton, "My location"}}));
    // The hand-off button, whether or not it shows before a route is drawn.
    ASSERT_NE(map->googleButton(), nullptr);
    QAccessibleInterface* handOff = QAccessible::queryAccessibleInterface(map->googleButton());
    ASSERT_NE(handOff, nullptr);
    EXPECT_EQ(handOff->role(), QAccessible::PushButton);
    EXPECT_EQ(handOff->text(QAccessible::Name).toStdString(), "Navigate");
    // The rating asked for when a route is kept.
    map->showRatingPicker();
    checkScreen("rating", {{QAccessible::Dialog, "Please rate the route"},
                           {QAccessible::SpinBox, "Rating"},
                           {QAccessible::PushButton, "Done"}});
    ASSERT_NE(map->presentedViewController(), nullptr);
    map->presentedViewController()->dismiss(false);
    drainEvents();

    // The route places editor with two stops, and its properties sheet.
    compose({placeStop("Gorky Park"), tagStop("museums", "Museums")});
    selectTab(Tabs::editorTab);
    auto* editor = rootOf<PropertiesTableViewController>(Tabs::editorTab);
    ASSERT_NE(editor, nullptr);
    checkScreen("route editor", with({{QAccessible::PushButton, "Add place"},
                                      {QAccessible::PushButton, "Route properties"},
                                      {QAccessible::PushButton, "Edit"},
                                      {QAccessible::ListItem, "Museums"}}));
    editor->navigationItem().leftBarButtonItems().front()->trigger();
    ASSERT_NE(editor->propertiesSheet(), nullptr);
    checkScreen("route properties", {{QAccessible::Dialog, "Route properties"},
                                     {QAccessible::CheckBox, "Priorities"},
                                     {QAccessible::Slider, "Rating property"},
                                     {QAccessible::Slider, "Angle property"},
                                     {QAccessible::PushButton, "Done"},
                                     {QAccessible::PushButton, "Cancel"}});
    editor->propertiesSheet()->dismiss(false);
    drainEvents();

    // A kept route's description, opened from the profile's routes.
    selectTab(Tabs::profileTab);
    profileScreen->tableView->userTapRow({0, 0});
    drainEvents();
    checkScreen("route description", {});
}

}  // namespace
}  // namespace peregra::test
