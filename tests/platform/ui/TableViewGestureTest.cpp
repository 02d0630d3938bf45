// Which scroll events of a table begin a gesture of the user's hand: every drag, and a wheel
// turn only after a pause (by the events' own timestamps) or after a drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using test::drainEvents;

class ManyRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 200; }
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
        return std::make_unique<TableViewCell>();
    }
    void scrollViewDidEndDragging(TableView&, bool) override { events.push_back("end"); }
    std::vector<std::string> events;
};

class TableViewGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = std::make_unique<TableView>();
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->setSize(390, 440);
        QObject::connect(table.get(), &TableView::scrollGestureBegan, table.get(),
                         [this] { rows.events.push_back("gesture"); });
        table->show();
        drainEvents();
    }
    void turnWheelAt(quint64 timestamp) {
        QWheelEvent wheel(QPointF(50, 50), table->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(timestamp);
        QApplication::sendEvent(table.get(), &wheel);
    }
    void dragWithTheMouse() {
        QWidget* viewport = table->findChild<QWidget*>("tableViewport");
        ASSERT_NE(viewport, nullptr);
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 300));
        QTest::mouseMove(viewport, QPoint(50, 250));
        QTest::mouseMove(viewport, QPoint(50, 200));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 200));
    }

    ManyRows rows;
    std::unique_ptr<TableView> table;
};

TEST_F(TableViewGestureTest, WheelTurnsMakeOneGestureUntilAPauseOfASecond) {
    struct Turn {
        quint64 timestamp;
        bool begins;
    };
    const Turn turns[] = {
        {5000, true},   // the first turn ever
        {5400, false},  // 400 ms later
        {6399, false},  // 999 ms after the last turn, 1399 after the first
        {7399, true},   // a full second
        {7300, true},   // a clock that went back
        {7301, false},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.timestamp);
        rows.events.clear();
        turnWheelAt(turn.timestamp);
        // Each turn still reads as a drag that ends; a new gesture is told before it.
        EXPECT_EQ(rows.events, turn.begins ? (std::vector<std::string>{"gesture", "end"})
                                           : (std::vector<std::string>{"end"}));
    }
}

TEST_F(TableViewGestureTest, EveryDragBeginsAGestureAndSoDoesTheWheelTurnAfterIt) {
    turnWheelAt(1000);
    rows.events.clear();
    dragWithTheMouse();
    table->userScroll(30);
    turnWheelAt(1010);
    turnWheelAt(1020);
    EXPECT_EQ(rows.events,
              (std::vector<std::string>{"gesture", "end", "gesture", "end", "gesture", "end", "end"}));
    // A press and release without moving is a tap, not a gesture.
    rows.events.clear();
    QWidget* viewport = table->findChild<QWidget*>("tableViewport");
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(rows.events, std::vector<std::string>{});
}

}  // namespace
}  // namespace peregra::platform::ui
