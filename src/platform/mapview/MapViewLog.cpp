#include "platform/mapview/MapViewLog.h"

namespace peregra::platform::mapview {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcMapView, "peregra.mapview", QtInfoMsg)

}  // namespace peregra::platform::mapview
