#pragma once

#include <memory>

namespace peregra {

struct DBRoute;

// What the tab bar asks of the map tab's root screen when route mode changes, so that the tab
// bar does not depend on the routing screens.
class RouteMapScreen {
public:
    virtual ~RouteMapScreen() = default;

    // Removes everything drawn on the map.
    virtual void clearMap() = 0;
    // Has `route` (the route under composition itself, changed in place) ordered and draws it.
    virtual void buildRoute(std::shared_ptr<DBRoute> route) = 0;
    // Closes the shown route: offers to keep a computed route as a favourite, clears a stored
    // one.
    virtual void askFavoriteRoute() = 0;
};

}  // namespace peregra
