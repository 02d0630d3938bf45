/*
 * Runs the application inside a gtest process against a stub HTTP server on this machine, in a
 * temporary data directory. SetUp() only fills the settings and the stub's answers; the
 * application does not exist until a test calls start() or signIn(), so a test can add answers of
 * its own first. The lookups build on each other, from window to log-in screen to tab bar to
 * navigation stack to root screen, and give null when a link is not there yet, which lets
 * waitUntil() poll them. TearDown() takes the application apart before it removes the token and
 * puts the old data directory back.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/LoginViewController.h"
#include "account/ProfileViewController.h"
#include "app/MainScreens.h"
#include "model/UserDefaultsKeys.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/keychain/Keychain.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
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

// The application as it starts, on the log-in screen, with the route server played by a stub
// that knows one user with two favourite places (one unrated, without an address) and a first
// page of three places. signIn() logs in by a stored token and waits for the main screens.
class MainInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(data_.path());
        setRouteServer(settings_, server.baseURL());
        // Loopback addresses as well, so requests for directions and navigation links stay on this
        // machine.
        settings_.directionsServiceBaseURL = "http://127.0.0.1:10";
        settings_.navigationLinkBaseURL = "http://127.0.0.1:11";
        nlohmann::json favourites = nlohmann::json::array(
            {place("1", "Gorky Park", 4.5, "Krymsky Val 9"), place("2", "Old Arbat", std::nullopt, "")});
        server.answerTarget(
            "/api/profile/home",
            StubAnswer::json(nlohmann::json{
                {"userName", "ann"}, {"places", favourites}, {"routes", nlohmann::json::array()}}
                                 .dump()));
        server.answerTarget(
            "/api/places/20/1",
            StubAnswer::json(nlohmann::json::array({place("11", "Bolshoi Theatre", 4.8, "Teatralnaya 1"),
                                                    place("12", "Zaryadye", 4.2, "Varvarka 6"),
                                                    place("13", "Sparrow Hills", std::nullopt, "")})
                                 .dump()));
    }

    void TearDown() override {
        // A test that never called start() has no application to take down.
        if (ui::Application::shared()) {
            // The screens go first, and the events this queues run while the application still
            // exists. The login pointer is cleared with them because the window's root no longer
            // backs it.
            ui::Application::shared()->window().setRootViewController(nullptr);
            login = nullptr;
            drainEvents();
            ui::Application::resetShared();
            drainEvents();
        }
        // Done even without an application, since signIn() stores the token before it starts one.
        // A token left behind would log the next test in.
        removeToken();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }

    // A place as the route server sends it; no rating or an empty address leaves the key out.
    static nlohmann::json place(const std::string& id, const std::string& title, std::optional<double> rating,
                                const std::string& address) {
        // The id doubles as the last digits of both coordinates, so places with different ids lie
        // apart: id "11" gives "55.711 37.611", latitude first.
        nlohmann::json made = {{"id", id},
                               {"title", title},
                               {"coordinates", "55.7" + id + " 37.6" + id},
                               {"description", "About " + title}};
        if (rating) made["rating"] = *rating;
        if (!address.empty()) made["address"] = address;
        return made;
    }

    // Starts the application: the window shows the log-in screen.
    void start() {
        // The application has to be made first, because makeAppServices() and loadMainInterface()
        // both take it.
        ui::Application& application =
            ui::Application::makeShared(std::make_unique<AppDelegate>(settings_, CoreDataManager::shared()));
        loadMainInterface(application, makeAppServices(settings_, application));
        application.window().makeKeyAndVisible();
        login = dynamic_cast<LoginViewController*>(application.window().rootViewController());
        // A fatal assertion ends only this function; the test that called it runs on.
        ASSERT_TRUE(login);
        drainEvents();
    }

    // Starts with a stored token: the log-in fetches the profile and opens the main screens.
    void signIn() {
        bool stored = false;
        platform::keychain::Keychain::shared().write(std::string(toText(UserDefaultsKeys::token)),
                                                     "walk-token", [&](const auto&) { stored = true; });
        // The token has to be in the keychain before start() shows the log-in screen that uses it.
        ASSERT_TRUE(waitUntil([&] { return stored; }));
        start();
        // The profile screen exists before its data does, so the wait also asks for the user,
        // which comes with the stub's answer to the profile request.
        ASSERT_TRUE(waitUntil([&] {
            const ProfileViewController* shown = profile();
            return shown != nullptr && shown->user();
        })) << "the main screens did not open";
        drainEvents();
    }

    // The callback's argument is ignored, so having no token to remove is no failure here.
    static void removeToken() {
        bool done = false;
        platform::keychain::Keychain::shared().remove(std::string(toText(UserDefaultsKeys::token)),
                                                      [&](const auto&) { done = true; });
        waitUntil([&] { return done; });
    }

    ui::Window& window() const { return ui::Application::shared()->window(); }

    PeregraTabBarViewController* tabs() const {
        return login ? dynamic_cast<PeregraTabBarViewController*>(login->presentedViewController()) : nullptr;
    }
    // Null for an index past the end (with five tabs, 5 <= 5 is caught) and for a tab that is not
    // a navigation stack, such as the go tab.
    ui::NavigationController* stackOf(int tab) const {
        PeregraTabBarViewController* shown = tabs();
        if (shown == nullptr || shown->viewControllers().size() <= static_cast<std::size_t>(tab))
            return nullptr;
        return dynamic_cast<ui::NavigationController*>(
            shown->viewControllers()[static_cast<std::size_t>(tab)].get());
    }
    // Looks at the bottom of the stack, so screens pushed on top do not change the answer. A root
    // of another type gives null.
    template <typename Screen>
    Screen* rootOf(int tab) const {
        ui::NavigationController* stack = stackOf(tab);
        return stack != nullptr ? dynamic_cast<Screen*>(stack->rootViewController()) : nullptr;
    }
    ProfileViewController* profile() const {
        return rootOf<ProfileViewController>(PeregraTabBarViewController::profileTab);
    }

    // Outlives the application, which TearDown() resets before the fixture's members are
    // destroyed.
    StubHttpServer server;
    LoginViewController* login;

private:
    TempDir data_;
    std::filesystem::path previousDataDirectory_;
    AppSettings settings_ = AppSettings{};
};

}  // namespace peregra::test
