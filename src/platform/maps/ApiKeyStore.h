#pragma once

#include <mutex>
#include <string>

namespace peregra::platform::maps {

// One API key held in memory for the process, safe to reach from any thread. The map services
// and the places client each keep one.
class ApiKeyStore {
public:
    void set(const std::string& key) {
        std::lock_guard lock(mutex_);
        key_ = key;
    }
    bool has() const {
        std::lock_guard lock(mutex_);
        return !key_.empty();
    }
    std::string get() const {
        std::lock_guard lock(mutex_);
        return key_;
    }

private:
    mutable std::mutex mutex_;
    std::string key_;
};

}  // namespace peregra::platform::maps
