#pragma once

#include <QLoggingCategory>

namespace peregra {

// "peregra.account": log-in, profile and profile editor.
Q_DECLARE_LOGGING_CATEGORY(lcAccount)

}  // namespace peregra
