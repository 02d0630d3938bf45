#pragma once

#include <memory>

namespace peregra {

namespace platform::ui {
class ViewController;
}

struct DBRoute;
class ProfileScreen;

// What the screens ask of the main tab bar, so that they do not depend on it: the route under
// composition, route mode and the way to the other tabs.
class MainTabBar {
public:
    virtual ~MainTabBar() = default;

    // The tab bar that shows `screen` (directly or through a navigation stack), or null.
    static MainTabBar* of(const platform::ui::ViewController& screen);

    // The route under composition, shared by reference; never replaced while the tab bar is open.
    virtual std::shared_ptr<DBRoute> routeUnderComposition() const = 0;
    // True while the map shows a computed route.
    virtual bool isRouteMode() const = 0;
    // Route mode on without validation (a stored route's go button).
    virtual void startRouteMode() = 0;
    // Route mode off (the route computation failed).
    virtual void leaveRouteMode() = 0;
    // Brings the search tab to the front, to add stops.
    virtual void selectSearchTab() = 0;
    // Has the route places editor show the route under composition again, once it has loaded.
    virtual void reloadRouteEditor() = 0;
    // The profile tab's root screen, once it is one that owns the signed-in user.
    virtual ProfileScreen* profileScreen() const = 0;
};

}  // namespace peregra
