#include "routing/RoutingLog.h"

namespace peregra {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcRouting, "peregra.routing", QtInfoMsg)

}  // namespace peregra
