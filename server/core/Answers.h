#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace peregra::server {

// The answers' media type. Spelled with its charset, which also keeps the HTTP library from
// compressing them: its compression (brotli at full quality when the client offers it) costs more
// than ten milliseconds of CPU for an answer of a few kilobytes, more than the call itself.
inline constexpr const char* jsonContentType = "application/json; charset=utf-8";

// Writes `body` as the JSON answer with `status`.
void answerJson(httplib::Response& response, int status, const nlohmann::json& body);
// An error answer in the one shape the app reads errors in: an object whose `key` maps to a list
// of texts ({"error": ["Not found."]}).
void answerError(httplib::Response& response, int status, std::string_view message,
                 std::string_view key = "error");

// The request body as strict JSON; on failure the 400 answer is already written (under `key`).
std::optional<nlohmann::json> readJsonBody(const httplib::Request& request, httplib::Response& response,
                                           std::string_view key = "error");

// A path value that must be a whole number from `min` to `max`, written with digits only.
std::optional<long long> pathNumber(const std::string& text, long long min, long long max);

}  // namespace peregra::server
