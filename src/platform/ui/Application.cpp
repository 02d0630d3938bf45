/*
 * Starts and runs the process's one application object and tells its delegate of launch and state
 * changes. An ApplicationLoop creates the QApplication first; its run then builds the shared
 * Application, asks the delegate whether to go on, loads the interface, shows the window and
 * enters the event loop. The shared object is released before run returns, while the QApplication
 * is still alive.
 */
#include "platform/ui/Application.h"

#include <QApplication>
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <cstdlib>

#include "platform/foundation/Diagnostic.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/Window.h"

namespace peregra::platform::ui {

namespace {
std::unique_ptr<Application> sharedApplication;

// A variable set to an empty string counts as unset. A chosen Qt platform also counts as a
// display, so the ApplicationLoop constructor leaves that choice alone.
bool hasDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}
}  // namespace

Application::Application(std::unique_ptr<ApplicationDelegate> delegate) : delegate_(std::move(delegate)) {}

// Defined here, where Window is a complete type, because the unique_ptr member needs that to
// delete it.
Application::~Application() = default;

Window& Application::window() {
    if (!window_) window_ = std::make_unique<Window>();
    return *window_;
}

bool Application::openURL(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // The scheme is compared in lower case, so HTTPS passes, while a mailto address returns false
    // before either opener is asked.
    if (!address.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        return false;
    }
    if (urlOpener_) return urlOpener_(url);
    return QDesktopServices::openUrl(address);
}

Application* Application::shared() { return sharedApplication.get(); }

Application& Application::makeShared(std::unique_ptr<ApplicationDelegate> delegate) {
    sharedApplication.reset(new Application(std::move(delegate)));
    return *sharedApplication;
}

void Application::resetShared() { sharedApplication.reset(); }

ApplicationLoop::ApplicationLoop(int& argc, char** argv) : offscreen_(!hasDisplay()) {
    // Qt reads this variable while the QApplication is constructed, so it must be set first.
    if (offscreen_) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtApplication_ = std::make_unique<QApplication>(argc, argv);
}

ApplicationLoop::~ApplicationLoop() = default;

std::vector<std::string> ApplicationLoop::arguments() const {
    std::vector<std::string> result;
    for (const QString& argument : QCoreApplication::arguments()) result.push_back(argument.toStdString());
    return result;
}

int ApplicationLoop::run(const Application::DelegateFactory& makeDelegate,
                         const Application::InterfaceLoader& loadMainInterface) {
    if (offscreen_) foundation::diagnostic(lcUi(), "No display found: running on Qt's offscreen platform");
    QApplication& qtApplication = *qtApplication_;
    Application& application = Application::makeShared(makeDelegate());
    ApplicationDelegate& delegate = *application.delegate();

    // Only crossings of the active state count: Active, Inactive, Hidden, Active gives one leaving
    // pair and one returning pair. As previous starts at Active, a first report of Active calls
    // nothing.
    QObject::connect(
        &qtApplication, &QGuiApplication::applicationStateChanged,
        [&application, &delegate, previous = Qt::ApplicationActive](Qt::ApplicationState state) mutable {
            if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive) {
                delegate.willResignActive(application);
                delegate.didEnterBackground(application);
            } else if (previous != Qt::ApplicationActive && state == Qt::ApplicationActive) {
                delegate.willEnterForeground(application);
                delegate.didBecomeActive(application);
            }
            previous = state;
        });
    QObject::connect(&qtApplication, &QCoreApplication::aboutToQuit,
                     [&application, &delegate] { delegate.willTerminate(application); });

    if (!delegate.didFinishLaunching(application)) {
        Application::resetShared();
        return 1;
    }
    loadMainInterface(application);
    application.window().makeKeyAndVisible();
    const int status = QApplication::exec();
    // Destroys the application's window while the QApplication still exists, which Qt widgets
    // require.
    Application::resetShared();
    return status;
}

int applicationMain(int& argc, char** argv, const Application::DelegateFactory& makeDelegate,
                    const Application::InterfaceLoader& loadMainInterface) {
    return ApplicationLoop(argc, argv).run(makeDelegate, loadMainInterface);
}

}  // namespace peregra::platform::ui
