#include "core/MemoryLoginThrottle.h"

#include <algorithm>

namespace peregra::server {

MemoryLoginThrottle::MemoryLoginThrottle(Limits limits) : limits_(limits) {}

void MemoryLoginThrottle::forget(std::deque<std::int64_t>& times, std::int64_t now) const {
    while (!times.empty() && times.front() <= now - limits_.windowSeconds) times.pop_front();
}

LoginThrottle::Admission MemoryLoginThrottle::admit(const std::string& name, const std::string& client,
                                                    std::int64_t now) {
    std::lock_guard lock(mutex_);
    sweep(now);
    auto& state = names_[name];
    // One check of a name at a time: a burst cannot run more checks than the counts allow.
    if (state.checking) return {false, 1, true};
    const auto wait = [&](const std::deque<std::int64_t>& times) {
        return Admission{false, std::max<std::int64_t>(1, times.front() + limits_.windowSeconds - now)};
    };
    forget(state.failures, now);
    if (state.failures.size() >= limits_.perName) return wait(state.failures);
    if (const auto found = state.failuresByClient.find(client); found != state.failuresByClient.end()) {
        forget(found->second, now);
        if (found->second.size() >= limits_.perClient) return wait(found->second);
    }
    state.checking = true;
    return {true, 0};
}

void MemoryLoginThrottle::finish(const std::string& name, const std::string& client, bool succeeded,
                                 std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto& state = names_[name];
    state.checking = false;
    if (succeeded) {
        // The client knew the password: its own failures no longer count. Those of other
        // clients still do.
        state.failuresByClient.erase(client);
    } else {
        state.failures.push_back(now);
        while (state.failures.size() > limits_.perName) state.failures.pop_front();
        auto& own = state.failuresByClient[client];
        own.push_back(now);
        while (own.size() > limits_.perClient) own.pop_front();
    }
    if (state.failures.empty() && state.failuresByClient.empty()) names_.erase(name);
}

// Drops what has left the window, once per window, so that guessing many names cannot grow the
// tables without end.
void MemoryLoginThrottle::sweep(std::int64_t now) {
    if (now - lastSweep_ < limits_.windowSeconds) return;
    lastSweep_ = now;
    for (auto it = names_.begin(); it != names_.end();) {
        auto& state = it->second;
        forget(state.failures, now);
        for (auto client = state.failuresByClient.begin(); client != state.failuresByClient.end();) {
            forget(client->second, now);
            client = client->second.empty() ? state.failuresByClient.erase(client) : std::next(client);
        }
        if (!state.checking && state.failures.empty() && state.failuresByClient.empty()) {
            it = names_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace peregra::server
