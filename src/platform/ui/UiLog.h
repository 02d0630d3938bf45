#pragma once

#include <QLoggingCategory>

namespace peregra::platform::ui {

// "peregra.ui": the application loop's and the controls' lines.
Q_DECLARE_LOGGING_CATEGORY(lcUi)

}  // namespace peregra::platform::ui
