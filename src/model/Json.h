#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Result.h"

namespace peregra {

// A JSON array of records; fails as a whole when one element fails, naming it ("[3].id: ...").
template <class T>
platform::foundation::Result<std::vector<std::shared_ptr<T>>> decodeArray(const nlohmann::json& json,
                                                                          std::string_view path = {}) {
    return platform::foundation::JsonReader::readArray<std::shared_ptr<T>>(
        json, path, [](const nlohmann::json& element, std::string_view elementPath) {
            return T::fromJson(element, elementPath);
        });
}

template <class T>
nlohmann::json encodeArray(const std::vector<std::shared_ptr<T>>& records) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& record : records) array.push_back(record ? record->toJson() : nlohmann::json::object());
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
