#include "account/AccountLog.h"

namespace peregra {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcAccount, "peregra.account", QtInfoMsg)

}  // namespace peregra
