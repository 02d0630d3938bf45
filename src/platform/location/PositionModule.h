#pragma once

#include <QDateTime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace peregra::platform::location {

// One fix as a position source gives it; only valid coordinates are handed on.
struct PositionFix {
    double latitude = 0.0;
    double longitude = 0.0;
    // Radius of uncertainty in metres; negative when unknown.
    double horizontalAccuracy = -1;
    QDateTime timestamp;
};

// A source of positions that can be started and stopped; what it tells goes to its handlers,
// from the main thread's event loop.
class PositionFeed {
public:
    struct Handlers {
        std::function<void(const PositionFix&)> position;
        std::function<void(const std::string&)> error;
    };

    virtual ~PositionFeed() = default;
    // Satellites for accuracy, or the cheaper methods only.
    virtual void preferSatellites(bool satellites) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// What the position module (libperegra_position.so, the only code linking Qt Positioning) offers
// LocationManager, so that a start that asks for no position does not load Qt Positioning.
class PositionSources {
public:
    virtual ~PositionSources() = default;
    // Whether the system has a position source at all.
    virtual bool systemSourceAvailable() = 0;
    // The system's source; nothing when it has none.
    virtual std::unique_ptr<PositionFeed> systemFeed(PositionFeed::Handlers handlers) = 0;
    // The NMEA sentences of `log` replayed at the pace of their times; nothing when it cannot
    // be read.
    virtual std::unique_ptr<PositionFeed> replayFeed(const std::filesystem::path& log,
                                                     PositionFeed::Handlers handlers) = 0;
};

}  // namespace peregra::platform::location

// The module's one entry: its sources, made at the first call and kept for the process.
extern "C" peregra::platform::location::PositionSources* peregraPositionSources();
