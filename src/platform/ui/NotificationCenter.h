#pragma once

#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace peregra::platform::ui {

struct Notification {
    std::string name;
    QVariantMap userInfo;
};

// Posts named notifications to the observers of that name, synchronously, on the main thread.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // Keeps an observer registered while it lives: destroying or cancelling it removes the
    // observer, so a screen that holds its observations as members never hears after it died.
    class Observation {
    public:
        Observation() = default;
        ~Observation();
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        void cancel();
        bool isActive() const { return center_ != nullptr; }

    private:
        friend class NotificationCenter;
        Observation(NotificationCenter* center, std::uint64_t id) : center_(center), id_(id) {}
        NotificationCenter* center_ = nullptr;
        std::uint64_t id_ = 0;
    };

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Observation addObserver(const std::string& name, Handler handler);
    // Calls every observer of the name in the order they were added. Observers added or
    // removed by a handler take effect for the next post.
    void post(const std::string& name, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    void remove(std::uint64_t id);

    struct Entry {
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::map<std::uint64_t, Entry> observers_;
    std::uint64_t nextId_ = 1;
};

}  // namespace peregra::platform::ui
