/*
 * Checks that dispatchMain() leaves work to the main thread's event loop and does not run it in
 * place, whichever thread calls it, and that a line break does not split one diagnostic into two.
 * The tests run on the main thread, so queued work waits until they wait or drain events.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/MainQueue.h"
#include "support/DiagnosticLines.h"
#include "support/Wait.h"

using namespace peregra::platform::foundation;

TEST(MainQueue, WorkFromAnotherThreadRunsOnTheMainThreadLater) {
    std::atomic<bool> ran = false;
    std::atomic<bool> onMain = false;
    std::thread worker([&] {
        dispatchMain([&] {
            // Set before `ran`, because the wait below ends as soon as `ran` is true.
            onMain = isMainThread();
            ran = true;
        });
    });
    // After the join the work is surely queued, and this thread has handled no event yet, so the
    // next check does not depend on timing.
    worker.join();
    EXPECT_FALSE(ran) << "dispatched work must wait for the event loop";
    ASSERT_TRUE(peregra::test::waitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(MainQueue, WorkFromTheMainThreadIsQueuedNotRunInPlace) {
    bool ran = false;
    dispatchMain([&] { ran = true; });
    EXPECT_FALSE(ran);
    peregra::test::drainEvents();
    EXPECT_TRUE(ran);
}

TEST(Diagnostic, OneEventStaysOneLine) {
    peregra::test::DiagnosticLines captured;
    diagnostic(lcFoundation(), "first\nsecond");
    ASSERT_EQ(captured.lines().size(), 1u);
    EXPECT_EQ(captured.lines()[0], "first second");
}
