// Renders the main interface offscreen to PNG files for a person to look at. Runs only when
// PEREGRA_SHOTS_DIR names a directory; otherwise it is skipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdlib>
#include <string>

#include "api/ShowAlert.h"
#include "app/AppDelegate.h"
#include "app/PeregraTabBarViewController.h"
#include "app/interface/MainScreens.h"
#include "model/DBRoute.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;

TEST(TabBarScreenshots, MainInterface) {
    const char* directory = std::getenv("PEREGRA_SHOTS_DIR");
    if (directory == nullptr || *directory == '\0') GTEST_SKIP() << "PEREGRA_SHOTS_DIR not set";
    QDir().mkpath(QString::fromUtf8(directory));
    const auto shot = [directory](const char* name) {
        test::drainEvents();
        const QString path = QString::fromUtf8(directory) + "/" + name + ".png";
        EXPECT_TRUE(ui::Application::shared()->window().grab().save(path));
    };

    ui::View::setAnimationsEnabled(false);
    test::TempDir data;
    const auto previous = platform::foundation::applicationDataDirectory();
    platform::foundation::setApplicationDataDirectory(data.path());
    ui::Application& application = ui::Application::makeShared(std::make_unique<AppDelegate>(AppSettings{}));
    loadMainInterface(application);
    ui::Window& window = application.window();
    window.makeKeyAndVisible();
    auto* tabs = dynamic_cast<PeregraTabBarViewController*>(window.rootViewController());
    ASSERT_NE(tabs, nullptr);
    shot("main-profile");

    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::goTab), Qt::LeftButton);
    shot("main-go-refused");
    tabs->dismiss(false);

    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::editorTab), Qt::LeftButton);
    shot("main-editor");

    window.setRootViewController(nullptr);
    test::drainEvents();
    ui::Application::resetShared();
    platform::foundation::setApplicationDataDirectory(previous);
}

}  // namespace
}  // namespace peregra
