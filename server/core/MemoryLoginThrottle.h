#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/LoginThrottle.h"

namespace peregra::server {

// The throttle of one server process, in memory: a restart forgets it. Its tables hold only
// names checked within the last window, and every entry cost a password hash, so their size is
// bounded by the hashing rate. Thread-safe.
class MemoryLoginThrottle final : public LoginThrottle {
public:
    explicit MemoryLoginThrottle(Limits limits = {});

    Admission admit(const std::string& name, const std::string& client, std::int64_t now) override;
    void finish(const std::string& name, const std::string& client, bool succeeded,
                std::int64_t now) override;

private:
    struct NameState {
        bool checking = false;
        std::deque<std::int64_t> failures;
        std::unordered_map<std::string, std::deque<std::int64_t>> failuresByClient;
    };

    void forget(std::deque<std::int64_t>& times, std::int64_t now) const;
    void sweep(std::int64_t now);

    Limits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, NameState> names_;
    std::int64_t lastSweep_ = 0;
};

}  // namespace peregra::server
