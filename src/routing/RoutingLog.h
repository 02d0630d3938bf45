#pragma once

#include <QLoggingCategory>

namespace peregra {

// "peregra.routing": route computation, the map screen, the route description and the navigation hand-off.
Q_DECLARE_LOGGING_CATEGORY(lcRouting)

}  // namespace peregra
