// The simulated keyboard, switched on: a text field taking focus brings it up, giving focus up
// dismisses it, moving between fields keeps it, and each step is announced with the keyboard's
// frame.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// A window with two text fields and the simulated keyboard on. Four observers write what is
// announced into two lists, which a case clears before the step it looks at. The observers are
// registered before the window is shown, so a keyboard that came up by itself would be noticed.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        keyboard::setSimulated(true);
        for (const char* name : {keyboard::willShowNotification, keyboard::didShowNotification,
                                 keyboard::willHideNotification, keyboard::didHideNotification}) {
            observations.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& notification) {
                    heard.push_back(notification.name);
                    // Pushed together with the name, so an entry in one list belongs to the entry
                    // at the same index in the other.
                    frames.push_back(keyboard::frameEnd(notification));
                }));
        }
        first = new TextField(QRectF(20, 100, 200, 30), screen->view());
        second = new TextField(QRectF(20, 150, 200, 30), screen->view());
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        window.activateWindow();
        // The fields need real focus, which Qt gives only in the active window; being visible is
        // not enough.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        window.setRootViewController(nullptr);
        test::drainEvents();
        // The simulation is not tied to this window, so it is switched off for the tests that
        // follow.
        keyboard::setSimulated(false);
    }

    std::vector<NotificationCenter::Observation> observations;
    std::vector<std::string> heard;
    std::vector<QRectF> frames;
    ViewController* screen = new ViewController;
    TextField* first = nullptr;
    TextField* second = nullptr;
    Window window;
};

// Qt may give a window's focus to a widget when the window becomes active. That must not start
// editing, yet a field that was being edited has to go on.
TEST_F(KeyboardTest, TheWindowComingForwardEditsNoFieldButKeepsOneBeingEdited) {
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
    EXPECT_FALSE(keyboard::isShown());
    // Covers the activation in SetUp, which the observers were already listening to.
    EXPECT_TRUE(heard.empty());

    QWidget other;
    other.show();
    // Gives the activation to another window and takes it back, waiting both times; without the
    // waits the checks could run before the windows have changed places. An ASSERT in here leaves
    // the lambda, not the test.
    const auto comeBack = [&] {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    };
    ASSERT_TRUE(first->becomeFirstResponder());
    comeBack();
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(first->lineEdit()->hasFocus());

    ASSERT_TRUE(first->resignFirstResponder());
    comeBack();
    // The field edited last must not be taken up again once it has given up.
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
    EXPECT_FALSE(keyboard::isShown());
}

TEST_F(KeyboardTest, FocusInShowsAndFocusOutHidesWithTheKeyboardsFrame) {
    QTest::mouseClick(first->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_EQ(heard,
              (std::vector<std::string>{keyboard::willShowNotification, keyboard::didShowNotification}));
    // The full width of the window, at its bottom edge.
    const QRectF expected(0, window.height() - keyboard::height, window.width(), keyboard::height);
    // One frame for "will show" and one for "did show".
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0], expected);
    EXPECT_TRUE(keyboard::isShown());

    heard.clear();
    // Asked of the screen's view, not the field: it has to find the field being edited among its
    // subviews, and true says that editing ended.
    EXPECT_TRUE(screen->view()->endEditing(true));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_FALSE(first->lineEdit()->hasFocus());
    EXPECT_EQ(heard,
              (std::vector<std::string>{keyboard::willHideNotification, keyboard::didHideNotification}));
    EXPECT_FALSE(keyboard::isShown());
}

// The handler on Return hands editing straight to the next field. Without a next field it would
// give editing up, and the keyboard would go.
TEST_F(KeyboardTest, MovingToTheNextFieldKeepsTheKeyboardUp) {
    first->setNextField(second);
    first->setShouldReturn([](TextField& field) {
        return field.nextField() != nullptr ? field.nextField()->becomeFirstResponder()
                                            : field.resignFirstResponder();
    });
    ASSERT_TRUE(first->becomeFirstResponder());
    heard.clear();

    QTest::keyClick(first->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_TRUE(second->lineEdit()->hasFocus());
    // The move is announced as showing again, with no hide in between, so a screen can adjust to
    // the new field without the keyboard dropping.
    EXPECT_EQ(heard,
              (std::vector<std::string>{keyboard::willShowNotification, keyboard::didShowNotification}));

    heard.clear();
    QTest::keyClicks(second->lineEdit(), "abc");
    EXPECT_EQ(second->text(), "abc");
    // Typing announces nothing.
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(second->resignFirstResponder());
    EXPECT_EQ(heard.front(), keyboard::willHideNotification);
}

TEST_F(KeyboardTest, ATapOnTheScreenOutsideTheFieldsCanEndEditing) {
    screen->view()->addTapGestureRecognizer([this] { screen->view()->endEditing(true); });
    ASSERT_TRUE(first->becomeFirstResponder());
    heard.clear();
    // Clear of both fields, which end at 220 across and 180 down, so the tap reaches the view with
    // the recognizer.
    QTest::mouseClick(screen->view(), Qt::LeftButton, {}, QPoint(300, 600));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(heard.front(), keyboard::willHideNotification);
}

// A field can go without resigning, because its screen is hidden or because it is deleted. The
// keyboard must come down both times, but just the first is announced.
TEST_F(KeyboardTest, AFieldLeavingTheScreenTakesTheKeyboardDown) {
    // Looked up once and used throughout: the keyboard's view belongs to the window, not to a
    // field, so deleting a field leaves it in place.
    QWidget* keyboardView = window.findChild<QWidget*>(QStringLiteral("keyboard"));
    ASSERT_NE(keyboardView, nullptr);

    // Hidden with its screen: the screen is told.
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(keyboardView->isVisible());
    heard.clear();
    screen->view()->hide();
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(heard.front(), keyboard::willHideNotification);
    EXPECT_FALSE(keyboardView->isVisible());
    // Needed for the second half, as a field on a hidden screen cannot take the focus.
    screen->view()->show();

    // Destroyed: nobody is told, but the keyboard goes.
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_TRUE(keyboardView->isVisible());
    heard.clear();
    delete second;
    // Deleting the field also takes it out of its parent, so the screen will not delete it again;
    // the member must not keep the old address.
    second = nullptr;
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(keyboard::isShown());
    EXPECT_FALSE(keyboardView->isVisible());
}

}  // namespace
}  // namespace peregra::platform::ui
