#pragma once

#include "platform/maps/ApiKeyHolder.h"

namespace peregra::platform::maps {

// The map kit's places client: holds the API key that the place picker needs. The key must be
// provided before the picker is opened.
class PlacesClient : public ApiKeyHolder<PlacesClient> {};

}  // namespace peregra::platform::maps
