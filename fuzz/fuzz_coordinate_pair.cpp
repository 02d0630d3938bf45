// Reading a coordinates text into latitude and longitude, and writing it back.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "model/PlaceCoordinates.h"

using namespace peregra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::textOf(data, size));
    const auto read = PlaceCoordinates::fromText(text);
    if (!read) return 0;
    fuzz::require(std::isfinite(read->latitude()) && std::isfinite(read->longitude()),
                  "a read position is finite");
    fuzz::require(read->text() == text, "a read text is written back as it came");
    // Written once, the text is settled: reading and writing it again changes nothing.
    const PlaceCoordinates own(read->coordinate());
    const auto reread = PlaceCoordinates::fromText(own.text());
    fuzz::require(reread.has_value(), "a written coordinates text reads back");
    fuzz::require(PlaceCoordinates(reread->coordinate()).text() == own.text(), "a written text is settled");
    return 0;
}
