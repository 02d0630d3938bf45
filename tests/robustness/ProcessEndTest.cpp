// Programs that end abruptly or at an awkward moment must leave a sound store and must end.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/RawDatabase.h"
#include "support/TempDir.h"

namespace peregra::test {
namespace {

// Leaving main in the same turn of the event loop as closing an alert must not hang the
// teardown of the application object.
TEST(ProcessEndTest, QuittingRightAfterADismissalEndsPromptly) {
    for (int run = 0; run < 3; ++run) {
        QProcess process;
        const bool ended = test::runsToItsEnd(process, QStringLiteral(QUIT_AFTER_DISMISSAL), {}, 10'000);
        ASSERT_TRUE(ended) << "the process hung on its way out";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
}

// Kills a program at random moments while it saves the application's store, then reopens the
// file: it must be intact, and every save must be there whole or not at all. Each save k adds 40
// places rated k and removes those rated k - 2, so whole saves leave one or two batches of 40 with
// consecutive ratings, and the last save reported done must be among them.
TEST(ProcessEndTest, KillsDuringSavesLeaveAnIntactStoreWithEachSaveWholeOrAbsent) {
    TempDir dir;
    const auto file = dir.path() / "Model.sqlite";
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delayMs(0, 150);
    long long lastReported = -1;
    for (int run = 0; run < 15; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QProcess process;
        process.start(QStringLiteral(STORE_SAVE_LOOP), {QString::fromStdString(dir.path().string())});
        ASSERT_TRUE(process.waitForStarted(10'000));
        std::string out;
        // Kill only once saving is under way, at a random moment after that.
        while (out.find("saved") == std::string::npos && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput().toStdString();
        }
        ASSERT_NE(out.find("saved"), std::string::npos) << process.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10'000));
        out += process.readAllStandardOutput().toStdString();
        const auto lastLine = out.rfind("saved ");
        lastReported = std::stoll(out.substr(lastLine + 6));

        RawDatabase raw(file);
        EXPECT_EQ(raw.integer("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
                  0);
        const long long batches = raw.integer("SELECT count(DISTINCT rating) FROM PlaceModel");
        const long long newest = raw.integer("SELECT max(rating) FROM PlaceModel");
        const long long oldest = raw.integer("SELECT min(rating) FROM PlaceModel");
        EXPECT_EQ(raw.integer("SELECT count(*) FROM (SELECT rating FROM PlaceModel GROUP BY rating "
                              "HAVING count(*) <> 40)"),
                  0)
            << "a save is there in part";
        EXPECT_EQ(raw.integer("SELECT count(*) FROM PlaceModel"), 40 * batches);
        EXPECT_LE(newest - oldest, 1) << "an older batch outlived the save that removed it";
        EXPECT_TRUE(newest == lastReported || newest == lastReported + 1)
            << "newest " << newest << ", last reported " << lastReported;
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace peregra::test
