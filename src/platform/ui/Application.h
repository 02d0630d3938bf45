#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace peregra::platform::ui {

class Application;
class Window;

// The application's delegate: told of launch and of the life-cycle changes of the application.
// The callbacks besides didFinishLaunching have empty defaults.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Runs once the application object exists and before the main interface is loaded.
    // Returning false ends the application with exit status 1 before any screen is shown.
    virtual bool didFinishLaunching(Application& application) = 0;
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void willTerminate(Application&) {}
};

// The one application object of the process: owns the Qt application and the delegate.
class Application {
public:
    using DelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;
    using InterfaceLoader = std::function<void(Application&)>;
    // Opens a web address; returns whether it was handed on.
    using URLOpener = std::function<bool(const std::string& url)>;

    // The running application, or null before applicationMain has created it (and in programs
    // that never call it, unless they install one with makeShared).
    static Application* shared();

    ApplicationDelegate* delegate() const { return delegate_.get(); }

    // The application's one window, made on first use (hidden until makeKeyAndVisible).
    Window& window();
    bool hasWindow() const { return window_ != nullptr; }

    // Opens `url` with the system (the desktop's browser or handler). Only http and https
    // addresses are handed on; anything else is refused (false). Tests observe the calls by
    // installing an opener in place of the system's.
    bool openURL(const std::string& url);
    void setURLOpener(URLOpener opener) { urlOpener_ = std::move(opener); }

    // Creates the shared application around an existing Qt application without running a loop.
    // For programs that drive the event loop themselves, such as tests.
    static Application& makeShared(std::unique_ptr<ApplicationDelegate> delegate);
    static void resetShared();

    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    explicit Application(std::unique_ptr<ApplicationDelegate> delegate);

    std::unique_ptr<ApplicationDelegate> delegate_;
    std::unique_ptr<Window> window_;
    URLOpener urlOpener_;
};

// The Qt application of a run, made before anything reads the command line so that Qt takes its
// own options (-platform NAME, -style NAME, -reverse, ...) out of it. Without a display (no
// DISPLAY or WAYLAND_DISPLAY and no platform chosen) it is made on Qt's offscreen platform, and
// run says so in one diagnostic line.
class ApplicationLoop {
public:
    // Qt keeps argc and argv for the life of this object.
    ApplicationLoop(int& argc, char** argv);
    ~ApplicationLoop();
    ApplicationLoop(const ApplicationLoop&) = delete;
    ApplicationLoop& operator=(const ApplicationLoop&) = delete;

    // The command line as Qt left it: the program name, then what Qt did not take.
    std::vector<std::string> arguments() const;

    // Creates the delegate, calls didFinishLaunching, loads the main interface, shows the window
    // and runs the event loop until the application quits. Returns the loop's exit status.
    int run(const Application::DelegateFactory& makeDelegate,
            const Application::InterfaceLoader& loadMainInterface);

private:
    bool offscreen_ = false;
    std::unique_ptr<QApplication> qtApplication_;
};

// An ApplicationLoop on argc and argv, run at once.
int applicationMain(int& argc, char** argv, const Application::DelegateFactory& makeDelegate,
                    const Application::InterfaceLoader& loadMainInterface);

}  // namespace peregra::platform::ui
