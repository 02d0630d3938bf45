#pragma once

#include <QLoggingCategory>

namespace peregra {

// "peregra.app": start-up and the main interface.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

}  // namespace peregra
