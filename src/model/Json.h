#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Result.h"

namespace peregra {

// Decodes one record at `path`; handed to JsonReader for nested records and lists of them.
template <class T>
platform::foundation::Result<std::shared_ptr<T>> decodeRecord(const nlohmann::json& json,
                                                              std::string_view path) {
    return T::fromJson(json, path);
}

// Writes `value` under `key` only when present: an absent optional leaves the key out.
template <class T>
void setOptional(nlohmann::json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// A required nested record; a missing object (a programming slip) is written as an empty
// record so that the output still decodes.
template <class T>
nlohmann::json encodeRequired(const std::shared_ptr<T>& record) {
    return record ? record->toJson() : T{}.toJson();
}

// A JSON array of records; fails as a whole when one element fails, naming it ("[3].id: ...").
template <class T>
platform::foundation::Result<std::vector<std::shared_ptr<T>>> decodeArray(const nlohmann::json& json,
                                                                          std::string_view path = {}) {
    return platform::foundation::JsonReader::readArray<std::shared_ptr<T>>(
        json, path, [](const nlohmann::json& element, std::string_view elementPath) {
            return T::fromJson(element, elementPath);
        });
}

// A list of records as a JSON array. A null pointer in the list holds no record and is left out
// rather than written as something that would not decode.
template <class T>
nlohmann::json encodeArray(const std::vector<std::shared_ptr<T>>& records) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& record : records) {
        if (record) array.push_back(record->toJson());
    }
    return array;
}

// One record from JSON text; fails with "not JSON" when the text does not parse.
template <class T>
platform::foundation::Result<std::shared_ptr<T>> decodeJsonText(std::string_view text) {
    auto json = platform::foundation::parseJsonText(text);
    if (!json.ok()) return platform::foundation::Failure{json.error()};
    return T::fromJson(json.value());
}

// A JSON array of records from JSON text.
template <class T>
platform::foundation::Result<std::vector<std::shared_ptr<T>>> decodeJsonArrayText(std::string_view text) {
    auto json = platform::foundation::parseJsonText(text);
    if (!json.ok()) return platform::foundation::Failure{json.error()};
    return decodeArray<T>(json.value());
}

}  // namespace peregra
