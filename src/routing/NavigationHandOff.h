#pragma once

#include "routing/RouteComputation.h"

namespace peregra {

// Opens, with the system, the navigation link that starts walking guidance along `stops`. Does
// nothing for fewer than two stops, a stop without coordinates, or a link that is neither https
// nor plain http to a loopback host. Returns whether a link was handed on.
bool openNavigation(const Stops& stops);

}  // namespace peregra
