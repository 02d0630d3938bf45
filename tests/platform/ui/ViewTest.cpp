// Views: who owns a removed view, frames that follow the superview, inherited tint, taps.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <memory>

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Removal only schedules the deletion of a view no screen owns, so the test sends the deferred
// deletes itself, as no event loop runs here. The QPointers turn null once their view is
// destroyed, which makes ownership visible.
TEST(ViewTest, ARemovedSubviewGoesButAScreensRootViewStaysWithItsScreen) {
    View container(QRectF(0, 0, 300, 300));
    // The parent argument makes the container the superview without addSubview, so together with
    // the screen's view the count is two.
    QPointer<View> plain = new View(QRectF(10, 10, 50, 50), &container);
    auto screen = std::make_unique<ViewController>();
    QPointer<View> screenView = screen->view();
    container.addSubview(screenView);
    ASSERT_EQ(container.subviews().size(), 2U);

    plain->removeFromSuperview();
    screenView->removeFromSuperview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plain.isNull());
    ASSERT_FALSE(screenView.isNull());
    EXPECT_EQ(screen->view(), screenView.data());
    EXPECT_TRUE(container.subviews().empty());

    // The root view goes along with its screen, with no deferred delete to send this time.
    screen.reset();
    EXPECT_TRUE(screenView.isNull());
}

TEST(ViewTest, AutoresizingSubviewsFollowTheSuperviewsSize) {
    View container(QRectF(0, 0, 200, 100));
    auto* filling = new View(QRectF(0, 0, 200, 100), &container);
    filling->setAutoresizingMask(flexibleWidth | flexibleHeight);
    // Only the left margin may stretch, so the right margin of 200 - 150 - 40 = 10 holds: at a
    // width of 300, x becomes 300 - 10 - 40 = 250, while y and the size stay.
    auto* pinnedRight = new View(QRectF(150, 10, 40, 20), &container);
    pinnedRight->setAutoresizingMask(flexibleLeftMargin);
    auto* fixed = new View(QRectF(10, 10, 40, 20), &container);

    container.setFrame(QRectF(0, 0, 300, 160));
    EXPECT_EQ(filling->frame(), QRectF(0, 0, 300, 160));
    EXPECT_EQ(pinnedRight->frame(), QRectF(250, 10, 40, 20));
    EXPECT_EQ(fixed->frame(), QRectF(10, 10, 40, 20));
}

TEST(ViewTest, TintIsInheritedUntilAViewSetsItsOwn) {
    View outer;
    auto* middle = new View(&outer);
    auto* inner = new View(middle);
    EXPECT_EQ(inner->tintColor(), View::systemBlue());
    outer.setTintColor(Qt::red);
    EXPECT_EQ(inner->tintColor(), QColor(Qt::red));
    middle->setTintColor(Qt::white);
    EXPECT_EQ(inner->tintColor(), QColor(Qt::white));
    // An invalid QColor clears the view's own tint, so inner looks past middle to outer's red
    // again.
    middle->setTintColor(QColor());
    EXPECT_EQ(inner->tintColor(), QColor(Qt::red));
}

TEST(ViewTest, ATapAnywhereInsideRunsTheRecognizerOnce) {
    View outer(QRectF(0, 0, 200, 200));
    auto* inner = new View(QRectF(50, 50, 50, 50), &outer);
    View elsewhere(QRectF(0, 0, 50, 50));
    int taps = 0;
    outer.addTapGestureRecognizer([&] { ++taps; });
    QTest::mouseClick(&outer, Qt::LeftButton, {}, QPoint(10, 10));
    // The inner view has no recognizer of its own, yet a click on it counts for outer. The click
    // on the separate view does not, so the sum is 1 + 1 + 0 = 2.
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 2);
    outer.gestureRecognizers().front()->setEnabled(false);
    QTest::mouseClick(&outer, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 2);
}

}  // namespace
}  // namespace peregra::platform::ui
