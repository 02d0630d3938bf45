// Whole answer bodies that are arrays of records: a page of places, the places of a tag or a
// title search, the ordered route. The text goes through the same parsing as an answer.
#include "FuzzSupport.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteResponse.h"
#include "model/Json.h"

using namespace peregra;

namespace {

template <class T>
void decodeArrayText(std::string_view text) {
    auto records = decodeJsonArrayText<T>(text);
    if (!records.ok()) return;
    const nlohmann::json encoded = encodeArray(records.value());
    fuzz::require(encoded.size() == records.value().size(), "every decoded element is encoded");
    auto again = decodeArray<T>(encoded);
    fuzz::require(again.ok(), "an encoded array decodes again");
    fuzz::require(encodeArray(again.value()) == encoded, "decode, encode, decode gives the same array");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::textOf(data, size).substr(size > 0 ? 1 : 0);
    if (fuzz::selectorOf(data, size, 2) == 0) {
        decodeArrayText<DBPlace>(text);
    } else {
        decodeArrayText<DBPlaceRouteResponse>(text);
    }
    return 0;
}
