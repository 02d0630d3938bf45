// Two windows in one process, each built on services of its own: every screen of a window, and
// every screen those screens open, reaches the route server of its own window only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "account/LoginViewController.h"
#include "account/ProfileViewController.h"
#include "app/MainScreens.h"
#include "model/DBUser.h"
#include "model/UserDefaultsKeys.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/keychain/Keychain.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/AppServices.h"
#include "shell/PeregraTabBarViewController.h"
#include "store/CoreDataManager.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::StubAnswer;
using test::StubHttpServer;

// One window on the log-in screen, with the main interface's segues, on services of its own
// whose route server is a stub that knows one user and one page of one place.
struct SideWindow {
    SideWindow(const std::string& userName, ui::Application& application) {
        server.answerTarget("/api/auth/login",
                            StubAnswer::json(nlohmann::json{
                                {"id", userName}, {"auth_token", userName + "-token"}, {"expires_in", 7200}}
                                                 .dump()));
        server.answerTarget("/api/profile/home",
                            StubAnswer::json(nlohmann::json{{"userName", userName},
                                                            {"places", nlohmann::json::array()},
                                                            {"routes", nlohmann::json::array()}}
                                                 .dump()));
        server.answerTarget("/api/places/20/1",
                            StubAnswer::json(nlohmann::json::array({{{"id", userName + "-place"},
                                                                     {"title", "Place of " + userName},
                                                                     {"coordinates", "55.75 37.61"}}})
                                                 .dump()));
        AppSettings settings;
        test::setRouteServer(settings, server.baseURL());
        settings.directionsServiceBaseURL = "http://127.0.0.1:10";
        settings.navigationLinkBaseURL = "http://127.0.0.1:11";
        services = makeAppServices(settings, application);
        login = new LoginViewController(services);
        login->setSegueRegistry(makeMainSegues(services));
        window.setRootViewController(login);
        window.makeKeyAndVisible();
        test::drainEvents();
    }
    ~SideWindow() {
        window.setRootViewController(nullptr);
        test::drainEvents();
    }

    void logIn(const std::string& userName) {
        login->loginField->setText(userName);
        login->passwordField->setText("a long enough password");
        login->logIn();
    }
    PeregraTabBarViewController* tabs() const {
        return dynamic_cast<PeregraTabBarViewController*>(login->presentedViewController());
    }
    ProfileViewController* profile() const {
        PeregraTabBarViewController* tabs = this->tabs();
        if (tabs == nullptr || tabs->viewControllers().empty()) return nullptr;
        auto* stack = dynamic_cast<ui::NavigationController*>(
            tabs->viewControllers()[PeregraTabBarViewController::profileTab].get());
        return stack != nullptr ? dynamic_cast<ProfileViewController*>(stack->rootViewController()) : nullptr;
    }
    // The name of the user the profile tab shows, empty before one is signed in.
    std::string shownUser() const {
        const ProfileViewController* shown = profile();
        return shown != nullptr && shown->user() ? shown->user()->userName : std::string();
    }
    std::set<std::string> targets() const {
        std::set<std::string> asked;
        for (const auto& request : server.requests()) asked.insert(request.target);
        return asked;
    }

    StubHttpServer server;
    std::shared_ptr<const AppServices> services;
    QPointer<LoginViewController> login;
    ui::Window window;
};

class SideBySideWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(data_.path());
        removeToken();
        // The owner of the local store, which both windows share as one process does.
        ui::Application::makeShared(std::make_unique<AppDelegate>(AppSettings{}, CoreDataManager::shared()));
    }
    void TearDown() override {
        ui::Application::resetShared();
        test::drainEvents();
        removeToken();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }
    static void removeToken() {
        bool done = false;
        platform::keychain::Keychain::shared().remove(std::string(toText(UserDefaultsKeys::token)),
                                                      [&](const auto&) { done = true; });
        test::waitUntil([&] { return done; });
    }

private:
    test::TempDir data_;
    std::filesystem::path previousDataDirectory_;
};

TEST_F(SideBySideWindowsTest, EachWindowReachesItsOwnRouteServer) {
    ui::Application& application = *ui::Application::shared();
    {
        SideWindow ann("ann", application);
        SideWindow bob("bob", application);
        ann.logIn("ann");
        bob.logIn("bob");
        for (SideWindow* side : {&ann, &bob}) {
            ASSERT_TRUE(test::waitUntil([&] { return !side->shownUser().empty(); }))
                << "the main screens of a window did not open";
            // The search screen, made by the log-in's segue, asks for its first page as it shows.
            side->tabs()->userSelectTab(PeregraTabBarViewController::searchTab);
        }
        for (SideWindow* side : {&ann, &bob}) {
            ASSERT_TRUE(test::waitUntil([&] { return side->targets().count("/api/places/20/1") == 1; }))
                << side->server.requestCount() << " requests";
        }
        test::drainEvents();

        // The log-in, the profile it opens and the search tab's first page went to each
        // window's own server, and nothing of one window reached the other's.
        const std::set<std::string> expected{"/api/auth/login", "/api/profile/home", "/api/places/20/1"};
        EXPECT_EQ(ann.targets(), expected);
        EXPECT_EQ(bob.targets(), expected);
        EXPECT_EQ(ann.shownUser(), "ann");
        EXPECT_EQ(bob.shownUser(), "bob");
        for (SideWindow* side : {&ann, &bob}) {
            const std::string token = side->shownUser() + "-token";
            for (const auto& request : side->server.requests()) {
                if (request.target == "/api/profile/home") {
                    EXPECT_EQ(request.header("Authorization"), "Bearer " + token);
                }
            }
        }
    }
}

}  // namespace
}  // namespace peregra
