#include "shell/AppLog.h"

namespace peregra {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcApp, "peregra.app", QtInfoMsg)

}  // namespace peregra
