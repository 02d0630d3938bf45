#pragma once

#include "platform/maps/ApiKeyHolder.h"

namespace peregra::platform::maps {

// The map kit's map services: holds the API key that map views need. The key must be provided
// before the first map view is created.
class MapServices : public ApiKeyHolder<MapServices> {};

}  // namespace peregra::platform::maps
