#pragma once

#include <QString>

namespace peregra {

// The resource path of the base map converted at build time from the city's extract.
inline QString cityBaseMapResource() { return QStringLiteral(":/basemap/monaco.basemap"); }

// Keeps the resource linked into programs that only read it by path.
void linkCityBaseMap();

}  // namespace peregra
