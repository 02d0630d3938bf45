#include "platform/location/LocationManager.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <list>

namespace peregra::platform::location {

namespace {

enum class SourceKind { system, replay, none };

struct ProcessState {
    SourceKind kind = SourceKind::system;
    std::optional<std::filesystem::path> log;
    std::optional<bool> systemAvailable;  // asked of Qt once
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    std::list<LocationManager*> managers;
};

ProcessState& state() {
    static ProcessState process;
    return process;
}

std::string errorText(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return "the position source refused access";
        case QGeoPositionInfoSource::ClosedError:
            return "the position source closed";
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return "no position within the time allowed";
        case QGeoPositionInfoSource::UnknownSourceError:
        case QGeoPositionInfoSource::NoError:
            break;
    }
    return "the position source failed";
}

}  // namespace

std::string Location::description() const {
    char text[160];
    std::snprintf(text, sizeof text, "<%+.8f,%+.8f> +/- %.2fm @ ", coordinate.latitude, coordinate.longitude,
                  horizontalAccuracy < 0 ? 0.0 : horizontalAccuracy);
    return text + timestamp.toUTC().toString(Qt::ISODate).toStdString();
}

LocationManager::LocationManager() { state().managers.push_back(this); }

LocationManager::~LocationManager() { state().managers.remove(this); }

namespace {
// A new source has not been authorised yet.
void choose(SourceKind kind, std::optional<std::filesystem::path> log) {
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
            return process.log &&
                   QFile(QString::fromStdString(process.log->string())).open(QIODevice::ReadOnly);
        case SourceKind::system:
            if (!process.systemAvailable) {
                std::unique_ptr<QGeoPositionInfoSource> probe(
                    QGeoPositionInfoSource::createDefaultSource(nullptr));
                process.systemAvailable = probe != nullptr;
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
    QTimer::singleShot(0, this, [this] {
        if (delegate_ != nullptr) delegate_->didChangeAuthorizationStatus(*this, state().status);
    });
}

void LocationManager::requestWhenInUseAuthorization() {
    // No prompt on a desktop: a source that works is as good as the user's yes.
    if (state().status != AuthorizationStatus::notDetermined || !locationServicesEnabled()) return;
    state().status = AuthorizationStatus::authorizedWhenInUse;
    for (LocationManager* manager : state().managers) {
        if (manager->delegate_ != nullptr) manager->tellAuthorization();
    }
}

void LocationManager::setDesiredAccuracy(double metres) {
    desiredAccuracy_ = metres;
    if (source_ != nullptr) {
        source_->setPreferredPositioningMethods(metres < 100
                                                    ? QGeoPositionInfoSource::AllPositioningMethods
                                                    : QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }
}

void LocationManager::startUpdatingLocation() {
    if (updating_) return;
    if (source_ == nullptr) {
        ProcessState& process = state();
        if (process.kind == SourceKind::replay && process.log) {
            auto* file = new QFile(QString::fromStdString(process.log->string()), this);
            if (file->open(QIODevice::ReadOnly)) {
                auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
                nmea->setDevice(file);
                source_ = nmea;
            } else {
                delete file;
            }
        } else if (process.kind == SourceKind::system) {
            source_ = QGeoPositionInfoSource::createDefaultSource(this);
        }
        if (source_ == nullptr) {
            QTimer::singleShot(0, this, [this] {
                if (delegate_ != nullptr) delegate_->didFailWithError(*this, "no position source");
            });
            return;
        }
        setDesiredAccuracy(desiredAccuracy_);
        connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo& info) { positionUpdated(info); });
        connect(source_, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) {
                    if (!updating_) return;
                    if (delegate_ != nullptr) delegate_->didFailWithError(*this, errorText(error));
                });
    }
    updating_ = true;
    source_->startUpdates();
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    if (source_ != nullptr) source_->stopUpdates();
}

void LocationManager::positionUpdated(const QGeoPositionInfo& info) {
    if (!updating_ || !info.coordinate().isValid()) return;
    Location fix;
    fix.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (std::isfinite(accuracy)) fix.horizontalAccuracy = accuracy;
    }
    fix.timestamp = info.timestamp();
    if (last_ && distanceFilter_ > 0) {
        const QGeoCoordinate from(last_->coordinate.latitude, last_->coordinate.longitude);
        if (from.distanceTo(info.coordinate()) < distanceFilter_) return;
    }
    last_ = fix;
    if (delegate_ != nullptr) delegate_->didUpdateLocations(*this, {fix});
}

}  // namespace peregra::platform::location
