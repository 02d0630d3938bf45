/*
 * These helpers prepare what a call sends and read the error texts it may get back. Encoding and
 * error parsing report trouble through their return values, so callers need no exception handling
 * for malformed text.
 */
#include "api/CallSupport.h"

#include <cmath>

#include <QUrl>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"

namespace peregra::callSupport {

namespace {

// Walks arrays and objects recursively and stops at the first NaN or infinity; integers, texts,
// booleans and nulls pass.
bool allNumbersFinite(const nlohmann::json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (!allNumbersFinite(element)) return false;
        }
    }
    return true;
}

}  // namespace

platform::foundation::Result<std::string> encodeBody(const nlohmann::json& body) {
    // The check must come before dump(), which would write a non-finite number as null without
    // reporting anything.
    if (!allNumbersFinite(body)) {
        return platform::foundation::Result<std::string>::failure(
            "the request cannot be encoded: a number is not finite");
    }
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        // The library's message quotes the offending bytes, which may be a secret.
        return platform::foundation::Result<std::string>::failure(
            "the request cannot be encoded: a text is not valid UTF-8");
    }
}

QUrl serverAddress(const std::string& text) { return QUrl(QString::fromStdString(text), QUrl::StrictMode); }

// No slash is added or removed at the join, so the path must bring its own leading one.
std::string address(const QUrl& server, std::string_view path) {
    std::string text = server.toEncoded().toStdString();
    text += path;
    return text;
}

std::optional<std::string> joinedErrorTexts(std::string_view body, std::string_view key) {
    const auto parsed = platform::foundation::parseJsonText(body);
    if (!parsed.ok()) return std::nullopt;
    const nlohmann::json& value = parsed.value();
    if (!value.is_object() || value.empty()) return std::nullopt;
    // The whole body is checked, not just the wanted key: {"error": ["Full"], "code": 5} gives
    // nothing, because 5 is not a list.
    for (const auto& [name, texts] : value.items()) {
        if (!texts.is_array()) return std::nullopt;
        for (const auto& text : texts) {
            if (!text.is_string()) return std::nullopt;
        }
    }
    const auto found = value.find(std::string(key));
    // An empty list counts as absent, which lets a caller try its next key or its fallback text.
    if (found == value.end() || found->empty()) return std::nullopt;
    std::string joined;
    for (std::size_t i = 0; i < found->size(); ++i) {
        if (i > 0) joined += "\n";
        joined += (*found)[i].get<std::string>();
    }
    return joined;
}

}  // namespace peregra::callSupport
