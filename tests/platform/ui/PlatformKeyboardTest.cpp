// The keyboard as the platform's input method reports it: what its panel covers of the window,
// how changes of that frame become the keyboard notifications, and, on a platform with no
// on-screen keyboard (the offscreen one, a desktop), that editing a field shows and posts nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DatePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Tests the keyboard's arithmetic from tables, then its effect on a living screen. coveredFrame
// turns the reported panel into the part of the window it covers, and transition turns a change of
// that frame into an ordered list of notifications. The screen fixture listens for the four
// keyboard notifications while fields gain and lose focus in an active window, and compares what
// it heard with what is visible.
TEST(PlatformKeyboardTest, ThePanelBecomesThePartOfTheWindowItCovers) {
    const QRectF phone(0, 0, 390, 844);
    struct Case {
        const char* name;
        bool visible;
        QRectF panel;
        QRectF window;
        // In the window's own coordinates, whereas panel and window share those of the reported
        // area. No value means that nothing is covered.
        std::optional<QRectF> covered;
    };
    const Case cases[] = {
        {"along the bottom", true, QRectF(0, 544, 390, 300), phone, QRectF(0, 544, 390, 300)},
        {"hidden", false, QRectF(0, 544, 390, 300), phone, std::nullopt},
        {"of unknown size", true, QRectF(), phone, std::nullopt},
        {"wider and lower than the window", true, QRectF(-20, 600, 500, 400), phone,
         QRectF(0, 600, 390, 244)},
        {"the window placed inside the reported area", true, QRectF(0, 700, 800, 300),
         QRectF(100, 50, 390, 844), QRectF(0, 650, 390, 194)},
        {"below a window shrunk to make room", true, QRectF(0, 544, 390, 300), QRectF(0, 0, 390, 544),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is cut to the window and then moved by the window's origin. For the window at
        // (100, 50), the panel from y 700 to 1000 overlaps it from 700 to 894, which becomes y 650
        // and height 194. A panel that only touches the window's lower edge, both at 544, covers
        // nothing.
        EXPECT_EQ(keyboard::coveredFrame(c.visible, c.panel, c.window), c.covered);
    }
}

TEST(PlatformKeyboardTest, ChangesOfTheFrameBecomeShowAndHideNotifications) {
    const QRectF low(0, 544, 390, 300);
    // Both frames end at 844, the bottom of the window: 544 + 300 and 480 + 364.
    const QRectF high(0, 480, 390, 364);
    struct Case {
        const char* name;
        std::optional<QRectF> shown;
        std::optional<QRectF> next;
        // Set when another field takes over. It makes an unchanged frame post the show pair again,
        // but posts nothing when there is no keyboard before or after.
        bool again;
        std::vector<std::string> posted;
        QRectF frame;  // of every notification posted
    };
    const std::vector<std::string> show{keyboard::willShowNotification, keyboard::didShowNotification};
    const std::vector<std::string> hide{keyboard::willHideNotification, keyboard::didHideNotification};
    const Case cases[] = {
        {"comes up", std::nullopt, low, false, show, low},
        {"grows", low, high, false, show, high},
        {"stays as it was", low, low, false, {}, {}},
        {"taken over by another field", low, low, true, show, low},
        {"goes, with the frame it had", high, std::nullopt, false, hide, high},
        {"stays away", std::nullopt, std::nullopt, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Notification> posted = keyboard::transition(c.shown, c.next, c.again);
        std::vector<std::string> names;
        // Runs no round when nothing is posted, which is why those cases can leave their frame
        // empty.
        for (const Notification& notification : posted) {
            names.push_back(notification.name);
            EXPECT_EQ(keyboard::frameEnd(notification), c.frame);
            EXPECT_DOUBLE_EQ(
                notification.userInfo.value(QString::fromLatin1(keyboard::animationDurationUserInfoKey))
                    .toDouble(),
                keyboard::animationDuration);
        }
        // Compares whole lists, so "will" has to come before "did" and nothing extra may be
        // posted.
        EXPECT_EQ(names, c.posted);
    }
}

class PlatformKeyboardScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        // Listening starts before the window is shown, so notifications posted during the set-up
        // are recorded too.
        for (const char* name : {keyboard::willShowNotification, keyboard::didShowNotification,
                                 keyboard::willHideNotification, keyboard::didHideNotification}) {
            observations.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& notification) {
                    heard.push_back(notification.name);
                    // Added together with the name, so equal indexes in heard and frames mean the
                    // same notification until a test clears one of the two.
                    frames.push_back(keyboard::frameEnd(notification));
                }));
        }
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        window.activateWindow();
        // Keyboard focus goes only to an active window. A failure here also keeps the test's body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        window.setRootViewController(nullptr);
        test::drainEvents();
    }

    std::vector<NotificationCenter::Observation> observations;
    std::vector<std::string> heard;
    std::vector<QRectF> frames;
    ViewController* screen = new ViewController;
    Window window;
};

TEST_F(PlatformKeyboardScreenTest, ATappedFieldBringsUpNoKeyboardWhereThePlatformHasNone) {
    ASSERT_FALSE(keyboard::isSimulated()) << "the platform's keyboard unless switched";
    auto* field = new TextField(QRectF(20, 600, 200, 30), screen->view());
    auto* next = new TextField(QRectF(20, 650, 200, 30), screen->view());
    field->show();
    next->show();
    // The keyboard's widget exists even where it is never shown, so its visibility can be checked
    // directly.
    auto* keys = window.findChild<QWidget*>(QStringLiteral("keyboard"));
    ASSERT_NE(keys, nullptr);

    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(field->isFirstResponder());
    QTest::keyClicks(field->lineEdit(), "typed on a hardware keyboard");
    EXPECT_EQ(field->text(), "typed on a hardware keyboard");
    // Focus goes straight from one field to the other; the takeover must not post a show pair
    // either.
    ASSERT_TRUE(next->becomeFirstResponder());
    EXPECT_FALSE(keys->isVisible());
    EXPECT_FALSE(keyboard::isShown());
    next->resignFirstResponder();
    // Covers the whole run: the tap, the typing, the change of field and the resigning.
    EXPECT_TRUE(heard.empty());
}

TEST_F(PlatformKeyboardScreenTest, AFieldsOwnInputViewStillTakesTheKeyboardsPlace) {
    auto* field = new TextField(QRectF(20, 100, 200, 30), screen->view());
    auto* plain = new TextField(QRectF(20, 150, 200, 30), screen->view());
    auto* picker = new DatePicker(screen->view());
    picker->hide();
    field->setInputView(picker);
    // The platform's keyboard must not come up over the picker.
    EXPECT_FALSE(field->lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    // Changing secure entry touches the input settings of the line edit, and must not switch the
    // input method back on while the field has its own input view.
    field->setSecureTextEntry(false);
    EXPECT_FALSE(field->lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    // The attribute belongs to each field: the neighbour without an input view keeps the
    // platform's input method.
    EXPECT_TRUE(plain->lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));

    ASSERT_TRUE(field->becomeFirstResponder());
    // The full width of the 390 by 844 window, resting on its bottom edge.
    const QRectF pickerFrame(0, 844 - DatePicker::defaultHeight, 390, DatePicker::defaultHeight);
    EXPECT_EQ(heard,
              (std::vector<std::string>{keyboard::willShowNotification, keyboard::didShowNotification}));
    // Read before heard is cleared; frames is not cleared with it.
    EXPECT_EQ(frames.front(), pickerFrame);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->frame(), pickerFrame);

    // A field without one: the picker goes and, with no keys to show, the keyboard goes too.
    heard.clear();
    ASSERT_TRUE(plain->becomeFirstResponder());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(heard,
              (std::vector<std::string>{keyboard::willHideNotification, keyboard::didHideNotification}));
    EXPECT_FALSE(keyboard::isShown());
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("keyboard"))->isVisible());
    plain->resignFirstResponder();
}

}  // namespace
}  // namespace peregra::platform::ui
