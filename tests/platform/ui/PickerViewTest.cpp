// A picker's wheels: the user's taps, drags and wheel turns select rows and tell the delegate;
// selections by code tell it nothing; it works inside an alert.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Rows "0" … "n-1" in each component; records what the user chose.
struct Rows : PickerViewDataSource, PickerViewDelegate {
    std::vector<int> counts;
    std::vector<std::pair<int, int>> chosen;  // (row, component)

    explicit Rows(std::vector<int> c) : counts(std::move(c)) {}
    int numberOfComponentsInPickerView(PickerView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInComponent(PickerView&, int component) override {
        return counts[static_cast<std::size_t>(component)];
    }
    std::string titleForRow(PickerView&, int row, int component) override {
        return std::to_string(component) + ":" + std::to_string(row);
    }
    void didSelectRow(PickerView&, int row, int component) override { chosen.emplace_back(row, component); }
};

class PickerViewTest : public ::testing::Test {
protected:
    PickerViewTest() : picker(QRectF(0, 0, 240, 160)) {
        picker.setDataSource(&rows);
        picker.setDelegate(&rows);
        picker.show();
    }
    QPoint middleOf(int component, double rowOffset = 0) const {
        const double width = picker.bounds().width() / picker.numberOfComponents();
        return QPoint(static_cast<int>(width * (component + 0.5)),
                      static_cast<int>(picker.bounds().height() / 2 + rowOffset * PickerView::rowHeight));
    }
    Rows rows{{10, 3}};
    PickerView picker;
};

TEST_F(PickerViewTest, AsksItsSourceAndStartsOnTheFirstRows) {
    EXPECT_EQ(picker.numberOfComponents(), 2);
    EXPECT_EQ(picker.numberOfRowsInComponent(0), 10);
    EXPECT_EQ(picker.titleForRow(9, 0), "0:9");
    EXPECT_EQ(picker.titleForRow(10, 0), "");
    EXPECT_EQ(picker.selectedRowInComponent(0), 0);
    EXPECT_EQ(picker.selectedRowInComponent(1), 0);
    EXPECT_EQ(picker.selectedRowInComponent(2), -1);
}

TEST_F(PickerViewTest, TheUsersGesturesSelectRowsOfTheirOwnWheelAndTellTheDelegate) {
    // A tap one row below the band brings that row to it.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, middleOf(0, 1));
    // A drag of the right wheel up by two rows.
    QTest::mousePress(&picker, Qt::LeftButton, {}, middleOf(1));
    QTest::mouseMove(&picker, middleOf(1, -1));
    QTest::mouseMove(&picker, middleOf(1, -2));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, middleOf(1, -2));
    // Two notches of the mouse wheel towards the user on the left wheel.
    QWheelEvent wheel(middleOf(0), picker.mapToGlobal(middleOf(0)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&picker, &wheel);

    EXPECT_EQ(picker.selectedRowInComponent(0), 3);
    EXPECT_EQ(picker.selectedRowInComponent(1), 2);
    EXPECT_EQ(rows.chosen, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 0}}));
}

TEST_F(PickerViewTest, SelectionsByCodeAreClampedAndTellNobody) {
    picker.selectRow(7, 0, true);
    picker.selectRow(99, 1, false);
    EXPECT_EQ(picker.selectedRowInComponent(0), 7);
    EXPECT_EQ(picker.selectedRowInComponent(1), 2);
    EXPECT_TRUE(rows.chosen.empty());

    // Fewer rows after a reload: the selection moves to the last row that is left.
    rows.counts = {4, 3};
    picker.reloadAllComponents();
    EXPECT_EQ(picker.selectedRowInComponent(0), 3);
    EXPECT_EQ(picker.selectedRowInComponent(1), 2);
}

TEST(PickerViewInAlert, SitsInTheAlertAtItsFrameAndKeepsItsSelectionForTheAction) {
    View::setAnimationsEnabled(false);
    Window window;
    auto* screen = new ViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    Rows rows{{10}};
    auto alert = AlertController::make("Rate", "\n\n\n\n\n\n", AlertController::Style::alert);
    auto* picker = new PickerView(QRectF(10, 30, 250, 150), alert->view());
    picker->setDataSource(&rows);
    picker->setDelegate(&rows);
    int chosenInAction = -1;
    alert->addAction(AlertAction{"Done", AlertAction::Style::defaultStyle, [&](const AlertAction&) {
                                     chosenInAction = picker->selectedRowInComponent(0);
                                 }});
    screen->present(alert, false);

    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->frame(), QRectF(10, 30, 250, 150));
    EXPECT_GT(alert->buttonForAction("Done")->geometry().top(), picker->geometry().bottom());
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(125, 75 + static_cast<int>(2 * PickerView::rowHeight)));
    ASSERT_TRUE(alert->tapAction("Done"));
    EXPECT_EQ(chosenInAction, 2);
    window.setRootViewController(nullptr);
    test::drainEvents();
}

}  // namespace
}  // namespace peregra::platform::ui
