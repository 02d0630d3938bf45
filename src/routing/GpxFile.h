#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/maps/Coordinate.h"
#include "routing/RouteComputation.h"

namespace peregra {

// One point read from a GPX file, to become a stop.
struct GpxPoint {
    platform::maps::Coordinate position;
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// A route in the GPX 1.1 exchange format: one waypoint per stop in order (name = the stop's
// title, desc = its address) and one track of the walking path.
class GpxFile {
public:
    static constexpr const char* gpxNamespace = "http://www.topografix.com/GPX/1/1";
    // A file beyond this size is refused before it is read.
    static constexpr std::int64_t maxBytes = 10 * 1024 * 1024;

    // The GPX text of the stops (those without coordinates are left out) and the path.
    static QByteArray text(const Stops& stops, const std::vector<platform::maps::Coordinate>& path);
    // Writes text() to `file` all at once: the file is replaced only when everything was
    // written, never left half written. The problem, or nothing when it was written.
    static std::optional<std::string> write(const QString& file, const Stops& stops,
                                            const std::vector<platform::maps::Coordinate>& path);

    // The stops a GPX file gives: its waypoints in order; without any, the points of its first
    // route; without those, the first and last point of its tracks. Fails, saying why, for a
    // file that cannot be read or is over maxBytes, is not well-formed XML, is not GPX, holds
    // no point, or has a latitude outside -90 to 90 or a longitude outside -180 to 180.
    static platform::foundation::Result<std::vector<GpxPoint>> read(const QString& file);
    static platform::foundation::Result<std::vector<GpxPoint>> parse(const QByteArray& text);
};

}  // namespace peregra
