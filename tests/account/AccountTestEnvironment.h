/*
 * Runs the whole application inside a test, with a stub in place of the route server and a
 * temporary directory for its data. SetUp() prepares the directory, the credential store check and
 * the settings, but starts nothing: a test registers its server answers and then calls start() or
 * signIn(). From there the log-in screen is the window's root, and the main screens are presented
 * over it, so tabs() and profile() find them by walking from `login`. Work that finishes later is
 * awaited with waitUntil() or drainEvents(). stop() can be followed by another start() on the same
 * data and token, which is how a test plays a relaunch.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "account/LoginViewController.h"
#include "account/ProfileViewController.h"
#include "app/MainScreens.h"
#include "model/UserDefaultsKeys.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/keychain/Keychain.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/AppSettings.h"
#include "shell/PeregraTabBarViewController.h"
#include "store/CoreDataManager.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra::test {

namespace ui = platform::ui;
using platform::foundation::Result;
using platform::keychain::Keychain;

// The application as it starts: its delegate, the main interface on the log-in screen, the
// route server played by a stub, the token in the credential store of the test's own Secret
// Service.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        // Remembered because the data directory is a process-wide setting that TearDown() has to
        // put back.
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(data_.path());
        if (withSecretService()) {
            // Never the user's own keyring: only the private one of support/with-secret-service.
            const char* session = std::getenv("PEREGRA_SECRET_SERVICE_SESSION");
            // A fatal failure here makes GoogleTest skip the test body, so no test stores a token
            // outside the private session.
            ASSERT_TRUE(session != nullptr && std::string(session) == "inside")
                << "run through tests/support/with-secret-service (ctest does)";
            ASSERT_EQ(Keychain::shared().backend(), Keychain::Backend::secretService);
        } else {
            ASSERT_EQ(Keychain::shared().backend(), Keychain::Backend::ownerOnlyFile);
        }
        setRouteServer(settings_, server.baseURL());
        // These two services get loopback addresses, so requests to them stay on this machine.
        settings_.directionsServiceBaseURL = "http://127.0.0.1:10";
        settings_.navigationLinkBaseURL = "http://127.0.0.1:11";
    }

    void TearDown() override {
        // The application goes first, while the data directory is still the test's own. The token
        // goes too, since the credential store can outlast this test.
        stop();
        removeStoredToken();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }

    // Whether the credential store is the private session's Secret Service, or (false) the
    // owner-only file of a machine without one.
    virtual bool withSecretService() const { return true; }

    // Starts the application: the window shows the log-in screen.
    void start() {
        ui::Application& application =
            ui::Application::makeShared(std::make_unique<AppDelegate>(settings_, CoreDataManager::shared()));
        loadMainInterface(application, makeAppServices(settings_, application));
        application.window().makeKeyAndVisible();
        // Null if the main interface did not open on the log-in screen, which the assertion below
        // reports.
        login = dynamic_cast<LoginViewController*>(application.window().rootViewController());
        ASSERT_TRUE(login);
    }

    // Does nothing when no application runs, so TearDown() can call it after a test that already
    // stopped. The screens are removed and pending events drained while the application still
    // exists, and a second drain handles what its own end leaves queued. The data directory and
    // the token stay as they are.
    void stop() {
        if (!ui::Application::shared()) return;
        ui::Application::shared()->window().setRootViewController(nullptr);
        login = nullptr;
        drainEvents();
        ui::Application::resetShared();
        drainEvents();
    }

    // The settings the next start() runs on.
    AppSettings& settingsForStart() { return settings_; }

    static std::string tokenName() { return std::string(toText(UserDefaultsKeys::token)); }

    // The outer optional tells whether the store has answered, the Result whether the read
    // succeeded, and the inner optional whether a token exists. A timeout, a failed read and a
    // missing token all return nullopt, but only the timeout also fails the test.
    static std::optional<std::string> storedToken() {
        std::optional<Result<std::optional<std::string>>> outcome;
        Keychain::shared().read(tokenName(),
                                [&](Result<std::optional<std::string>> read) { outcome = read; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome && outcome->ok() ? outcome->value() : std::nullopt;
    }
    // Returns only once the write has been confirmed, so a start() that follows finds the token.
    static void storeToken(const std::string& token) {
        bool done = false;
        Keychain::shared().write(tokenName(), token, [&](const Result<std::monostate>& r) {
            EXPECT_TRUE(r.ok());
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // The outcome is ignored, because it is also called when no token may be stored.
    static void removeStoredToken() {
        bool done = false;
        Keychain::shared().remove(tokenName(), [&](const Result<std::monostate>&) { done = true; });
        waitUntil([&] { return done; });
    }

    // A profile answer with the given favourite places (as DBPlace JSON objects).
    static std::string profileJson(const std::string& userName,
                                   nlohmann::json places = nlohmann::json::array(),
                                   nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json profile = {
            {"userName", userName}, {"places", places}, {"routes", nlohmann::json::array()}};
        // Keys in `extra` replace those of the same name and add the rest, so a caller can also
        // override "routes" or "places".
        profile.update(extra);
        return profile.dump();
    }
    // The id goes into the coordinates, so places differ in position as well: id "1" gives "55.71
    // 37.61".
    static nlohmann::json place(const std::string& id, const std::string& title) {
        return {{"id", id},
                {"title", title},
                {"coordinates", "55.7" + id + " 37.6" + id},
                {"address", title + " street, " + id},
                {"description", "About " + title},
                {"rating", 4.5}};
    }

    // Null until the main screens are presented over the log-in screen, and again after a log-out,
    // which makes it a test of which of the two is showing.
    PeregraTabBarViewController* tabs() const {
        return login ? dynamic_cast<PeregraTabBarViewController*>(login->presentedViewController()) : nullptr;
    }
    // Not inlined: GCC would otherwise follow its null returns into every caller's checked use.
    [[gnu::noinline]] ProfileViewController* profile() const {
        PeregraTabBarViewController* shown = tabs();
        if (shown == nullptr || shown->viewControllers().empty()) return nullptr;
        // The profile is the first tab, wrapped in its own navigation stack.
        auto* stack = dynamic_cast<ui::NavigationController*>(shown->viewControllers()[0].get());
        return stack != nullptr ? dynamic_cast<ProfileViewController*>(stack->rootViewController()) : nullptr;
    }
    // The alert the screen shows, if any.
    static ui::AlertController* alertOf(ui::ViewController& screen) {
        // Follows the chain of presented screens to the topmost one, so an alert counts only while
        // nothing is presented over it.
        ui::ViewController* top = &screen;
        while (top->presentedViewController() != nullptr) top = top->presentedViewController();
        return dynamic_cast<ui::AlertController*>(top);
    }
    static void closeAlert(ui::ViewController& screen) {
        if (ui::AlertController* alert = alertOf(screen)) alert->dismiss(false);
        drainEvents();
    }

    // Starts with `token` stored and the profile `json` answered; waits for the main screens.
    void signIn(const std::string& token, const std::string& json) {
        // The token and the profile answer must be in place before start(), which reads the token
        // and asks for the profile by itself. The wait ends when that chain has opened the main
        // screens.
        storeToken(token);
        server.answerTarget("/api/profile/home", StubAnswer::json(json));
        start();
        ASSERT_TRUE(waitUntil([&] { return profile() != nullptr; })) << "the main screens did not open";
        drainEvents();
    }

    // Sends real key events to the line edit after clearing it, so the field sees typing and not
    // just a changed text.
    static void type(ui::TextField& field, const std::string& text) {
        field.becomeFirstResponder();
        field.setText("");
        QTest::keyClicks(field.lineEdit(), QString::fromStdString(text));
    }

    StubHttpServer server;
    // Set by start() and cleared by stop(). The window's root controller is not owned here.
    LoginViewController* login;

private:
    TempDir data_;
    std::filesystem::path previousDataDirectory_;
    // Read on each start(), so a change takes effect from the next one.
    AppSettings settings_ = AppSettings{};
};

}  // namespace peregra::test
