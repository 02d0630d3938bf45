/*
 * Delivers position fixes to a delegate from a source that is chosen for the whole process and
 * kept, with the authorisation status, in state(). A manager makes its own feed from the position
 * module at its first start; fixes then arrive in positionUpdated(), which filters them by
 * distance, remembers them and passes them on. The source must be chosen before that start,
 * because a feed once made is kept. A request for authorisation succeeds if the source works, and
 * every manager with a delegate is then told from the event loop. The shared state has no lock, so
 * all calls belong on the main thread.
 */
#include "platform/location/LocationManager.h"

#include <QFile>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <list>
#include <numbers>

#include "platform/foundation/Module.h"
#include "platform/location/PositionModule.h"

namespace peregra::platform::location {

namespace {

enum class SourceKind { system, replay, none };

// What all managers share. `log` is set only for a replay, and `managers` holds plain pointers
// that it does not own: the constructor adds each one and the destructor takes it out.
struct ProcessState {
    SourceKind kind = SourceKind::system;
    std::optional<std::filesystem::path> log;
    std::optional<bool> systemAvailable;  // asked of Qt once
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    std::list<LocationManager*> managers;
};

// Built at the first call, so it is there even for a manager made during static initialisation.
ProcessState& state() {
    static ProcessState process;
    return process;
}

// The position module's sources, loaded at the first need; nothing when it cannot be loaded.
PositionSources* sources() {
    // The result is kept even when it is null: a module that failed to load is not tried again in
    // this process.
    static PositionSources* const loaded = foundation::moduleObject<PositionSources>(
        "libperegra_position.so", PEREGRA_POSITION_MODULE, "peregraPositionSources");
    return loaded;
}

// Metres along the earth's surface, on the mean sphere that Qt Positioning measures with.
double metresBetween(const maps::Coordinate& from, const maps::Coordinate& to) {
    constexpr double earthRadius = 6371007.2;
    constexpr double radiansPerDegree = std::numbers::pi / 180;
    const double dLatitude = (to.latitude - from.latitude) * radiansPerDegree;
    const double dLongitude = (to.longitude - from.longitude) * radiansPerDegree;
    const double a = std::pow(std::sin(dLatitude / 2), 2) + std::cos(from.latitude * radiansPerDegree) *
                                                                std::cos(to.latitude * radiansPerDegree) *
                                                                std::pow(std::sin(dLongitude / 2), 2);
    // The haversine formula. Two points one degree of latitude apart on the same meridian give an
    // angle of pi/180, hence 6371007.2 * 0.0174533, about 111,195 m.
    return earthRadius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

}  // namespace

std::string Location::description() const {
    char text[160];
    // An unknown (negative) accuracy is printed as 0.00. The plus flag gives both coordinates a
    // sign, and snprintf cuts the text at the buffer's size instead of running over it.
    std::snprintf(text, sizeof text, "<%+.8f,%+.8f> +/- %.2fm @ ", coordinate.latitude, coordinate.longitude,
                  horizontalAccuracy < 0 ? 0.0 : horizontalAccuracy);
    return text + timestamp.toUTC().toString(Qt::ISODate).toStdString();
}

LocationManager::LocationManager() { state().managers.push_back(this); }

LocationManager::~LocationManager() { state().managers.remove(this); }

namespace {
// A new source has not been authorised yet.
void choose(SourceKind kind, std::optional<std::filesystem::path> log) {
    // Only the shared state changes here: feeds already made keep running and no delegate is told
    // of the reset status.
    state().kind = kind;
    state().log = std::move(log);
    state().status = AuthorizationStatus::notDetermined;
}
}  // namespace

void LocationManager::useSystemSource() { choose(SourceKind::system, std::nullopt); }

void LocationManager::useReplay(std::filesystem::path log) { choose(SourceKind::replay, std::move(log)); }

void LocationManager::useNoSource() { choose(SourceKind::none, std::nullopt); }

std::optional<std::filesystem::path> LocationManager::replayLog() { return state().log; }

bool LocationManager::locationServicesEnabled() {
    ProcessState& process = state();
    switch (process.kind) {
        case SourceKind::none:
            return false;
        case SourceKind::replay:
            // A replay counts as enabled when its log can be opened now; the contents are not
            // looked at, and the temporary QFile closes it again at once.
            return process.log &&
                   QFile(QString::fromStdString(process.log->string())).open(QIODevice::ReadOnly);
        case SourceKind::system:
            // The first answer, yes or no, is kept for the process, even if another source is
            // chosen in between. A module that can't be loaded counts as no system source.
            if (!process.systemAvailable) {
                process.systemAvailable = sources() != nullptr && sources()->systemSourceAvailable();
            }
            return *process.systemAvailable;
    }
    return false;
}

AuthorizationStatus LocationManager::authorizationStatus() { return state().status; }

void LocationManager::setDelegate(LocationManagerDelegate* delegate) {
    delegate_ = delegate;
    if (delegate_ != nullptr) tellAuthorization();
}

void LocationManager::tellAuthorization() {
    // Queued so that the delegate is not called inside the caller's own call. With `this` as
    // context the timer lapses if the manager is destroyed first. Delegate and status are read
    // when it fires, so it reports the latest of both.
    QTimer::singleShot(0, this, [this] {
        if (delegate_ != nullptr) delegate_->didChangeAuthorizationStatus(*this, state().status);
    });
}

void LocationManager::requestWhenInUseAuthorization() {
    // No prompt on a desktop: a source that works is as good as the user's yes.
    if (state().status != AuthorizationStatus::notDetermined || !locationServicesEnabled()) return;
    // Set before the managers are told. As it is no longer notDetermined, a second request returns
    // early and tells nobody again.
    state().status = AuthorizationStatus::authorizedWhenInUse;
    for (LocationManager* manager : state().managers) {
        if (manager->delegate_ != nullptr) manager->tellAuthorization();
    }
}

void LocationManager::setDesiredAccuracy(double metres) {
    desiredAccuracy_ = metres;
    // 50 m asks for satellites, 100 m does not, and accuracyBest does because it is -1. Without a
    // feed the value is only remembered.
    if (feed_) feed_->preferSatellites(metres < 100);
}

void LocationManager::startUpdatingLocation() {
    if (updating_) return;
    if (!feed_) {
        const ProcessState& process = state();
        PositionFeed::Handlers handlers;
        // The handlers may capture `this` because the feed they go into is owned by this manager.
        handlers.position = [this](const PositionFix& fix) { positionUpdated(fix); };
        handlers.error = [this](const std::string& error) {
            // An error that arrives after stopUpdatingLocation() is dropped.
            if (updating_ && delegate_ != nullptr) delegate_->didFailWithError(*this, error);
        };
        // With no source chosen, the module is not even loaded.
        PositionSources* available = process.kind == SourceKind::none ? nullptr : sources();
        if (available != nullptr && process.kind == SourceKind::replay && process.log) {
            feed_ = available->replayFeed(*process.log, std::move(handlers));
        } else if (available != nullptr && process.kind == SourceKind::system) {
            feed_ = available->systemFeed(std::move(handlers));
        }
        if (!feed_) {
            // The failure is queued, as delegates are not called from inside the call that caused
            // it. updating_ stays false, so a later start tries again to make a feed.
            QTimer::singleShot(0, this, [this] {
                if (delegate_ != nullptr) delegate_->didFailWithError(*this, "no position source");
            });
            return;
        }
        // Passes on an accuracy that was set before the feed existed.
        setDesiredAccuracy(desiredAccuracy_);
    }
    // Set before start(), because positionUpdated() would drop a fix that the feed reports while
    // it is starting.
    updating_ = true;
    feed_->start();
}

void LocationManager::stopUpdatingLocation() {
    // Cleared first, so that anything the feed still reports while stopping is ignored. The feed
    // itself is kept for the next start.
    updating_ = false;
    if (feed_) feed_->stop();
}

void LocationManager::positionUpdated(const PositionFix& given) {
    if (!updating_) return;
    Location fix;
    fix.coordinate = {given.latitude, given.longitude};
    fix.horizontalAccuracy = given.horizontalAccuracy;
    fix.timestamp = given.timestamp;
    // Measured from the last fix delivered, not the last one received, so slow movement adds up:
    // with a filter of 10 m and steps of 4 m in a straight line, the fixes at 4 and 8 m are
    // dropped and the one at 12 m is delivered. The first fix always passes.
    if (last_ && distanceFilter_ > 0 && metresBetween(last_->coordinate, fix.coordinate) < distanceFilter_)
        return;
    // Stored before the delegate is called, so that location() already gives this fix inside
    // didUpdateLocations().
    last_ = fix;
    if (delegate_ != nullptr) delegate_->didUpdateLocations(*this, {fix});
}

}  // namespace peregra::platform::location
