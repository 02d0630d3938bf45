// Reading a coordinates text into latitude and longitude, and writing it back.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "model/CoordinateText.h"
#include "model/PlaceRoute.h"

using namespace peregra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlaceRoute stop;
    stop.coordinates = std::string(fuzz::textOf(data, size));
    const auto pair = stop.coordinatePair();
    if (!pair || !std::isfinite(pair->first) || !std::isfinite(pair->second)) return 0;
    // Written once, the text is settled: reading and writing it again changes nothing.
    const std::string written = coordinateText(pair->first, pair->second);
    stop.coordinates = written;
    const auto reread = stop.coordinatePair();
    fuzz::require(reread.has_value(), "a written coordinates text reads back");
    fuzz::require(coordinateText(reread->first, reread->second) == written, "a written text is settled");
    return 0;
}
