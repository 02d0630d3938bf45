#pragma once

#include <QLoggingCategory>

namespace peregra {

// "peregra.places": the places screens (search, tag lists, place description).
Q_DECLARE_LOGGING_CATEGORY(lcPlaces)

}  // namespace peregra
