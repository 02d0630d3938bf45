/*
 * Builds the JSON answers of the HTTP calls and reads their input. Error answers go through the
 * same writer as the others. Both readers return nothing on bad input, but only the body reader
 * has then filled in the answer.
 */
#include "core/Answers.h"

#include <httplib.h>

#include <charconv>

#include "core/StrictJson.h"

namespace peregra::server {

void answerJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    // Text that is not valid UTF-8 gets replacement characters here; the default handler would
    // throw instead.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         jsonContentType);
}

void answerError(httplib::Response& response, int status, std::string_view message, std::string_view key) {
    nlohmann::json body = nlohmann::json::object();
    body[std::string(key)] = nlohmann::json::array({std::string(message)});
    answerJson(response, status, body);
}

std::optional<nlohmann::json> readJsonBody(const httplib::Request& request, httplib::Response& response,
                                           std::string_view key) {
    auto json = parseStrictJson(request.body);
    if (!json.ok()) {
        answerError(response, 400, "The request body is not acceptable JSON: " + json.error() + ".", key);
        return std::nullopt;
    }
    return std::move(json).value();
}

std::optional<long long> pathNumber(const std::string& text, long long min, long long max) {
    // Eighteen digits always fit a long long, so the conversion below cannot overflow and its
    // result needs no check. Leading zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace peregra::server
