#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace peregra::platform::ui {
struct SwipeActionsConfiguration;
}

namespace peregra {

struct DBRoute;
struct PlaceRoute;

// The one swipe action of the browsing lists: "Add", in the default style on green
// (125, 178, 8), running `add` and closing the row.
std::shared_ptr<platform::ui::SwipeActionsConfiguration> addActionConfiguration(std::function<void()> add);

// Appends `stop` at the end of the route's stops unless a stop equal to it (same kind and
// identity) is already there. Returns whether it was appended.
bool appendUnlessPresent(DBRoute& route, std::shared_ptr<PlaceRoute> stop);

// Whether a stop equal to `stop` is among `stops`.
bool containsStop(const std::vector<std::shared_ptr<PlaceRoute>>& stops, const PlaceRoute& stop);

}  // namespace peregra
