#pragma once

#include "platform/objectstore/ManagedObjectModel.h"

namespace peregra {

// The name of the application's store; the container opens "Model.sqlite".
inline constexpr const char* kStoreName = "Model";

// The data model "Model": the entities PlaceModel (cached places; every attribute an optional
// text but `rating`, a double that is never absent and starts at -1), TagModel (the tag
// catalogue; four optional texts) and RouteDraftModel (the route each user was composing; two
// optional texts). A store file written before an entity existed gets its table when opened.
platform::objectstore::ManagedObjectModel makeStoreModel();

}  // namespace peregra
