// The window comes back where the user left it, at the size it had, fitted to the screen it
// opens on; the settings live in a file of the test's own.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/WindowPlacement.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#ifndef PEREGRA_EXECUTABLE
#error "PEREGRA_EXECUTABLE must name the peregra executable"
#endif

namespace peregra {
namespace {

namespace ui = platform::ui;

TEST(WindowPlacementTest, AKeptPlacementIsFittedIntoTheScreen) {
    const QSize minimum(ui::Window::minimumWidth, ui::Window::minimumHeight);
    struct Case {
        const char* name;
        QRect kept;
        QRect available;
        QRect expected;
    };
    for (const Case& c : {
             Case{"inside stays", {100, 80, 430, 844}, {0, 0, 1920, 1080}, {100, 80, 430, 844}},
             Case{"larger than the screen", {-500, -500, 2000, 2000}, {0, 0, 1280, 800}, {0, 0, 1280, 800}},
             Case{"off the bottom right", {5000, 5000, 390, 844}, {0, 0, 1920, 1080}, {1530, 236, 390, 844}},
             Case{"off the top left", {-300, -40, 390, 844}, {0, 24, 1920, 1056}, {0, 24, 390, 844}},
             Case{"smaller than a small phone", {10, 10, 200, 300}, {0, 0, 1920, 1080}, {10, 10, 360, 640}},
             Case{"on a second screen", {100, 100, 390, 844}, {1920, 0, 1280, 1024}, {1920, 100, 390, 844}},
             Case{"a screen smaller than a small phone", {50, 50, 390, 844}, {0, 0, 320, 480}, {0, 0, 360, 640}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedIntoScreen(c.kept, c.available, minimum), c.expected);
    }
}

TEST(WindowPlacementTest, TheWindowComesBackAtTheSizeAndPlaceItClosedWith) {
    test::TempDir directory;
    const QString file = QString::fromStdString(directory.file("window.conf").string());
    // The offscreen screen is 800 x 600: a small phone's height does not fit, so the window
    // stands at the top, as tall as a small phone.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect left(screen.topLeft() + QPoint(40, 0), QSize(430, ui::Window::minimumHeight));
    {
        ui::Window window;
        keepWindowPlacement(window, std::make_shared<QSettings>(file, QSettings::IniFormat));
        EXPECT_EQ(window.size(), QSize(ui::Window::defaultWidth, ui::Window::defaultHeight)) << "nothing kept";
        window.show();
        window.setSize(left.size());
        window.move(left.topLeft());
        test::drainEvents();
        window.close();
    }
    {
        QSettings kept(file, QSettings::IniFormat);
        EXPECT_EQ(kept.value("window/size").toSize(), left.size());
        EXPECT_EQ(kept.value("window/position").toPoint(), left.topLeft());
    }
    ui::Window again;
    keepWindowPlacement(again, std::make_shared<QSettings>(file, QSettings::IniFormat));
    EXPECT_EQ(again.size(), left.size());
    EXPECT_EQ(again.pos(), left.topLeft());

    // Kept on a larger screen than this one: as large as this screen, never smaller than a small
    // phone, at its top-left corner.
    {
        QSettings larger(file, QSettings::IniFormat);
        larger.setValue("window/size", QSize(screen.width() + 600, screen.height() + 400));
        larger.setValue("window/position", screen.topLeft() + QPoint(200, 100));
    }
    ui::Window fitted;
    keepWindowPlacement(fitted, std::make_shared<QSettings>(file, QSettings::IniFormat));
    EXPECT_EQ(fitted.size(), screen.size().expandedTo(QSize(ui::Window::minimumWidth, ui::Window::minimumHeight)));
    EXPECT_EQ(fitted.pos(), screen.topLeft());
}

TEST(WindowPlacementTest, TheUsersPlacementLivesBesideTheDeploymentSettings) {
    test::TempDir directory;
    const QString configHome = QString::fromStdString(directory.path().string());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
    const QString fileName = windowSettings()->fileName();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    EXPECT_EQ(fileName, configHome + "/peregra/peregra.conf");
}

// The program itself, run to its first painted window on a platform with a screen of its own
// (the offscreen one keeps nothing), with a private home.
class WindowPlacementRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(files_.file("settings.json")) << nlohmann::json{
            {"routeServerBaseURL", "http://127.0.0.1:9"},
            {"mapKitAPIKey", "maps-key"},
            {"placesAPIKey", "places-key"},
            {"googleDirectionAPIKey", "directions-key"},
            {"directionsServiceBaseURL", "http://127.0.0.1:10"},
            {"navigationLinkBaseURL", "http://127.0.0.1:11"}}.dump();
    }

    // Runs the program until its window has been painted; returns whether it ended well.
    bool run(const QString& platform) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PEREGRA_SETTINGS", "PEREGRA_DATA_DIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert("QT_QPA_PLATFORM", platform);
        environment.insert("PEREGRA_QUIT_AFTER_FIRST_PAINT", "1");
        environment.insert("HOME", QString::fromStdString(home_.path().string()));
        environment.insert("XDG_CONFIG_HOME", configHome());
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home_.path() / "data").string()));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PEREGRA_EXECUTABLE),
                      {"--settings", QString::fromStdString(files_.file("settings.json").string()), "--data-dir",
                       QString::fromStdString((files_.path() / "store").string())});
        const bool ended = process.waitForFinished(60000);
        if (!ended) process.kill();
        EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << process.readAllStandardError().toStdString();
        return ended && process.exitCode() == 0;
    }
    QString configHome() const { return QString::fromStdString((home_.path() / "config").string()); }
    QString keptFile() const { return configHome() + "/peregra/peregra.conf"; }

    test::TempDir home_;
    test::TempDir files_;
};

TEST_F(WindowPlacementRunTest, ARunLeavesItsPlacementAndTheNextTakesIt) {
    ASSERT_TRUE(run("offscreen"));
    EXPECT_FALSE(QFile::exists(keptFile())) << "an offscreen run keeps nothing";

    ASSERT_TRUE(run("minimal"));
    ASSERT_TRUE(QFile::exists(keptFile()));
    {
        QSettings kept(keptFile(), QSettings::IniFormat);
        EXPECT_EQ(kept.value("window/size").toSize(), QSize(ui::Window::defaultWidth, ui::Window::defaultHeight))
            << "the first run's default size";
        kept.setValue("window/size", QSize(430, 700));
        kept.setValue("window/position", QPoint(20, 30));
    }
    // The minimal platform's screen is smaller than a small phone: the next run opens at a small
    // phone's size at the screen's corner, and leaves that.
    ASSERT_TRUE(run("minimal"));
    QSettings kept(keptFile(), QSettings::IniFormat);
    EXPECT_EQ(kept.value("window/size").toSize(), QSize(ui::Window::minimumWidth, ui::Window::minimumHeight));
    EXPECT_EQ(kept.value("window/position").toPoint(), QPoint(0, 0));
}

}  // namespace
}  // namespace peregra
