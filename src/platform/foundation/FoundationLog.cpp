#include "platform/foundation/FoundationLog.h"

namespace peregra::platform::foundation {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcFoundation, "peregra.foundation", QtInfoMsg)

}  // namespace peregra::platform::foundation
