#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Result.h"

namespace peregra {

// The JSON form of record R, read and written by its field list (model/Json.h). R derives from
// JsonCodec<R>; R's own source file instantiates it where Json.h is seen, so that users of the
// record need no more than nlohmann's forward declarations.
template <class R>
struct JsonCodec {
    nlohmann::json toJson() const;
    // `path` names the value in error messages; empty at the top level.
    static platform::foundation::Result<std::shared_ptr<R>> fromJson(const nlohmann::json& json,
                                                                     std::string_view path = {});
};

// The same, and straight from JSON text in one pass (model/RecordParser.h): a record that nests
// others takes this, so that its callers need not see the nested ones.
template <class R>
struct JsonTextCodec : JsonCodec<R> {
    static platform::foundation::Result<std::shared_ptr<R>> fromJsonText(std::string_view text);
};

}  // namespace peregra
