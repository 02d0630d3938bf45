#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace peregra::server {

// Slows guessing of one account's password: after `maxFailures` failed log-ins for a name within
// `windowSeconds`, further attempts for that name are refused unchecked until the oldest failure
// leaves the window. Names are counted whether or not an account has them, so the answer does not
// tell which names exist. Kept in memory: a restart forgets it. Thread-safe.
class LoginThrottle {
public:
    LoginThrottle(std::size_t maxFailures = 10, std::int64_t windowSeconds = 60);

    // Seconds until the name may try again; 0 when it may try now.
    std::int64_t retryAfter(const std::string& foldedName, std::int64_t now);
    void recordFailure(const std::string& foldedName, std::int64_t now);
    void recordSuccess(const std::string& foldedName);

private:
    void forgetOld(std::int64_t now);

    std::size_t maxFailures_;
    std::int64_t windowSeconds_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<std::int64_t>> failures_;
    std::int64_t lastSweep_ = 0;
};

}  // namespace peregra::server
