#include "store/StoreLog.h"

namespace peregra {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcStore, "peregra.store", QtInfoMsg)

}  // namespace peregra
