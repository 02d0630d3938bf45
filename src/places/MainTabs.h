#pragma once

#include <memory>

namespace peregra::platform::ui {
class ViewController;
}

namespace peregra {

struct DBRoute;
class ProfileScreen;

// What the browsing screens reach through the main tab bar they sit in. Each gives nothing
// (or does nothing) for a screen outside the main tab bar.

// The route under composition, the tab bar's own object.
std::shared_ptr<DBRoute> routeUnderComposition(const platform::ui::ViewController& screen);
// Reloads the list of the route places editor, the root screen of the editor tab.
void reloadRouteEditor(const platform::ui::ViewController& screen);
// The profile tab's root screen, which owns the signed-in user.
ProfileScreen* profileScreen(const platform::ui::ViewController& screen);

}  // namespace peregra
