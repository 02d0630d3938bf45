#pragma once

namespace peregra::platform::ui {
class Application;
}

namespace peregra {

// Builds the main interface: the window's first screen and the screens, tabs and segues it
// reaches. Called once, after the application delegate has finished launching.
void loadMainInterface(platform::ui::Application& application);

}  // namespace peregra
