// Renders the main interface offscreen to pictures for a person to look at (see
// support/Screenshots.h).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <cstdlib>
#include <string>

#include "account/LoginViewController.h"
#include "app/MainScreens.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/PeregraTabBarViewController.h"
#include "shell/ShowAlert.h"
#include "store/CoreDataManager.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;

// Walks one window through a fixed sequence of interface states and saves a picture after each,
// for the eye to judge rather than the test. A shared application is built over a temporary data
// directory, the log-in screen opens the tab bar, and from there taps, stops, a pushed screen, a
// sheet and an alert build on one another. The order matters: go is refused only while the route
// has no stops, and route mode stays on once the stops are added. The end takes down the window's
// content, the shared application and the data directory setting.
TEST(TabBarShots, MainInterface) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    // The window is looked up at each call, so the lambda can be written before the application
    // exists. A picture that fails to save is reported without ending the run.
    const auto shot = [&directory](const char* name) {
        EXPECT_TRUE(test::saveShot(ui::Application::shared()->window(), *directory, name));
    };

    // The sheet and the alert below are presented with animation asked for; switching it off here
    // keeps their pictures from catching them half way.
    ui::View::setAnimationsEnabled(false);
    test::TempDir data;
    // Read before it is replaced, as the last line of the test puts it back.
    const auto previous = platform::foundation::applicationDataDirectory();
    platform::foundation::setApplicationDataDirectory(data.path());
    ui::Application& application =
        ui::Application::makeShared(std::make_unique<AppDelegate>(AppSettings{}, CoreDataManager::shared()));
    loadMainInterface(application, makeAppServices(AppSettings{}, application));
    ui::Window& window = application.window();
    window.makeKeyAndVisible();
    // The window opens on the log-in screen, which opens the main tab bar.
    auto* login = dynamic_cast<LoginViewController*>(window.rootViewController());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->performSegue(LoginViewController::loginSegue));
    auto* tabs = dynamic_cast<PeregraTabBarViewController*>(login->presentedViewController());
    ASSERT_NE(tabs, nullptr);
    shot("main-profile");

    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::goTab), Qt::LeftButton);
    shot("main-go-refused");
    // The refusal is presented by the tab bar and would stay in front of the editor tab tapped
    // next.
    tabs->dismiss(false);

    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::editorTab), Qt::LeftButton);
    shot("main-editor");

    // Three stops, then go: route mode on, the map tab shown, the go item "stop".
    for (const char* name : {"Hermitage", "Food", "Summer Garden"}) {
        auto stop = std::make_shared<PlaceRoute>();
        // "Food" stands between two places, so the route neither starts nor ends on a tag and the
        // go tab accepts it.
        const bool isTag = std::string(name) == "Food";
        stop->type = isTag ? "category" : "unknown";
        // Both places carry the same id; trueID, set from the name, is what tells them apart.
        stop->id = isTag ? "3" : "59.94 30.31";
        stop->title = name;
        // A tag has a picture link but no address or rating, a place the reverse, so the route
        // holds both mixes of empty optional fields.
        stop->address = isTag ? std::nullopt : std::optional<std::string>("Palace Square, 2");
        stop->description = isTag ? "Places to eat" : "A museum of art and culture";
        stop->rating = isTag ? std::nullopt : std::optional<double>(9.4);
        stop->pictureLink = isTag ? std::optional<std::string>("food_tag") : std::nullopt;
        stop->trueType = isTag ? "Tag" : "PlaceModel";
        stop->trueID = name;
        tabs->routePlaces->route.push_back(stop);
    }
    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::goTab), Qt::LeftButton);
    shot("route-mode-on");
    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::editorTab), Qt::LeftButton);
    shot("route-mode-editor");

    // A pushed screen with bar buttons, an action sheet with controls, the keyboard.
    QTest::mouseClick(tabs->tabButton(PeregraTabBarViewController::profileTab), Qt::LeftButton);
    auto* profile = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController());
    ASSERT_NE(profile, nullptr);
    // Set on the screen underneath, before the push, because the back button belongs to the screen
    // it leads back to.
    profile->rootViewController()->navigationItem().setBackBarButtonItem(
        ui::BarButtonItem::makeTitle("", ui::BarButtonItem::Style::plain));
    auto* pushed = new ui::ViewController;
    pushed->setTitle("Route places");
    pushed->navigationItem().setRightBarButtonItems(
        {pushed->editButtonItem(), ui::BarButtonItem::makeSystem(ui::BarButtonItem::SystemItem::add)});
    pushed->navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::makeImage(ui::Image::named("properties"), ui::BarButtonItem::Style::plain));
    profile->pushViewController(pushed, false);
    auto* field = new ui::TextField(QRectF(20, 40, 350, 36), pushed->view());
    field->setBorderStyle(ui::TextField::BorderStyle::roundedRect);
    field->setPlaceholder("Login");
    // The controls of this screen are added after the push, so each is shown explicitly; those of
    // the sheet are added before it is presented.
    field->show();
    auto* segments = new ui::SegmentedControl({"Places", "Tags"}, pushed->view());
    segments->setFrame(QRectF(20, 100, 350, 32));
    segments->show();
    auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorView::Style::gray, pushed->view());
    spinner->setFrame(QRectF(185, 150, 20, 20));
    spinner->startAnimating();
    shot("pushed-with-bar-buttons");

    // The blank lines of the message make room for the controls placed by hand below, which reach
    // down to y = 190.
    auto sheet = ui::AlertController::make("Route properties", "\n\n\n\n\n\n\n",
                                           ui::AlertController::Style::actionSheet);
    sheet->addAction(ui::AlertAction{"Done", ui::AlertAction::Style::defaultStyle, {}});
    sheet->addAction(ui::AlertAction{"Cancel", ui::AlertAction::Style::destructive, {}});
    ui::View* sheetView = sheet->view();
    const double w = sheetView->width();
    auto* toggle = new ui::Switch(QRectF(240, 50, 50, 20), sheetView);
    toggle->setOn(true);
    auto* ratingLabel = new ui::Label(QRectF(10, 50, 200, 20), sheetView);
    ratingLabel->setText("Rating property");
    auto* rating = new ui::Label(QRectF(240, 90, 70, 20), sheetView);
    rating->setText("57");
    // The sliders follow the sheet's width while the value labels stay at x = 240: a sheet 380
    // wide gives a slider from 10 to 235, just short of its label.
    auto* slider = new ui::Slider(QRectF(10, 90, w - 155, 20), sheetView);
    slider->setMinimumValue(10);
    slider->setMaximumValue(100);
    // Set after the range, so that 57.8 is taken within 10 to 100. The "57" beside it is fixed
    // text, not read from the slider.
    slider->setValue(57.8F);
    auto* angleLabel = new ui::Label(QRectF(10, 130, 200, 20), sheetView);
    angleLabel->setText("Angle property");
    auto* angle = new ui::Label(QRectF(240, 170, 70, 20), sheetView);
    angle->setText("Default");
    auto* angleSlider = new ui::Slider(QRectF(10, 170, w - 155, 20), sheetView);
    angleSlider->setEnabled(false);
    sheet->setModalInPresentation(true);
    pushed->present(sheet, true);
    shot("action-sheet-with-controls");
    // Dismissed through the screen that presented it, which frees that screen to present the
    // alert.
    pushed->dismiss(false);

    auto question =
        ui::AlertController::make("Favorite routes", "Do you want to add this route to your favorites?",
                                  ui::AlertController::Style::alert);
    question->addAction(ui::AlertAction{"Yes", ui::AlertAction::Style::defaultStyle, {}});
    question->addAction(ui::AlertAction{"No", ui::AlertAction::Style::cancel, {}});
    pushed->present(question, true);
    shot("alert-two-actions");
    pushed->dismiss(false);

    // The route mode's error is still in front, and keys reach nothing behind an alert: Escape
    // closes it by its only action.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    ASSERT_EQ(ui::AlertController::front(window), nullptr);
    // Switched on before the field takes the focus, so that the focus brings the keyboard up; it
    // is global, hence switched off again afterwards.
    ui::keyboard::setSimulated(true);
    field->becomeFirstResponder();
    QTest::keyClicks(field->lineEdit(), "walker");
    shot("keyboard-shown");
    field->resignFirstResponder();
    ui::keyboard::setSimulated(false);

    window.setSize(600, 700);
    shot("window-resized");

    // The screens go first and their pending events are run while the application still exists;
    // only then is it reset and the data directory given back.
    window.setRootViewController(nullptr);
    test::drainEvents();
    ui::Application::resetShared();
    platform::foundation::setApplicationDataDirectory(previous);
}

}  // namespace
}  // namespace peregra
