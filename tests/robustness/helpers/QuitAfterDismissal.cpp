// Closes an alert with its "Ok" button and leaves main at once, without running the event loop
// again: the closed alert is still waiting to be released when the application object goes.
// Exits 0 when that teardown ends.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "platform/ui/AlertController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

int main(int argc, char** argv) {
    using namespace peregra::platform::ui;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    View::setAnimationsEnabled(false);
    Window window;
    QPointer<ViewController> screen = new ViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();

    auto alert = AlertController::make("Title", "Message", AlertController::Style::alert);
    alert->addAction(AlertAction{"Ok", AlertAction::Style::defaultStyle, nullptr});
    screen->present(alert, false);
    QAbstractButton* ok = alert->buttonForAction("Ok");
    if (ok == nullptr) return 3;
    QTest::mouseClick(ok, Qt::LeftButton);
    if (screen->presentedViewController() != nullptr) return 4;
    return 0;
}
