#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Fields.h"
#include "model/RecordParser.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Result.h"

namespace peregra {

// Decodes one record at `path`; handed to JsonReader for nested records and lists of them.
template <class T>
platform::foundation::Result<std::shared_ptr<T>> decodeRecord(const nlohmann::json& json,
                                                              std::string_view path) {
    return T::fromJson(json, path);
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

namespace json_detail {

// The one-pass parser's own traits, so both sides read a field's type the same way.
using record_parser::IsOptional;
using record_parser::IsShared;
template <class T>
struct IsRecordList : std::false_type {};
template <class T>
struct IsRecordList<std::vector<std::shared_ptr<T>>> : std::true_type {
    using Record = T;
};

template <class T>
nlohmann::json encodeValue(const T& value) {
    if constexpr (IsShared<T>::value) {
        return encodeRequired(value);
    } else if constexpr (IsRecordList<T>::value) {
        return encodeArray(value);
    } else if constexpr (TextCoded<T>) {
        return nlohmann::json(value.text());
    } else {
        return nlohmann::json(value);
    }
}

// A required text-coded value from the text read under `key`; a text it does not read fails there.
template <TextCoded T>
T readText(platform::foundation::JsonReader& reader, std::string_view key, std::string text) {
    if (!reader.ok()) return T{};
    auto value = T::fromText(std::move(text));
    if (!value) reader.fail(reader.memberPath(key), kUnreadableText);
    return value.value_or(T{});
}

// Reads one required value of type T under `key`: a missing or null key fails.
template <class T>
T readValue(platform::foundation::JsonReader& reader, std::string_view key) {
    if constexpr (TextCoded<T>) {
        return readText<T>(reader, key, reader.requiredString(key));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return reader.requiredString(key);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return reader.requiredInt64(key);
    } else if constexpr (std::is_same_v<T, double>) {
        return reader.requiredDouble(key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return reader.requiredBool(key);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return reader.requiredStringList(key);
    } else if constexpr (IsShared<T>::value) {
        return reader.requiredValue<T>(key, decodeRecord<typename T::element_type>);
    } else {
        return reader.requiredList<typename T::value_type>(key,
                                                           decodeRecord<typename IsRecordList<T>::Record>);
    }
}

template <class T>
std::optional<T> readOptionalValue(platform::foundation::JsonReader& reader, std::string_view key) {
    if constexpr (TextCoded<T>) {
        // A text it does not read is no value, as a missing key is.
        auto text = reader.optionalString(key);
        return text ? T::fromText(std::move(*text)) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return reader.optionalString(key);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return reader.optionalInt64(key);
    } else if constexpr (std::is_same_v<T, double>) {
        return reader.optionalDouble(key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return reader.optionalBool(key);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return reader.optionalStringList(key);
    } else if constexpr (IsShared<T>::value) {
        return reader.optionalValue<T>(key, decodeRecord<typename T::element_type>);
    } else {
        return reader.optionalList<typename T::value_type>(key,
                                                           decodeRecord<typename IsRecordList<T>::Record>);
    }
}

}  // namespace json_detail

// The JSON object of a record, by its field list: every required field, and each optional one
// only when it holds a value.
template <class R>
nlohmann::json encodeFields(const R& record) {
    nlohmann::json json = nlohmann::json::object();
    R::Fields::forEach([&]<class F>(F) {
        const auto& value = record.*F::member;
        using T = typename F::Type;
        if constexpr (json_detail::IsOptional<T>::value) {
            if (value) json[std::string(F::key)] = json_detail::encodeValue(*value);
        } else if constexpr (F::nullable) {
            if (value) json[std::string(F::key)] = value->toJson();
        } else {
            json[std::string(F::key)] = json_detail::encodeValue(value);
        }
    });
    return json;
}

// A record read from a JSON object by its field list, with the strict rules of JsonReader; the
// first field (in list order) that fails names the failure.
template <class R>
platform::foundation::Result<std::shared_ptr<R>> decodeFields(const nlohmann::json& json,
                                                              std::string_view path) {
    platform::foundation::JsonReader reader(json, std::string(path));
    auto record = std::make_shared<R>();
    R::Fields::forEach([&]<class F>(F) {
        using T = typename F::Type;
        if constexpr (json_detail::IsOptional<T>::value) {
            record.get()->*F::member = json_detail::readOptionalValue<typename T::value_type>(reader, F::key);
        } else if constexpr (F::nullable) {
            record.get()->*F::member = json_detail::readOptionalValue<T>(reader, F::key).value_or(nullptr);
        } else {
            record.get()->*F::member = json_detail::readValue<T>(reader, F::key);
        }
    });
    if (!reader.ok()) return reader.failure();
    if constexpr (SettlesDecoded<R>) record->settleDecoded();
    return record;
}

// One record straight from JSON text, in one pass (model/RecordParser.h): the same outcome as
// parsing the text and decoding the document, and "not JSON" when the text does not parse. A
// record that nests others decodes in its own file, so that callers need not see the nested ones.
template <class T>
platform::foundation::Result<std::shared_ptr<T>> decodeJsonText(std::string_view text) {
    if constexpr (requires { T::fromJsonText(text); }) {
        return T::fromJsonText(text);
    } else {
        return record_parser::parse<std::shared_ptr<T>>(text);
    }
}

// A JSON array of records straight from JSON text, likewise.
template <class T>
platform::foundation::Result<std::vector<std::shared_ptr<T>>> decodeJsonArrayText(std::string_view text) {
    return record_parser::parse<std::vector<std::shared_ptr<T>>>(text);
}

}  // namespace peregra
