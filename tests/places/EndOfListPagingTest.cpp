// How often the end of the places list asks the route server again: once per gesture of the
// user's hand for one position, whether the gesture is a drag or a run of wheel turns. The wheel
// turns carry their own timestamps, so the pause between them is the test's to set.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "BrowsingTestEnvironment.h"

namespace peregra {
namespace {

using test::drainEvents;
using test::pageJson;
using test::StubAnswer;
using test::waitUntil;

class EndOfListPagingTest : public test::BrowsingTest {
protected:
    // One notch down at `timestamp` milliseconds, then whatever it asked for answered.
    void turnWheelAt(quint64 timestamp) {
        QWheelEvent wheel(QPointF(100, 100), table().mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(timestamp);
        QCoreApplication::sendEvent(&table(), &wheel);
        settle();
    }
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !search->isNowLoadingData; }));
        drainEvents();
    }
    std::size_t asked(const std::string& target) const {
        std::size_t count = 0;
        for (const auto& request : server.requests()) count += request.target == target ? 1 : 0;
        return count;
    }
    bool atEnd() { return table().contentHeight() <= table().contentOffset().y() + table().frame().height(); }
};

TEST_F(EndOfListPagingTest, ARunOfWheelTurnsAsksForEachPositionOnceAndAPauseStartsAnotherRun) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 20)));
    server.answerTarget("/api/places/20/21", StubAnswer::json(pageJson(21, 20)));
    server.answerTarget("/api/places/20/41", StubAnswer::json("[]"));
    open();
    ASSERT_TRUE(waitUntil([&] { return table().numberOfRowsInSection(0) == 20; }));
    settle();

    // One run of turns 50 ms apart, on through both pages and long past the end.
    quint64 now = 100000;
    int turnsAtEnd = 0;
    for (int turn = 0; turn < 200 && turnsAtEnd < 40; ++turn, now += 50) {
        turnWheelAt(now);
        if (table().numberOfRowsInSection(0) == 40 && atEnd()) ++turnsAtEnd;
    }
    ASSERT_EQ(turnsAtEnd, 40);
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/api/places/20/1", "/api/places/20/21", "/api/places/20/41"}));

    // Turns closer than a second belong to the run; one a full second after the last starts anew.
    struct Turn {
        quint64 afterLast;
        std::size_t askedAt41;
    };
    const Turn turns[] = {{999, 1}, {999, 1}, {1000, 2}, {10, 2}, {5000, 3}, {300, 3}};
    now -= 50;
    for (const Turn& t : turns) {
        now += t.afterLast;
        SCOPED_TRACE(now);
        turnWheelAt(now);
        EXPECT_EQ(asked("/api/places/20/41"), t.askedAt41);
    }

    // A drag that ends at the end is a gesture of its own, and so is the next wheel turn.
    dragToEnd();
    settle();
    EXPECT_EQ(asked("/api/places/20/41"), 4U);
    turnWheelAt(now + 10);
    EXPECT_EQ(asked("/api/places/20/41"), 5U);
    turnWheelAt(now + 20);
    EXPECT_EQ(asked("/api/places/20/41"), 5U);
    EXPECT_EQ(asked("/api/places/20/21"), 1U);
}

TEST_F(EndOfListPagingTest, AStoppedServerIsAskedOncePerGestureToo) {
    useRouteServer(test::StubHttpServer::closedPortURL());
    open();
    settle();
    // Refused at once each time: nothing in flight holds the next turn back.
    int asks = 0;
    const auto countAsks = [&] {
        if (search->isNowLoadingData) ++asks;
    };
    quint64 now = 100000;
    for (int turn = 0; turn < 30; ++turn, now += 50) {
        QWheelEvent wheel(QPointF(100, 100), table().mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(now);
        QCoreApplication::sendEvent(&table(), &wheel);
        countAsks();
        settle();
    }
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(search->currentObjectNumber, 1);
}

}  // namespace
}  // namespace peregra
