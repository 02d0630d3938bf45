#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/maps/Coordinate.h"

namespace peregra::platform::location {

struct PositionFix;
class PositionFeed;

// One position fix.
struct Location {
    maps::Coordinate coordinate;
    // Radius of uncertainty in metres; negative when unknown.
    double horizontalAccuracy = -1;
    QDateTime timestamp;

    // "<+43.73840000,+7.42460000> +/- 5.00m @ 2026-12-21T10:00:00Z".
    std::string description() const;
};

enum class AuthorizationStatus { notDetermined, restricted, denied, authorizedAlways, authorizedWhenInUse };

class LocationManager;

// Told of new positions, of authorisation changes and of failures, always on the main thread
// and never inside the call that caused them.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
    virtual void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
    virtual void didFailWithError(LocationManager&, const std::string&) {}
};

// The user's position over Qt Positioning, which lives in a module of its own (see
// PositionModule.h) loaded when a position is first asked for. Where positions come from is chosen for the
// process: the system's default source (GeoClue2 on a desktop), a replay of an NMEA log, or none, in which
// case location services count as disabled. A desktop asks no permission: once asked for, a working source
// counts as authorised when in use.
class LocationManager : public QObject {
    Q_OBJECT

public:
    // Desired accuracy: the best the source offers, or a number of metres.
    static constexpr double accuracyBest = -1;
    // Distance filter: every fix, or only fixes this many metres from the last one delivered.
    static constexpr double distanceFilterNone = -1;

    LocationManager();
    ~LocationManager() override;

    // --- The process's source
    static void useSystemSource();
    // Positions read from the NMEA sentences of `log`, replayed at the pace of their times.
    static void useReplay(std::filesystem::path log);
    static void useNoSource();
    // The replay log chosen, if any.
    static std::optional<std::filesystem::path> replayLog();
    // Whether the chosen source can give positions.
    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    // --- This manager
    LocationManagerDelegate* delegate() const { return delegate_; }
    // The delegate is told the current authorisation status soon after it is set.
    void setDelegate(LocationManagerDelegate* delegate);
    void requestWhenInUseAuthorization();
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres);
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The last fix delivered, if any.
    const std::optional<Location>& location() const { return last_; }

private:
    void positionUpdated(const PositionFix& fix);
    void tellAuthorization();

    LocationManagerDelegate* delegate_ = nullptr;
    double desiredAccuracy_ = accuracyBest;
    double distanceFilter_ = distanceFilterNone;
    bool updating_ = false;
    std::optional<Location> last_;
    std::unique_ptr<PositionFeed> feed_;
};

}  // namespace peregra::platform::location
