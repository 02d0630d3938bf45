#pragma once

#include <QLoggingCategory>

namespace peregra::platform::foundation {

// "peregra.foundation": the foundation's own lines (modules that cannot be loaded).
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)

}  // namespace peregra::platform::foundation
