// The main interface as the window first shows it: the five tabs in their fixed order, the
// navigation stacks where screens reach each other's roots, and the go item's first image.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <memory>

#include "TestSettings.h"
#include "account/LoginViewController.h"
#include "app/MainScreens.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/SearchViewController.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Segue.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routing/PropertiesTableViewController.h"
#include "shell/AppDelegate.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"
#include "store/CoreDataManager.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using Tabs = PeregraTabBarViewController;

class MainScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::View::setAnimationsEnabled(false);
        previousDataDirectory_ = platform::foundation::applicationDataDirectory();
        platform::foundation::setApplicationDataDirectory(dataDirectory_.path());
        const AppSettings settings = test::loopbackSettings("main-screens-test");
        ui::Application& application =
            ui::Application::makeShared(std::make_unique<AppDelegate>(settings, CoreDataManager::shared()));
        loadMainInterface(application, makeAppServices(settings, application));
        application.window().makeKeyAndVisible();
    }

    void TearDown() override {
        ui::Application::shared()->window().setRootViewController(nullptr);
        test::drainEvents();
        ui::Application::resetShared();
        platform::foundation::setApplicationDataDirectory(previousDataDirectory_);
    }

    static ui::ViewController* rootOf(ui::ViewController* tab) {
        auto* stack = dynamic_cast<ui::NavigationController*>(tab);
        return stack != nullptr ? stack->rootViewController() : nullptr;
    }

    test::TempDir dataDirectory_;
    std::filesystem::path previousDataDirectory_;
};

TEST_F(MainScreensTest, TheWindowOpensOnTheFiveTabsInTheirFixedOrder) {
    // The window opens on the log-in screen, which opens the main tab bar.
    auto* login =
        dynamic_cast<LoginViewController*>(ui::Application::shared()->window().rootViewController());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->performSegue(LoginViewController::loginSegue));
    auto* tabs = dynamic_cast<PeregraTabBarViewController*>(login->presentedViewController());
    ASSERT_NE(tabs, nullptr);
    const auto& screens = tabs->viewControllers();
    ASSERT_EQ(screens.size(), 5U);
    EXPECT_EQ(tabs->selectedIndex(), Tabs::profileTab);

    // Navigation stacks at 0, 1, 3 and 4 (the search screen pushes the tag lists and place
    // descriptions and carries its search bar in its navigation item); the go tab stands alone.
    for (const int index : {Tabs::profileTab, Tabs::searchTab, Tabs::mapTab, Tabs::editorTab}) {
        SCOPED_TRACE(index);
        EXPECT_NE(rootOf(screens[static_cast<std::size_t>(index)].get()), nullptr);
    }
    auto* search = dynamic_cast<SearchViewController*>(rootOf(screens[Tabs::searchTab].get()));
    ASSERT_NE(search, nullptr);
    for (const char* identifier : {"showPlaceDescription", "tagPlacesSegue"}) {
        SCOPED_TRACE(identifier);
        EXPECT_NE(search->segueRegistry()->find(*search, identifier), nullptr);
    }
    ui::ViewController& go = *screens[Tabs::goTab];
    EXPECT_NE(dynamic_cast<GoViewController*>(&go), nullptr);
    EXPECT_EQ(go.tabBarItem().image().name(), "play");
    EXPECT_EQ(go.tabBarItem().selectedImage().name(), "play");

    // The route places editor holds the tab bar's route once it is shown, and opens places.
    auto* editor = dynamic_cast<PropertiesTableViewController*>(rootOf(screens[Tabs::editorTab].get()));
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(tabs->tabButton(Tabs::editorTab), Qt::LeftButton);
    EXPECT_EQ(tabs->selectedIndex(), Tabs::editorTab);
    EXPECT_EQ(editor->route, tabs->routePlaces);
    const ui::SegueRegistry::Entry* placeSegue = editor->segueRegistry()->find(*editor, "placeSegue");
    ASSERT_NE(placeSegue, nullptr);
    EXPECT_EQ(placeSegue->kind, ui::SegueKind::show);
    EXPECT_NE(dynamic_cast<PlaceDescriptionViewController*>(
                  std::unique_ptr<ui::ViewController>(placeSegue->makeDestination()).get()),
              nullptr);
}

}  // namespace
}  // namespace peregra
