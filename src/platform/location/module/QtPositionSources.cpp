// The position module: LocationManager's sources on Qt Positioning, built as a shared module of
// its own so that Qt Positioning is loaded only when a position is first asked for.
#include <QFile>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <cmath>
#include <memory>
#include <string>

#include "platform/location/PositionModule.h"

namespace peregra::platform::location {

namespace {

// UnknownSourceError and NoError share the general text after the switch, as does a value the
// switch does not list, so the error handler gets a non-empty message whatever Qt reports.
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

// Adapts one Qt source to PositionFeed: Qt's signals become calls of the two handlers. The
// connected lambdas hold `this`, so the object has to stay at its address; the sources below hand
// it out in a unique_ptr, which keeps it there.
class QtPositionFeed final : public PositionFeed {
public:
    // Takes `source` and the `device` it reads, if any.
    QtPositionFeed(std::unique_ptr<QGeoPositionInfoSource> source, std::unique_ptr<QFile> device,
                   Handlers handlers)
        : device_(std::move(device)), source_(std::move(source)), handlers_(std::move(handlers)) {
        // The source is both sender and context object, so the connections end when this feed
        // destroys it.
        QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, source_.get(),
                         [this](const QGeoPositionInfo& info) { positionUpdated(info); });
        QObject::connect(source_.get(), &QGeoPositionInfoSource::errorOccurred, source_.get(),
                         [this](QGeoPositionInfoSource::Error error) {
                             // Either handler may be left empty, and calling an empty
                             // std::function would throw.
                             if (handlers_.error) handlers_.error(errorText(error));
                         });
    }

    // True allows satellite and other methods together, not satellites alone.
    void preferSatellites(bool satellites) override {
        source_->setPreferredPositioningMethods(satellites
                                                    ? QGeoPositionInfoSource::AllPositioningMethods
                                                    : QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }
    // Returns without a position; fixes arrive later through positionUpdated.
    void start() override { source_->startUpdates(); }
    void stop() override { source_->stopUpdates(); }

private:
    // Drops an update whose coordinate Qt calls invalid, such as a latitude of 91, so the handler
    // never sees it and no error is told either.
    void positionUpdated(const QGeoPositionInfo& info) {
        if (!info.coordinate().isValid() || !handlers_.position) return;
        PositionFix fix;
        fix.latitude = info.coordinate().latitude();
        fix.longitude = info.coordinate().longitude();
        if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
            // The attribute is optional and may be NaN: a radius of 12.5 is passed on as it is,
            // while a missing or non-finite one leaves the -1 that means unknown.
            const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
            if (std::isfinite(accuracy)) fix.horizontalAccuracy = accuracy;
        }
        fix.timestamp = info.timestamp();
        handlers_.position(fix);
    }

    // Declared before the source that reads it, so that it outlives the source.
    std::unique_ptr<QFile> device_;
    std::unique_ptr<QGeoPositionInfoSource> source_;
    Handlers handlers_;
};

// Holds no state: each call makes a new Qt source, so feeds share none.
class QtPositionSources final : public PositionSources {
public:
    bool systemSourceAvailable() override {
        // Asks by making a source and destroying it at once; systemFeed makes its own.
        return std::unique_ptr<QGeoPositionInfoSource>(
                   QGeoPositionInfoSource::createDefaultSource(nullptr)) != nullptr;
    }

    std::unique_ptr<PositionFeed> systemFeed(PositionFeed::Handlers handlers) override {
        // Made without a parent, so the unique_ptr is its sole owner.
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source) return nullptr;
        return std::make_unique<QtPositionFeed>(std::move(source), nullptr, std::move(handlers));
    }

    std::unique_ptr<PositionFeed> replayFeed(const std::filesystem::path& log,
                                             PositionFeed::Handlers handlers) override {
        auto file = std::make_unique<QFile>(QString::fromStdString(log.string()));
        // Only a failed open gives nothing here; the content of the log is not looked at yet.
        if (!file->open(QIODevice::ReadOnly)) return nullptr;
        auto nmea = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        // The source keeps a plain pointer and does not own the file. Moving `file` into the feed
        // below leaves the QFile itself where it is, so the pointer stays good.
        nmea->setDevice(file.get());
        return std::make_unique<QtPositionFeed>(std::move(nmea), std::move(file), std::move(handlers));
    }
};

}  // namespace

}  // namespace peregra::platform::location

// C linkage keeps the name unmangled, so that the entry can be looked up by name in the loaded
// module.
extern "C" Q_DECL_EXPORT peregra::platform::location::PositionSources* peregraPositionSources() {
    // Initialised once even when threads make the first call together. The caller gets a borrowed
    // pointer and must not delete it.
    static peregra::platform::location::QtPositionSources sources;
    return &sources;
}
