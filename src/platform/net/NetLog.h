#pragma once

#include <QLoggingCategory>

namespace peregra::platform::net {

// "peregra.net": the HTTP client's lines (one per exchange at debug level).
Q_DECLARE_LOGGING_CATEGORY(lcNet)

}  // namespace peregra::platform::net
