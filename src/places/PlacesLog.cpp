#include "places/PlacesLog.h"

namespace peregra {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcPlaces, "peregra.places", QtInfoMsg)

}  // namespace peregra
