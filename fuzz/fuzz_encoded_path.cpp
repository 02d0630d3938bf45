// The encoded paths of the directions service's answers: decoding any text fails cleanly or
// gives a path, and a decoded path encodes back to a text that decodes to the same path.
#include "FuzzSupport.h"
#include "platform/maps/EncodedPath.h"

using peregra::platform::maps::EncodedPath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = EncodedPath::decode(peregra::fuzz::textOf(data, size));
    if (!path.ok()) return 0;
    const std::string encoded = EncodedPath::encode(path.value());
    const auto again = EncodedPath::decode(encoded);
    peregra::fuzz::require(again.ok(), "an encoded path decodes");
    peregra::fuzz::require(EncodedPath::encode(again.value()) == encoded,
                           "decode, encode, decode gives the same path");
    return 0;
}
