#include "platform/net/NetLog.h"

namespace peregra::platform::net {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcNet, "peregra.net", QtInfoMsg)

}  // namespace peregra::platform::net
