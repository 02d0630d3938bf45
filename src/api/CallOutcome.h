#pragma once

#include <optional>
#include <string>
#include <utility>

namespace peregra {

// How a route server call ended, so that each caller can react as it must.
enum class CallStatus {
    // The body could not be written as JSON; nothing was sent.
    encodingFailed,
    // The user record holds no token; nothing was sent.
    notSignedIn,
    // The transfer failed (no connection, time-out, invalid address) or the answer is not JSON.
    failed,
    // The answer is JSON but does not decode into the expected record.
    undecodable,
    succeeded,
};

// The outcome of a JSON answer call: its status, the decoded value on success, and otherwise a
// description for diagnostic output ("Error: " + description). The description never holds a
// token, a password or an address.
template <class T>
struct CallOutcome {
    CallStatus status = CallStatus::failed;
    std::optional<T> value;
    std::string description;
    // Set when the server answered, but not with the expected record: its HTTP status, and its
    // own words when the body is an error list ({"error": ["..."]}). The status stays 0 when no
    // answer arrived.
    int answeredStatus = 0;
    std::optional<std::string> serverText;

    bool succeeded() const { return status == CallStatus::succeeded; }

    static CallOutcome success(T result) {
        return CallOutcome{CallStatus::succeeded, std::move(result), {}, 0, std::nullopt};
    }
    static CallOutcome problem(CallStatus status, std::string description) {
        return CallOutcome{status, std::nullopt, std::move(description), 0, std::nullopt};
    }
    static CallOutcome answered(CallStatus status, std::string description, int statusCode,
                                std::optional<std::string> serverText) {
        return CallOutcome{status, std::nullopt, std::move(description), statusCode, std::move(serverText)};
    }
};

}  // namespace peregra
