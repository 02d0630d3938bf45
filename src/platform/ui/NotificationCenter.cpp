/*
 * Delivers named notifications by calling the matching handlers directly inside post. Each
 * observer is stored under a growing id, and the Observation returned by addObserver carries that
 * id and removes the entry when cancelled or destroyed. The center must therefore outlive its
 * active observations.
 */
#include "platform/ui/NotificationCenter.h"

#include <vector>

namespace peregra::platform::ui {

NotificationCenter::Observation::~Observation() { cancel(); }

NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : center_(other.center_), id_(other.id_) {
    // Leaves the source inactive, so its destructor doesn't remove the observer that moved here.
    other.center_ = nullptr;
}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        // The observer held so far is removed first; once its id is overwritten nothing else could
        // remove it.
        cancel();
        center_ = other.center_;
        id_ = other.id_;
        other.center_ = nullptr;
    }
    return *this;
}

// Clearing the pointer makes a second call harmless.
void NotificationCenter::Observation::cancel() {
    if (center_ != nullptr) center_->remove(id_);
    center_ = nullptr;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observation NotificationCenter::addObserver(const std::string& name, Handler handler) {
    const std::uint64_t id = nextId_++;
    observers_[id] = Entry{name, std::make_shared<Handler>(std::move(handler))};
    return Observation(this, id);
}

void NotificationCenter::remove(std::uint64_t id) { observers_.erase(id); }

void NotificationCenter::post(const std::string& name, const QVariantMap& userInfo) {
    post(Notification{name, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    // A snapshot: handlers may add or remove observers while they run.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> receivers;
    // The map is ordered by id, so handlers run in the order they were added. Sharing the handler
    // keeps it alive even if it removes itself while running.
    for (const auto& [id, entry] : observers_) {
        if (entry.name == notification.name) receivers.emplace_back(id, entry.handler);
    }
    for (const auto& [id, handler] : receivers) {
        // One removed by an earlier handler of this post no longer hears it.
        if (observers_.count(id) == 0) continue;
        if (*handler) (*handler)(notification);
    }
}

}  // namespace peregra::platform::ui
