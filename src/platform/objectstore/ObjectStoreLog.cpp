#include "platform/objectstore/ObjectStoreLog.h"

namespace peregra::platform::objectstore {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcObjectStore, "peregra.objectstore", QtInfoMsg)

}  // namespace peregra::platform::objectstore
