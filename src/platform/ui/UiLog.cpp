#include "platform/ui/UiLog.h"

namespace peregra::platform::ui {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcUi, "peregra.ui", QtInfoMsg)

}  // namespace peregra::platform::ui
