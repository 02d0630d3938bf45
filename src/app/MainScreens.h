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

struct AppServices;
struct AppSettings;

// The base map of every map: raster tiles when the settings name a source, else the city of the
// local data converted at build time; null (the plain background) when neither can be had.
std::shared_ptr<platform::mapview::MapLayer> makeBaseMap(const AppSettings& settings);

// The services of a window showing `settings`: the process's HTTP client, credential store and
// local store, the base map of makeBaseMap, and links opened by `application`.
std::shared_ptr<const AppServices> makeAppServices(AppSettings settings,
                                                   platform::ui::Application& application);

// Every segue of the main interface, the screens they make working with `services`.
std::shared_ptr<platform::ui::SegueRegistry> makeMainSegues(
    const std::shared_ptr<const AppServices>& services);

// Builds the main interface on `services`: the window's first screen, which holds the segues of
// the screens, tabs and forms it reaches. Called once, after the application delegate has
// finished launching.
void loadMainInterface(platform::ui::Application& application,
                       const std::shared_ptr<const AppServices>& services);

// The segues of the log-in, sign-up and profile screens (the log-in opens the main tab bar).
void registerAccountSegues(platform::ui::SegueRegistry& segues,
                           const std::shared_ptr<const AppServices>& services);

}  // namespace peregra
