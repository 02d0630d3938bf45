// A user with a hardware keyboard and nothing else, on a platform without an on-screen keyboard:
// from the first screen to the main screens by keys alone, past a refused log-in.
#include "AccountTestEnvironment.h"

#include <QApplication>
#include <QWindow>
#include <vector>

#include "model/DBUser.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"

namespace peregra::test {
namespace {

// Sends keys to the window and not to a chosen field, so the test also covers where the focus is.
// Meanwhile it records whether a keyboard ever appeared.
class KeyboardJourneyTest : public AccountTest {
protected:
    // Going through the window's handle leaves it to Qt to find the focused widget, as with a real
    // key. A key sent straight to a field would arrive even if the focus were elsewhere.
    void press(Qt::Key key) { QTest::keyClick(window().windowHandle(), key); }
    void typeKeys(const char* text) {
        for (const char* letter = text; *letter != '\0'; ++letter)
            QTest::keyClick(window().windowHandle(), *letter);
    }
    // Needs a running application, so it can be used only between start() and stop().
    static ui::Window& window() { return ui::Application::shared()->window(); }
    // Whether anything of a keyboard showed: its view in the window, or a notification.
    bool keyboardAppeared() const {
        const auto* keys = window().findChild<QWidget*>(QStringLiteral("keyboard"));
        // The first two conditions see only a keyboard that is up at this moment. The recorded
        // notifications also catch one that came and went earlier.
        return ui::keyboard::isShown() || (keys != nullptr && keys->isVisible()) || !heard_.empty();
    }
    // Called before start(), so a keyboard shown during the launch is recorded too.
    void listen() {
        for (const char* name : {ui::keyboard::willShowNotification, ui::keyboard::didShowNotification}) {
            observations_.push_back(ui::NotificationCenter::defaultCenter().addObserver(
                name, [this](const ui::Notification& notification) { heard_.push_back(notification.name); }));
        }
    }

private:
    std::vector<ui::NotificationCenter::Observation> observations_;
    std::vector<std::string> heard_;
};

TEST_F(KeyboardJourneyTest, LogsInWithKeysAloneAndClosesTheRefusalWithEscape) {
    ASSERT_FALSE(ui::keyboard::isSimulated()) << "started with the default options";
    listen();
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"login failure":["Invalid username","or password"]})", 400));
    start();
    window().activateWindow();
    // Qt routes keys by the active window, so the first Tab must wait for the activation, which
    // the window system may deliver later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    EXPECT_EQ(ui::TextField::currentFirstResponder(), nullptr) << "nothing is edited before a key";

    press(Qt::Key_Tab);
    ASSERT_TRUE(login->loginField->isFirstResponder());
    typeKeys("ann");
    press(Qt::Key_Tab);
    ASSERT_TRUE(login->passwordField->isFirstResponder());
    typeKeys("wrong");
    // Return in the password field submits the form; no button is used.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return alertOf(*login) != nullptr; }));
    ui::AlertController* refusal = alertOf(*login);
    EXPECT_EQ(refusal->alertTitle(), "Login error");
    // The focus may be on the alert's view or on anything inside it. Left on the form, it would
    // send the next key there.
    EXPECT_TRUE(refusal->view()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == refusal->view());
    typeKeys("x");
    EXPECT_EQ(login->passwordField->text(), "wrong") << "no key reaches the form behind the alert";

    press(Qt::Key_Escape);
    EXPECT_EQ(alertOf(*login), nullptr);
    // The refusal answer is replaced before the second attempt, and the profile answer is
    // registered because a successful log-in asks for it next.
    server.answerTarget("/api/auth/login",
                        StubAnswer::json(R"({"id":"7","auth_token":"t","expires_in":7200})"));
    server.answerTarget("/api/profile/home", StubAnswer::json(profileJson("ann")));
    press(Qt::Key_Tab);
    ASSERT_TRUE(login->loginField->isFirstResponder());
    // The refused attempt left the name in place, so only the password has to be typed again.
    EXPECT_EQ(login->loginField->text(), "ann");
    press(Qt::Key_Tab);
    ASSERT_TRUE(login->passwordField->isFirstResponder());
    typeKeys("right");  // over the old text, which Tab selected
    EXPECT_EQ(login->passwordField->text(), "right");
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; })) << "the main screens did not open";

    const auto requests = server.requests();
    // The refused log-in, the accepted one and the profile: three requests in all, so no key
    // submitted the form twice.
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"userName", "ann"}, {"password", "wrong"}}));
    EXPECT_EQ(nlohmann::json::parse(requests[1].body),
              (nlohmann::json{{"userName", "ann"}, {"password", "right"}}));
    EXPECT_EQ(profile()->user()->userName, "ann");
    // Checked at the very end, so it covers the whole journey from the launch to the main screens.
    EXPECT_FALSE(keyboardAppeared());
}

}  // namespace
}  // namespace peregra::test
