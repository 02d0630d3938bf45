// The pieces forms are made of: a scroll view with its content, input views that take the
// keyboard's place, taps that end editing, the shake, the toolbar, the date picker, and full
// screen presentation taking the presenter off the screen.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Puts one view controller in a shown window, with animations off, and lets each case add its
// controls to the controller's view. TearDown takes the controller out of the window while the
// window still exists, then lets queued events run, and last resets the simulated keyboard, so
// nothing of one case reaches the next.
class FormPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        window.setRootViewController(nullptr);
        test::drainEvents();
        // One case switches the simulation on. Resetting it here and not in that case also covers
        // a body that an ASSERT left early.
        keyboard::setSimulated(false);
    }

    ViewController* screen = new ViewController;
    Window window;
};

// The content's size comes from a constraint, and the scroll range from the content's height less
// the frame's. The case changes the height and then scrolls by code and as the user.
TEST_F(FormPiecesTest, ScrollViewMovesItsContentWhoseHeightAConstraintSets) {
    auto* scroll = new ScrollView(screen->view());
    scroll->setFrame(QRectF(0, 0, 390, 600));
    auto* field = new TextField(QRectF(20, 450, 200, 40), scroll->contentView());
    // Sets the height alone; the width of 390 in the next check is the frame's.
    LayoutConstraint height(*scroll->contentView(), LayoutConstraint::Attribute::height, 800);
    EXPECT_EQ(scroll->contentSize(), QSizeF(390, 800));
    int scrolls = 0;
    scroll->setDidScrollAction([&](ScrollView&) { ++scrolls; });

    height.setConstant(1100);
    EXPECT_EQ(scroll->contentSize().height(), 1100);
    // Asks for an animated move, but the fixture has animations off, so the offset is there on the
    // next line.
    scroll->setContentOffset(QPointF(0, 200), true);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 200));
    // The content has moved up by 200, so the field at 450 appears at 250.
    EXPECT_EQ(field->mapTo(scroll, QPoint(0, 0)), QPoint(20, 250));
    // The user cannot scroll past the content's end.
    scroll->userScroll(10000);
    // Content of 1100 in a frame of 600 leaves 500 to scroll.
    EXPECT_EQ(scroll->contentOffset().y(), 500);
    scroll->userScroll(-10000);
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    // One move by code and two by the user. The change of the content's height was not a scroll.
    EXPECT_EQ(scrolls, 3);
}

// An input view and its accessory are ordinary views, lent to the window while their field is
// edited and handed back afterwards. The case checks both the announced frame and the places of
// the real views.
TEST_F(FormPiecesTest, AnInputViewAndItsAccessoryTakeTheKeyboardsPlaceAndGoBack) {
    keyboard::setSimulated(true);
    auto* field = new TextField(QRectF(20, 100, 200, 30), screen->view());
    auto* plain = new TextField(QRectF(20, 150, 200, 30), screen->view());
    auto* picker = new DatePicker(screen->view());
    // Starts hidden inside the screen, the state it has to be in again after editing.
    picker->hide();
    auto* toolbar = new Toolbar(screen->view());
    toolbar->hide();
    field->setInputView(picker);
    field->setInputAccessoryView(toolbar);
    // Keeps the latest announced frame, so it is read straight after each change of field.
    QRectF announced;
    auto observation = NotificationCenter::defaultCenter().addObserver(
        keyboard::willShowNotification,
        [&](const Notification& notification) { announced = keyboard::frameEnd(notification); });

    ASSERT_TRUE(field->becomeFirstResponder());
    const double shownHeight = DatePicker::defaultHeight + Toolbar::defaultHeight;
    // The window is 390 by 844; both views together sit at its bottom, and the announcement covers
    // the two as one area.
    EXPECT_EQ(announced, QRectF(0, 844 - shownHeight, 390, shownHeight));
    EXPECT_EQ(picker->parentWidget(), &window);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->frame(), QRectF(0, 844 - DatePicker::defaultHeight, 390, DatePicker::defaultHeight));
    // The toolbar stands directly on the picker, without a gap or an overlap.
    EXPECT_EQ(toolbar->frame().bottom(), picker->frame().top());
    // The key view is found by its object name. It stays out of sight while the picker has its
    // place.
    EXPECT_FALSE(window.findChild<View*>("keyboard")->isVisible());

    // Moving to a field without one brings the keys back, about 300 points at the bottom.
    ASSERT_TRUE(plain->becomeFirstResponder());
    // Back under its old parent; left in the window it would no longer belong to the screen it
    // came from.
    EXPECT_EQ(picker->parentWidget(), screen->view());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_NEAR(announced.height(), 300, 15);
    EXPECT_EQ(announced.bottom(), 844);
    EXPECT_TRUE(window.findChild<View*>("keyboard")->isVisible());
    plain->resignFirstResponder();
}

// Three taps, three outcomes: on a field editing goes on, on a button the button acts and editing
// ends too, and on the bare screen editing ends.
TEST_F(FormPiecesTest, TheDismissTapEndsEditingButLeavesTapsOnFieldsAndControlsTheirs) {
    auto* field = new TextField(QRectF(20, 100, 200, 30), screen->view());
    auto* button = new Button(QRectF(20, 300, 100, 40), screen->view());
    button->setTitle("Go");
    int pressed = 0;
    button->setAction([&] { ++pressed; });
    installKeyboardDismissTap(*screen);

    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(field->isFirstResponder());
    QTest::mouseClick(button->qButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(field->isFirstResponder());

    field->becomeFirstResponder();
    // Below both controls, which end at 130 and 340, so the tap reaches the screen's own view.
    QTest::mouseClick(screen->view(), Qt::LeftButton, {}, QPoint(200, 600));
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(FormPiecesTest, ShakeMovesOutAndBackOncePerPass) {
    auto* field = new TextField(QRectF(20, 100, 200, 30), screen->view());
    // On just around the call, because the fixture turned animations off. They are off again
    // before the first ASSERT, so a failure cannot leave them on.
    View::setAnimationsEnabled(true);
    shake(*field, 4, 0.4, -5);
    const auto animation = field->animationForKey("shake");
    View::setAnimationsEnabled(false);
    ASSERT_TRUE(animation);
    // A leading 0, then the pair -5, 0 for each of the four passes: nine values with eight moves
    // between them, so the field ends where it began.
    EXPECT_EQ(animation->values, (std::vector<double>{0, -5, 0, -5, 0, -5, 0, -5, 0}));
    EXPECT_DOUBLE_EQ(animation->duration, 0.8);  // 0.1 s each way, four times
    // Additive values are offsets from the field's place. Otherwise -5 would be taken as the
    // position itself.
    EXPECT_TRUE(animation->additive);
    field->removeAllAnimations();
}

// A flexible space takes a place in the item list but has no button, so the indices used below are
// those of the items and not of the buttons.
TEST_F(FormPiecesTest, ToolbarSpreadsItsItemsAndTriggersThem) {
    std::vector<std::string> taps;
    auto* toolbar = new Toolbar(screen->view());
    toolbar->setItems(
        {BarButtonItem::makeSystem(BarButtonItem::SystemItem::done, [&](auto&) { taps.push_back("done"); }),
         BarButtonItem::makeSystem(BarButtonItem::SystemItem::flexibleSpace),
         BarButtonItem::makeSystem(BarButtonItem::SystemItem::cancel,
                                   [&](auto&) { taps.push_back("cancel"); })});
    toolbar->sizeToFit();
    EXPECT_EQ(toolbar->frame().size(), QSizeF(390, Toolbar::defaultHeight));
    ASSERT_NE(toolbar->buttonForItem(0), nullptr);
    EXPECT_EQ(toolbar->buttonForItem(1), nullptr);
    Button* cancel = toolbar->buttonForItem(2);
    ASSERT_NE(cancel, nullptr);
    // The space takes up the spare width and so pushes the two buttons to opposite edges of the
    // 390 points.
    EXPECT_LT(toolbar->buttonForItem(0)->frame().right(), 100);
    EXPECT_GT(cancel->frame().left(), 290);
    // Clicked in the reverse of the items' order, so the log shows that each button runs its own
    // item's action.
    QTest::mouseClick(cancel->qButton(), Qt::LeftButton);
    QTest::mouseClick(toolbar->buttonForItem(0)->qButton(), Qt::LeftButton);
    EXPECT_EQ(taps, (std::vector<std::string>{"cancel", "done"}));
}

// A pick by the user beyond the maximum is refused and changes nothing, while a date set by code
// is pulled back to the maximum.
TEST_F(FormPiecesTest, DatePickerRefusesDaysAfterItsMaximum) {
    DatePicker picker;
    int changes = 0;
    picker.setAction([&] { ++changes; });
    // Read once, so the limit and the comparisons use the same day even if midnight passes during
    // the test.
    const QDate today = QDate::currentDate();
    picker.setMaximumDate(today);
    EXPECT_FALSE(picker.userPick(today.addDays(1)));
    EXPECT_TRUE(picker.userPick(QDate(1990, 2, 28)));
    EXPECT_EQ(picker.date(), QDate(1990, 2, 28));
    // Counts the accepted pick; the refused one ran no action.
    EXPECT_EQ(changes, 1);
    picker.setDate(today.addYears(1));
    EXPECT_EQ(picker.date(), today);
}

// Records its appearance callbacks.
class Recording : public ViewController {
public:
    // Several controllers write to one log held by reference, which is how the order between them
    // can be checked. The log has to outlive them.
    explicit Recording(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}

protected:
    void viewWillAppear(bool) override { log_.push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " did disappear"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Compares two presentations by their callbacks: over the context the presenter hears nothing,
// while full screen it disappears and comes back.
TEST_F(FormPiecesTest, AFullScreenPresentationTakesThePresenterOffTheScreenUntilItIsDismissed) {
    std::vector<std::string> log;
    auto* below = new Recording(log, "below");
    window.setRootViewController(below);
    // Becoming the root logs callbacks of its own; clearing them leaves those of the presentation.
    log.clear();
    auto* sheet = new Recording(log, "sheet");
    below->present(sheet, false);
    // A presentation over the context leaves the presenter in place.
    EXPECT_EQ(log, (std::vector<std::string>{"sheet will appear", "sheet did appear"}));
    // Dismissed through the presenter here and through the presented controller further down; both
    // must work.
    below->dismiss(false);
    log.clear();

    auto* cover = new Recording(log, "cover");
    cover->setModalPresentationStyle(ViewController::ModalPresentationStyle::fullScreen);
    below->present(cover, false);
    // Both "will" calls come before both "did" calls, the arriving controller first. On dismissal
    // the same holds, with the presenter as the one arriving.
    EXPECT_EQ(log, (std::vector<std::string>{"cover will appear", "below will disappear", "cover did appear",
                                             "below did disappear"}));
    EXPECT_FALSE(below->view()->isVisible());
    log.clear();
    cover->dismiss(false);
    EXPECT_EQ(log, (std::vector<std::string>{"below will appear", "cover will disappear",
                                             "cover did disappear", "below did appear"}));
    EXPECT_TRUE(below->view()->isVisible());
    // Takes the controllers off the window while the log still exists, because a callback during
    // the fixture's TearDown would write to a local already gone.
    window.setRootViewController(nullptr);
}

}  // namespace
}  // namespace peregra::platform::ui
