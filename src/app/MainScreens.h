#pragma once

#include <memory>

namespace peregra::platform::ui {
class Application;
class SegueRegistry;
}  // namespace peregra::platform::ui

namespace peregra::platform::mapview {
class MapLayer;
}

namespace peregra {

struct AppSettings;

// The base map of every map: raster tiles when the settings name a source, else the city of the
// local data converted at build time; null (the plain background) when neither can be had.
std::shared_ptr<platform::mapview::MapLayer> makeBaseMap(const AppSettings& settings);

// Builds the main interface: the window's first screen and the screens, tabs and segues it
// reaches. Called once, after the application delegate has finished launching.
void loadMainInterface(platform::ui::Application& application);

// The segues of the log-in, sign-up and profile screens (the log-in opens the main tab bar).
void registerAccountSegues(platform::ui::SegueRegistry& segues);

}  // namespace peregra
