// The controls run their action for the user's changes only.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSlider>
#include <QTest>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

namespace peregra::platform::ui {
namespace {

// Tells the two kinds of change apart: setValue() from code is silent, while moving the inner
// QSlider stands for the user and is reported.
TEST(ControlsTest, SliderRunsItsActionWhileDraggingOnlyWhenContinuous) {
    for (const bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        Slider slider(QRectF(0, 0, 200, 30));
        slider.setMinimumValue(10);
        slider.setMaximumValue(100);
        slider.setContinuous(continuous);
        std::vector<float> seen;
        slider.setAction([&] { seen.push_back(slider.value()); });

        slider.setValue(73.6F, true);
        EXPECT_FLOAT_EQ(slider.value(), 73.6F);
        // Beyond the maximum of 100, so the value stops there.
        slider.setValue(500);
        EXPECT_FLOAT_EQ(slider.value(), 100);
        EXPECT_TRUE(seen.empty());

        // The user drags the thumb to the middle, then lets go.
        QSlider* thumb = slider.qSlider();
        // Marks the thumb as held before it moves; this is what makes the move a drag.
        thumb->setSliderDown(true);
        // Half of the thumb's own scale, which the slider maps to its range: 10 + 90 / 2 = 55.
        thumb->setSliderPosition(thumb->maximum() / 2);
        EXPECT_EQ(seen.size(), continuous ? 1U : 0U);
        // Letting go is when a slider that is not continuous reports. The continuous one has
        // already done so and must not report again, so both end with one entry.
        thumb->setSliderDown(false);
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_NEAR(seen.back(), 55.0F, 0.01F);
    }
}

TEST(ControlsTest, DisabledControlsIgnoreTheUser) {
    Button button(QRectF(0, 0, 100, 40));
    button.setTitle("Log in");
    int taps = 0;
    button.setAction([&] { ++taps; });
    QTest::mouseClick(button.qButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    button.setEnabled(false);
    QTest::mouseClick(button.qButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    Slider slider;
    int changes = 0;
    slider.setAction([&] { ++changes; });
    slider.setEnabled(false);
    // Calls the action directly, without a mouse, so the check is in sendAction() itself and not
    // just in the inner widget ignoring input.
    slider.sendAction();
    EXPECT_EQ(changes, 0);
}

// Segment 0 is selected from the start, so clicking it is no change and only the click on segment
// 1 is reported. Going back to 0 from code is silent too, which is why the selection ends at 0
// while the list holds 1.
TEST(ControlsTest, SegmentedControlTellsOnlyOfANewSegment) {
    SegmentedControl segments({"Places", "Tags"});
    segments.setFrame(QRectF(0, 0, 200, 32));
    std::vector<int> chosen;
    segments.setAction([&] { chosen.push_back(segments.selectedSegmentIndex()); });
    QTest::mouseClick(segments.segmentButton(0), Qt::LeftButton);
    QTest::mouseClick(segments.segmentButton(1), Qt::LeftButton);
    segments.setSelectedSegmentIndex(0);
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_EQ(segments.selectedSegmentIndex(), 0);
}

TEST(ControlsTest, ActivityIndicatorHidesWhenStopped) {
    View parent(QRectF(0, 0, 100, 100));
    auto* spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::gray, &parent);
    // isHidden() tells the spinner's own state. The parent is never shown here, so isVisible()
    // would be false throughout and could not tell these steps apart.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Takes effect at once on a spinner that is already stopped: it appears without turning.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
}

}  // namespace
}  // namespace peregra::platform::ui
