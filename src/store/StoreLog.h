#pragma once

#include <QLoggingCategory>

namespace peregra {

// "peregra.store": the local store's lines (cached places, tags, the kept route).
Q_DECLARE_LOGGING_CATEGORY(lcStore)

}  // namespace peregra
