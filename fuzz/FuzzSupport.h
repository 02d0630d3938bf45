#pragma once

// Shared pieces of the fuzz targets: the input as text, a check that stops the run with a
// message (libFuzzer then keeps the input as a crash), and the round trip of a record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The first byte picks one of `count` decoders ('a' the first, 'b' the second, ...); the rest is
// the text handed to it.
inline std::size_t selectorOf(const std::uint8_t* data, std::size_t size, std::size_t count) {
    return size == 0 ? 0 : static_cast<std::uint8_t>(data[0] - 'a') % count;
}

// Decodes `json` as T. When it decodes, encoding the record and decoding that again must
// succeed and give the same record (the same JSON form): no field is lost, added or changed.
template <class T>
void decodeAndRoundTrip(const nlohmann::json& json) {
    auto first = T::fromJson(json);
    if (!first.ok()) return;
    require(first.value() != nullptr, "a decoded record is present");
    const nlohmann::json encoded = first.value()->toJson();
    auto second = T::fromJson(encoded);
    require(second.ok(), "an encoded record decodes again");
    require(second.value()->toJson() == encoded, "decode, encode, decode gives the same record");
    // The wire text must be writable: the encoder never produces what JSON cannot hold.
    (void)encoded.dump();
}

// Parses the text the way answers are parsed and, when it is JSON, hands it to `use`.
template <class Use>
void withJson(std::string_view text, Use&& use) {
    auto json = platform::foundation::parseJsonText(text);
    if (json.ok()) use(json.value());
}

// The whole of a target that round-trips records of several types: the first byte picks the
// type (the first of `Records` for 'a', ...), the rest is the text decoded as it.
template <class... Records>
int roundTripOneOf(const std::uint8_t* data, std::size_t size) {
    const std::size_t which = selectorOf(data, size, sizeof...(Records));
    const auto text = textOf(data, size).substr(size > 0 ? 1 : 0);
    withJson(text, [which](const nlohmann::json& json) {
        std::size_t index = 0;
        ((index++ == which ? decodeAndRoundTrip<Records>(json) : void()), ...);
    });
    return 0;
}

}  // namespace peregra::fuzz
