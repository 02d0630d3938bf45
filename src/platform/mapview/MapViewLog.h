#pragma once

#include <QLoggingCategory>

namespace peregra::platform::mapview {

// "peregra.mapview": the map widget's lines (base map and tiles).
Q_DECLARE_LOGGING_CATEGORY(lcMapView)

}  // namespace peregra::platform::mapview
