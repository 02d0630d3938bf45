// The keyboard through the real screens: Tab and Shift+Tab visit the controls in reading order
// (top to bottom, left to right) and nothing else, a disabled control is passed over, the
// focused control shows the focus ring, arrows move within the list and the segments, Space and
// Return press what has the focus.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "MainInterfaceFixture.h"
#include "account/SignUpViewController.h"
#include "model/PlaceRoute.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/SearchViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace peregra::test {
namespace {

using Tabs = PeregraTabBarViewController;

class KeyboardFocusTest : public MainInterfaceTest {
protected:
    // What assistive technology calls the control that has the focus ("" for none, "window"
    // for the window itself).
    std::string focused() const {
        QWidget* widget = QApplication::focusWidget();
        if (widget == nullptr) return "";
        if (widget == &window()) return "window";
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
        return element != nullptr ? element->text(QAccessible::Name).toStdString() : "?";
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window();
        QTest::keyClick(target, key, modifiers);
        drainEvents();
    }
    // The controls that `count` presses of Tab (or Shift+Tab) visit, in turn.
    std::vector<std::string> visit(int count, bool forward = true) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            names.push_back(focused());
        }
        return names;
    }
    static std::vector<std::string> reversed(std::vector<std::string> names) {
        return {names.rbegin(), names.rend()};
    }
    static bool showsRing(QWidget* control) { return ui::FocusRing::ringOf(*control) != nullptr; }
};

TEST_F(KeyboardFocusTest, TheLogInFormIsTabbedInReadingOrderAndSubmittedByReturn) {
    start();
    EXPECT_EQ(focused(), "window") << "nothing is edited before the user asks";

    // The empty form: the log-in button is off and passed over; the order wraps.
    EXPECT_EQ(visit(4), (std::vector<std::string>{"User name", "Password", "Sign Up", "User name"}));
    EXPECT_TRUE(login->loginField->isFirstResponder()) << "Tab into a field edits it";
    EXPECT_TRUE(showsRing(login->loginField->lineEdit()));
    EXPECT_EQ(visit(3, false), (std::vector<std::string>{"Sign Up", "Password", "User name"}));

    // Typing and moving on: the button comes on as the password is left, and Tab goes to it.
    QTest::keyClicks(login->loginField->lineEdit(), "ann");
    press(Qt::Key_Tab);
    QTest::keyClicks(login->passwordField->lineEdit(), "secret");
    EXPECT_EQ(visit(2), (std::vector<std::string>{"Log In", "Sign Up"}));
    EXPECT_FALSE(ui::keyboard::isShown()) << "leaving the fields ends editing";
    EXPECT_TRUE(showsRing(login->signUpButton));
    EXPECT_FALSE(showsRing(login->loginButton));
    EXPECT_EQ(visit(4, false), (std::vector<std::string>{"Log In", "Password", "User name", "Sign Up"}));

    // Return on the focused button presses it: the log-in is sent.
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"login failure":["Invalid username"]})", 400));
    press(Qt::Key_Backtab);
    ASSERT_EQ(focused(), "Log In");
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    EXPECT_EQ(server.requests().front().target, "/api/auth/login");
}

TEST_F(KeyboardFocusTest, ATapNeitherMovesTheFocusNorShowsTheRing) {
    signIn();
    tabs()->userSelectTab(Tabs::searchTab);
    auto* search = rootOf<SearchViewController>(Tabs::searchTab);
    ASSERT_NE(search, nullptr);
    drainEvents();
    QLineEdit* field = search->searchController->searchBar().textField().lineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(focused(), "Search places");
    EXPECT_FALSE(showsRing(field)) << "a tapped field shows its cursor only";
    // A tap on a control acts and leaves the field being edited.
    QTest::mouseClick(search->switcher->segmentButton(1), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(search->switcher->selectedSegmentIndex(), 1);
    EXPECT_EQ(focused(), "Search places");
    EXPECT_FALSE(showsRing(search->switcher));
    // Tab from there shows the ring on the next control: the bar's cancel button, which shows
    // while searching.
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Cancel");
    EXPECT_TRUE(showsRing(QApplication::focusWidget()));
}

TEST_F(KeyboardFocusTest, TheSignUpFormIsTabbedFromItsBarButtonDownAndBack) {
    start();
    ASSERT_TRUE(login->performSegue(LoginViewController::signUpSegue));
    drainEvents();
    // The register button waits for a valid form: not reachable yet. Nothing of the log-in
    // screen underneath takes part.
    const std::vector<std::string> order = {"Cancel", "User name", "Password", "Confirm password", "E-mail"};
    std::vector<std::string> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    EXPECT_EQ(visit(10), twice);
    EXPECT_EQ(visit(5, false),
              (std::vector<std::string>{"Confirm password", "Password", "User name", "Cancel", "E-mail"}));
}

TEST_F(KeyboardFocusTest, TheSearchScreenIsTabbedInReadingOrderAndItsListAndSegmentsTakeArrows) {
    signIn();
    tabs()->userSelectTab(Tabs::searchTab);
    auto* search = rootOf<SearchViewController>(Tabs::searchTab);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(waitUntil([&] { return search->tableView->numberOfRowsInSection(0) == 3; }));
    drainEvents();
    window().setFocus();

    // The bar's cancel button shows from the moment the search field is edited.
    const std::vector<std::string> order = {
        "Pick a place", "Search places", "Cancel", "Places, Tags", "Search results",
        "Profile",      "Search",        "Play",   "Map",          "Route"};
    EXPECT_EQ(visit(static_cast<int>(order.size())), order);
    // Back from the last control: the same controls the other way round, wrapping to the last.
    std::vector<std::string> back = reversed({order.begin(), order.end() - 1});
    back.push_back(order.back());
    EXPECT_EQ(visit(static_cast<int>(order.size()), false), back);

    // To the list: the ring is on its first row; Down moves it, Return opens that place.
    while (focused() != "Search results") press(Qt::Key_Tab);
    ui::TableView& list = *search->tableView;
    ASSERT_EQ(list.indexPathForFocusedRow(), (ui::IndexPath{0, 0}));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(list.indexPathForFocusedRow(), (ui::IndexPath{0, 1}));
    press(Qt::Key_Return);
    auto* description =
        dynamic_cast<PlaceDescriptionViewController*>(stackOf(Tabs::searchTab)->topViewController());
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(description->placeRoute);
    EXPECT_EQ(description->placeRoute->title, "Zaryadye");
    stackOf(Tabs::searchTab)->popViewController(false);
    drainEvents();

    // The segments: Right moves the ring, Space selects the segment under it.
    window().setFocus();
    while (focused() != "Places, Tags") press(Qt::Key_Tab);
    press(Qt::Key_Right);
    EXPECT_EQ(search->switcher->selectedSegmentIndex(), 0) << "moving the ring selects nothing";
    EXPECT_EQ(search->switcher->focusedSegmentIndex(), 1);
    press(Qt::Key_Space);
    EXPECT_EQ(search->switcher->selectedSegmentIndex(), 1);
}

}  // namespace
}  // namespace peregra::test
