#pragma once

#include <QLoggingCategory>

namespace peregra::platform::location {

// "peregra.location": the user's position and the permission to know it, as the service reports them.
Q_DECLARE_LOGGING_CATEGORY(lcLocation)

}  // namespace peregra::platform::location
