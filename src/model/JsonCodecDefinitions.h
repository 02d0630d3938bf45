#pragma once

// The members of JsonCodec, for the source file of each record alone: it instantiates them
// once for its record, where the records that it nests are complete. Everyone else links to
// that instantiation.
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "model/JsonCodec.h"
#include "platform/foundation/Result.h"

namespace peregra {

template <class R>
nlohmann::json JsonCodec<R>::toJson() const {
    return encodeFields(static_cast<const R&>(*this));
}

template <class R>
platform::foundation::Result<std::shared_ptr<R>> JsonCodec<R>::fromJson(const nlohmann::json& json,
                                                                        std::string_view path) {
    return decodeFields<R>(json, path);
}

template <class R>
platform::foundation::Result<std::shared_ptr<R>> JsonTextCodec<R>::fromJsonText(std::string_view text) {
    return record_parser::parse<std::shared_ptr<R>>(text);
}

}  // namespace peregra
