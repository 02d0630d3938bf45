/*
 * Starts the application loop through applicationMain, passing a factory for a delegate that
 * accepts the launch and loadMainInterface as the interface callback.
 */
#include "app/interface/MainInterface.h"

#include "app/interface/MainScreens.h"
#include "platform/ui/Application.h"

namespace peregra {

namespace {
class PlaceholderDelegate : public platform::ui::ApplicationDelegate {
public:
    bool didFinishLaunching(platform::ui::Application&) override { return true; }
};
}  // namespace

int runApplication(int argc, char** argv) {
    return platform::ui::applicationMain(
        argc, argv, [] { return std::make_unique<PlaceholderDelegate>(); }, loadMainInterface);
}

}  // namespace peregra
