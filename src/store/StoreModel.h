#pragma once

#include "platform/objectstore/ManagedObjectModel.h"

namespace peregra {

// The name of the application's store; the container opens "Model.sqlite".
inline constexpr const char* kStoreName = "Model";

// The data model "Model": the entities PlaceModel (cached places; every attribute an optional
// text but `rating`, a double that is never absent and starts at -1) and TagModel (the tag
// catalogue; four optional texts).
platform::objectstore::ManagedObjectModel makeStoreModel();

}  // namespace peregra
