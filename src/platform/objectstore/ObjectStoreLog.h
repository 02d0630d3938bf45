#pragma once

#include <QLoggingCategory>

namespace peregra::platform::objectstore {

// "peregra.objectstore": the object store's lines (misuse that stops the process).
Q_DECLARE_LOGGING_CATEGORY(lcObjectStore)

}  // namespace peregra::platform::objectstore
