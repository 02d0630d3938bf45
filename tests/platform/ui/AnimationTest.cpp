// Animations complete at once when switched off (as tests run them), and run over their
// duration when on.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/Switch.h"
#include "platform/ui/View.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Checks when animated changes take effect and when they report completion, with the process-wide
// animation switch both off and on. Changes made in an animation block show on the view at once
// either way; what differs is whether the completion runs within the call or later, while the test
// waits. Each test sets the switch itself, and teardown turns it off for whatever runs next.
class AnimationTest : public ::testing::Test {
protected:
    void TearDown() override { View::setAnimationsEnabled(false); }
};

TEST_F(AnimationTest, DisabledTimedAnimationsApplyAndCompleteImmediately) {
    View::setAnimationsEnabled(false);
    View view;
    bool completed = false;
    View::animate(
        10.0, [&] { view.setAlpha(0.0); }, [&](bool finished) { completed = finished; });
    EXPECT_EQ(view.alpha(), 0.0);
    EXPECT_TRUE(completed);
}

TEST_F(AnimationTest, EnabledTimedAnimationsCompleteAfterTheirDuration) {
    View::setAnimationsEnabled(true);
    View view;
    bool completed = false;
    View::animate(
        0.05, [&] { view.setAlpha(0.5); }, [&](bool finished) { completed = finished; });
    // The view already holds the final value while the animation is still running, so code reading
    // it back never sees a value in between.
    EXPECT_EQ(view.alpha(), 0.5);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(test::waitUntil([&] { return completed; }));
}

TEST_F(AnimationTest, KeyedLayerAnimationsReplaceByKeyAndLeaveTheViewInPlace) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        View::setAnimationsEnabled(enabled);
        View view(QRectF(40, 50, 100, 30));
        const LayerAnimation shake{"position.x", {-10, 10, -10, 10, -5, 5, 0}, 0.05, true};
        view.addAnimation(shake, "shake");
        // Adding under a key already in use replaces the first animation, so one key is listed and
        // not two.
        view.addAnimation(shake, "shake");
        EXPECT_EQ(view.animationKeys(), (std::vector<std::string>{"shake"}));
        ASSERT_TRUE(view.animationForKey("shake").has_value());
        EXPECT_EQ(view.animationForKey("shake")->values.size(), 7U);
        EXPECT_TRUE(test::waitUntil([&] { return view.animationKeys().empty(); }));
        // The offsets move the picture of the view, not its frame, which is the same after the
        // shake as before.
        EXPECT_EQ(view.frame(), QRectF(40, 50, 100, 30));
    }
}

TEST_F(AnimationTest, SwitchSetByCodeRunsNoActionAnimatedOrNot) {
    for (const bool enabled : {false, true}) {
        View::setAnimationsEnabled(enabled);
        Switch toggle;
        int actions = 0;
        toggle.setAction([&] { ++actions; });
        toggle.setOn(true, true);
        EXPECT_TRUE(toggle.isOn());
        EXPECT_EQ(actions, 0);
    }
}

}  // namespace
}  // namespace peregra::platform::ui
