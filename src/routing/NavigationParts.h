#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "routing/RouteComputation.h"

namespace peregra::platform::ui {
class AlertController;
class ViewController;
}

namespace peregra {

struct AppServices;

// A navigation link takes an origin, a destination and at most nine waypoints between them.
constexpr std::size_t maxStopsPerLink = 11;

// One link's worth of a longer route.
struct NavigationPart {
    std::string title;  // "Stops 11–21", numbered as the route's markers are
    Stops stops;
};

// The route cut into links of at most maxStopsPerLink stops, each starting where the one before
// it ends ("Stops 1–11", "Stops 11–21", …); a route that fits one link is one part. Nothing for
// fewer than two stops.
std::vector<NavigationPart> navigationParts(const Stops& stops);

// The choice of parts for a route too long for one link: one action per part, which hands its
// link off through `services` as the single link is (an alert on `presenter` when nothing can
// open it), and "Cancel". The sheet, new, is presented by `presenter`, which then owns it.
platform::ui::AlertController* navigationPartsSheet(platform::ui::ViewController& presenter,
                                                    std::shared_ptr<const AppServices> services,
                                                    const Stops& stops);

}  // namespace peregra
