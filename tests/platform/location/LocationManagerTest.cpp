/*
 * Drives LocationManager from a recorded walk, or from no source at all, and checks what reaches
 * its delegate. The source is chosen through static calls before a manager is constructed, and the
 * fixture puts the system source back after each test so that the next does not inherit the
 * choice. Results come later through the event loop: Recorder collects them, and the tests wait or
 * drain events before they look at what it holds.
 */
#include "platform/location/LocationManager.h"

#include <gtest/gtest.h>

#include <QGeoCoordinate>
#include <QThread>
#include <fstream>

#include "platform/foundation/MainQueue.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace peregra::platform::location {
namespace {

const std::filesystem::path walk = std::filesystem::path(PEREGRA_DATA) / "monaco-walk.nmea";

// Keeps a copy of everything the manager reports, in order of arrival, so a repeated status or
// error shows up when the vectors are compared. It can also stop the manager from inside a
// delivery.
class Recorder : public LocationManagerDelegate {
public:
    void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) override {
        EXPECT_TRUE(foundation::isMainThread());
        for (const Location& l : locations) fixes.push_back(l);
        // The count is checked after the whole batch is stored, so a batch of several fixes could
        // pass the limit.
        if (stopAfter > 0 && fixes.size() >= stopAfter) manager.stopUpdatingLocation();
    }
    void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override {
        statuses.push_back(status);
    }
    void didFailWithError(LocationManager&, const std::string& error) override { errors.push_back(error); }

    std::vector<Location> fixes;
    std::vector<AuthorizationStatus> statuses;
    std::vector<std::string> errors;
    // Zero means the recorder never stops the manager.
    std::size_t stopAfter = 0;
};

class LocationManagerTest : public testing::Test {
protected:
    void TearDown() override { LocationManager::useSystemSource(); }
};

TEST_F(LocationManagerTest, AReplayIsAuthorisedAndDeliversItsFixesOnTheMainThread) {
    LocationManager::useReplay(walk);
    ASSERT_TRUE(LocationManager::locationServicesEnabled());
    // Choosing a replay enables the services but grants nothing; the status changes only with the
    // request below.
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::notDetermined);

    LocationManager manager;
    Recorder recorder;
    recorder.stopAfter = 2;
    manager.requestWhenInUseAuthorization();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::authorizedWhenInUse);
    manager.setDistanceFilter(LocationManager::distanceFilterNone);
    manager.startUpdatingLocation();
    // The delegate is set after both the request and the start, and must still hear of the new
    // status.
    manager.setDelegate(&recorder);
    // Told later, never inside the call.
    EXPECT_TRUE(recorder.statuses.empty());
    // Fatal, because the checks below index the first two fixes.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.fixes.size() >= 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(recorder.statuses, std::vector{AuthorizationStatus::authorizedWhenInUse});
    // The recorder stopped the manager from within the callback that brought the second fix.
    EXPECT_FALSE(manager.isUpdating());

    // Fixes of the log, walking north-east along the harbour.
    for (const Location& fix : recorder.fixes) {
        EXPECT_GE(fix.coordinate.latitude, 43.7347);
        EXPECT_LE(fix.coordinate.latitude, 43.7376);
        EXPECT_GE(fix.coordinate.longitude, 7.4212);
        EXPECT_LE(fix.coordinate.longitude, 7.4247);
    }
    EXPECT_LT(recorder.fixes[0].coordinate.latitude, recorder.fixes[1].coordinate.latitude);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(recorder.fixes[0].description().rfind("<+43.73", 0), 0U) << recorder.fixes[0].description();
    EXPECT_NE(recorder.fixes[0].description().find(" @ 2026-12-21T10:00:"), std::string::npos);
    // Stopped: no more fixes arrive.
    QThread::msleep(600);
    // The sleep blocks this thread, so anything queued meanwhile is delivered only here; without
    // this the count could not have grown.
    test::drainEvents();
    EXPECT_EQ(recorder.fixes.size(), 2U);
}

TEST_F(LocationManagerTest, TheDistanceFilterDropsFixesCloserThanItsMetres) {
    // The log's fixes are about 40 m apart: a 100 m filter keeps one in three.
    LocationManager::useReplay(walk);
    LocationManager manager;
    Recorder recorder;
    manager.setDelegate(&recorder);
    manager.setDistanceFilter(100);
    manager.startUpdatingLocation();
    // At about 40 m a step, two steps make 80 m and are dropped, while three make 120 m and pass.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.fixes.size() >= 2; }, std::chrono::seconds(15)));
    manager.stopUpdatingLocation();
    // Qt's own distance serves as the measure, so the filter is not judged by its own arithmetic.
    const QGeoCoordinate a(recorder.fixes[0].coordinate.latitude, recorder.fixes[0].coordinate.longitude);
    const QGeoCoordinate b(recorder.fixes[1].coordinate.latitude, recorder.fixes[1].coordinate.longitude);
    EXPECT_GE(a.distanceTo(b), 100);
}

TEST_F(LocationManagerTest, WithoutASourceServicesAreDisabled) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<void()> choose;
    };
    const std::vector<Case> cases{
        {"none", [] { LocationManager::useNoSource(); }},
        {"missing replay", [&] { LocationManager::useReplay(dir.path() / "absent.nmea"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source has to be chosen before the manager below is constructed and started.
        c.choose();
        EXPECT_FALSE(LocationManager::locationServicesEnabled());
        LocationManager manager;
        Recorder recorder;
        manager.setDelegate(&recorder);
        manager.requestWhenInUseAuthorization();
        manager.startUpdatingLocation();
        test::drainEvents();
        // With no source, even an explicit request leaves the authorization undecided.
        EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::notDetermined);
        EXPECT_TRUE(recorder.fixes.empty());
        // Asking for authorization and starting together give exactly one error.
        EXPECT_EQ(recorder.errors, std::vector<std::string>{"no position source"});
    }
}

}  // namespace
}  // namespace peregra::platform::location
