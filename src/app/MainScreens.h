#pragma once

namespace peregra::platform::ui {
class Application;
class SegueRegistry;
}  // namespace peregra::platform::ui

namespace peregra {

// Builds the main interface: the window's first screen and the screens, tabs and segues it
// reaches. Called once, after the application delegate has finished launching.
void loadMainInterface(platform::ui::Application& application);

// The segues of the log-in, sign-up and profile screens (the log-in opens the main tab bar).
void registerAccountSegues(platform::ui::SegueRegistry& segues);

}  // namespace peregra
