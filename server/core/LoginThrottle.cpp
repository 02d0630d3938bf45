/*
 * Counts failed log-ins per name in a sliding window and tells how long a name must wait. The
 * query reads the failure times that the two record functions add and erase, all under one mutex.
 */
#include "core/LoginThrottle.h"

namespace peregra::server {

LoginThrottle::LoginThrottle(std::size_t maxFailures, std::int64_t windowSeconds)
    : maxFailures_(maxFailures), windowSeconds_(windowSeconds) {}

std::int64_t LoginThrottle::retryAfter(const std::string& foldedName, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Must come before the lookup, since its erasing could invalidate the iterator found.
    forgetOld(now);
    const auto found = failures_.find(foldedName);
    if (found == failures_.end()) return 0;
    auto& times = found->second;
    while (!times.empty() && times.front() <= now - windowSeconds_) times.pop_front();
    if (times.size() < maxFailures_) return 0;
    // The wait ends when the oldest kept failure leaves the window: with three allowed in 60
    // seconds and failures at 100, 110 and 120, a call at 130 gives 100 + 60 - 130 = 30.
    return times.front() + windowSeconds_ - now;
}

void LoginThrottle::recordFailure(const std::string& foldedName, std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto& times = failures_[foldedName];
    times.push_back(now);
    // Only the newest failures can matter.
    while (times.size() > maxFailures_) times.pop_front();
}

void LoginThrottle::recordSuccess(const std::string& foldedName) {
    std::lock_guard lock(mutex_);
    failures_.erase(foldedName);
}

// Drops names whose failures have all left the window, so that guessing many names cannot grow
// the table without end.
void LoginThrottle::forgetOld(std::int64_t now) {
    if (now - lastSweep_ < windowSeconds_) return;
    lastSweep_ = now;
    for (auto it = failures_.begin(); it != failures_.end();) {
        // Times are appended, so with a clock that does not go back, a last one that is too old
        // means all are.
        if (it->second.empty() || it->second.back() <= now - windowSeconds_) {
            it = failures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace peregra::server
