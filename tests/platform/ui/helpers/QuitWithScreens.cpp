// Leaves main with screens in every state a user can quit in, and says which screens were
// deleted on the way out. The first argument names the state:
//   alert-closed   an alert closed by its "Ok" button, main left at once without the loop
//   alert-shown    an alert still shown when the loop is told to quit
//   screen-popped  a pushed screen popped by the back button, main left at once without the loop
//   screen-pushed  a pushed screen still on the stack when the loop is told to quit
// Prints "deleted NAME" for each screen as it goes; exits 0 once the teardown has ended.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using namespace peregra::platform::ui;

class Named : public ViewController {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    ~Named() override {
        std::printf("deleted %s\n", name_.c_str());
        std::fflush(stdout);
    }

private:
    std::string name_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string state = argc > 1 ? argv[1] : "";
    View::setAnimationsEnabled(false);
    Window window;
    auto* root = new Named("root");
    auto* navigation = new NavigationController(root);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();

    if (state == "alert-closed" || state == "alert-shown") {
        auto* alert = AlertController::make("Title", "Message", AlertController::Style::alert);
        alert->addAction(AlertAction{"Ok", AlertAction::Style::defaultStyle, nullptr});
        QObject::connect(alert, &QObject::destroyed, [] {
            std::printf("deleted alert\n");
            std::fflush(stdout);
        });
        root->present(alert, false);
        if (state == "alert-closed") {
            QAbstractButton* ok = alert->buttonForAction("Ok");
            if (ok == nullptr) return 3;
            QTest::mouseClick(ok, Qt::LeftButton);
            return root->presentedViewController() == nullptr ? 0 : 4;
        }
    } else if (state == "screen-popped" || state == "screen-pushed") {
        navigation->pushViewController(new Named("pushed"), false);
        if (state == "screen-popped") {
            BarButton* back = navigation->navigationBar().backButton();
            if (back == nullptr) return 3;
            QTest::mouseClick(back, Qt::LeftButton);
            return navigation->viewControllers().size() == 1 ? 0 : 4;
        }
    } else {
        return 2;
    }
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return QApplication::exec();
}
