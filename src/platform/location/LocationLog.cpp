#include "platform/location/LocationLog.h"

namespace peregra::platform::location {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcLocation, "peregra.location", QtInfoMsg)

}  // namespace peregra::platform::location
