// The controls and the keyboard: Tab and Shift+Tab go in reading order through what the user
// can reach, the focused control shows the ring (never after a tap), Space and Return press it
// as a tap does, arrows move within lists, segments, sliders and pickers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContextualAction.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using test::drainEvents;

// A window-sized view, shown, that the controls of a case are put on.
class ControlKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static, not a property of one view: it must be off before views are made, so
        // that a case reads end positions instead of a movement under way.
        View::setAnimationsEnabled(false);
        freshScreen();
    }
    // Replaces the whole screen, which deletes the old one together with the controls parented to
    // it. A pointer to a control from before the call must not be used after it. The ASSERT leaves
    // this helper, not the test that calls it.
    void freshScreen() {
        screen = std::make_unique<View>();
        screen->setSize(390, 700);
        screen->show();
        screen->activateWindow();
        // Without an active window Qt hands no widget the keyboard focus, so hasFocus() and key()
        // would fail for a reason that has nothing to do with the controls.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    // Sends the key to whatever holds the focus at that moment, not to a named control, so a run
    // of calls follows the focus as it moves. Draining the events afterwards lets queued work
    // finish before the next check. With no focus at all it records a failure and sends nothing.
    static void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, pressed, modifiers);
        drainEvents();
    }
    static bool ringShows(const QWidget& control) { return FocusRing::ringOf(control) != nullptr; }

    // Owns the controls too: they are created with new and this view as parent, so no case deletes
    // them, except where a control has to go early.
    std::unique_ptr<View> screen;
};

// One table drives four kinds of control through the same checks: a tap must not focus them, Tab
// focus shows the ring, three keys press them, and a disabled one stays silent. A new kind of
// control needs a further entry and no new code in the loop.
TEST_F(ControlKeyboardTest, SpaceAndReturnPressTheFocusedControlAsATapDoes) {
    struct Case {
        const char* name;
        // Makes the control on `screen`, returns what takes the focus; `presses` counts the
        // control's reactions.
        std::function<QWidget*(View& screen, int& presses)> make;
        // Expected count after Space, Return and the keypad's Enter. A control that reacts to each
        // gives 3; the switch counts just the presses that leave it on, so off, on, off, on gives
        // 2.
        int pressesOfThreeKeys;
    };
    // Kept alive for the bars' buttons.
    auto item = BarButtonItem::makeTitle("Done", BarButtonItem::Style::done);
    // Declared outside the table because the makers capture them by reference, and the bars are
    // handed their addresses.
    NavigationItem navigation;
    TabBarItem tab;
    const std::vector<Case> cases = {
        {"button",
         [](View& on, int& presses) {
             auto* button = new Button(QRectF(10, 10, 100, 40), &on);
             button->setTitle("Log In");
             button->setAction([&presses] { ++presses; });
             return static_cast<QWidget*>(button);
         },
         3},
        {"switch: each press flips it",
         [](View& on, int& presses) {
             auto* control = new Switch(QRectF(10, 10, 51, 31), &on);
             // Adds 1 only when the switch has landed on. A key that ran the action without
             // flipping the switch would therefore give a total other than 2.
             control->setAction([&presses, control] { presses += control->isOn() ? 1 : 0; });
             return static_cast<QWidget*>(control);
         },
         2},
        {"bar button",
         [&](View& on, int& presses) {
             item->setAction([&presses](BarButtonItem&) { ++presses; });
             navigation.setRightBarButtonItem(item);
             auto* bar = new NavigationBar(&on);
             bar->setFrame(QRectF(0, 0, 390, NavigationBar::height));
             bar->showItem(&navigation, std::nullopt, QColor(), {});
             bar->show();
             // The focus belongs to the button the bar shows for the item, so that button is what
             // the case tests and not the bar around it.
             return static_cast<QWidget*>(bar->buttonFor(*item));
         },
         3},
        {"tab bar item",
         [&](View& on, int& presses) {
             tab.setTitle("Map");
             auto* bar = new TabBar(&on);
             bar->setFrame(QRectF(0, 600, 390, TabBar::height));
             bar->setItems({&tab}, [&presses](int) { ++presses; });
             bar->show();
             return static_cast<QWidget*>(bar->button(0));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen per entry, so no control of the previous entry is left to hold the focus or
        // take a key.
        freshScreen();
        // Must exist before make() runs, as the control's action keeps a reference to it; each
        // round has its own counter.
        int presses = 0;
        QWidget* control = c.make(*screen, presses);
        ASSERT_NE(control, nullptr);
        control->show();
        drainEvents();
        // Equality, not a bit test: the policy must hold Tab focus and nothing more, since click
        // focus would let a tap take the focus from a field being edited.
        EXPECT_EQ(control->focusPolicy(), Qt::TabFocus) << "a tap must not take the focus";
        // Parks the focus on the screen first. Setting the focus on a widget that already has it
        // sends no focus event, and the Tab reason on the next line would be lost.
        screen->setFocus();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_TRUE(ringShows(*control));
        // key() looks up the focused widget anew each time, so the count also proves that the
        // control keeps its focus after a press.
        for (const Qt::Key pressed : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) key(pressed);
        EXPECT_EQ(presses, c.pressesOfThreeKeys);
        control->setEnabled(false);
        // Sent straight to the control, not through key(): Qt takes the focus away from a widget
        // that is disabled, so key() would reach something else and prove nothing.
        QTest::keyClick(control, Qt::Key_Space);
        EXPECT_EQ(presses, c.pressesOfThreeKeys) << "a disabled control ignores the keys";
    }
}

// Follows one button and one field through the ways focus can arrive: by tap, by Tab, by code
// giving it back, and by code moving it on. The steps build on each other, because whether
// code-given focus shows a ring depends on what had the focus before.
TEST_F(ControlKeyboardTest, TheRingShowsForTheKeyboardsFocusOnly) {
    auto* button = new Button(QRectF(10, 10, 100, 40), screen.get());
    button->setTitle("Edit");
    auto* field = new TextField(QRectF(10, 80, 200, 30), screen.get());
    button->show();
    field->show();
    drainEvents();
    // A tapped field edits without a ring; Tab away and back shows it.
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_FALSE(ringShows(*field->lineEdit()));
    // A tap on the button leaves the field as it was: the button takes no focus.
    QTest::mouseClick(button->qButton(), Qt::LeftButton);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_FALSE(ringShows(*button));
    // The button stands above the field, so going backwards from the field reaches it.
    key(Qt::Key_Backtab);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(ringShows(*button));
    // Lent away by code (an alert coming and going) and given back: the ring comes back too.
    screen->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(ringShows(*button));
    button->setFocus(Qt::OtherFocusReason);
    // The reason was the plain OtherFocusReason, so the ring cannot come from the reason alone; it
    // comes from the button having had it when the focus was lent to the screen.
    EXPECT_TRUE(ringShows(*button));
    key(Qt::Key_Tab);
    EXPECT_TRUE(ringShows(*field->lineEdit()));
    EXPECT_FALSE(ringShows(*button)) << "the ring goes with the focus";
    // Focus put there by code (a screen moving to the next field) shows none.
    button->setFocus(Qt::OtherFocusReason);
    // The same call as in the lending step, with the opposite outcome: here Tab had taken the
    // focus on to the field in between, so nothing is being given back.
    EXPECT_FALSE(ringShows(*button));
}

// Checks the order twice, first as the list focusOrder() returns and then by pressing Tab through
// the screen, so that the computed order and the real movement cannot drift apart.
TEST_F(ControlKeyboardTest, TabGoesInReadingOrderThroughWhatTheUserCanReach) {
    // Made in scrambled order; the names say where they are.
    const auto button = [this](const char* name, QRectF frame, QWidget* parent = nullptr) {
        auto* made = new Button(frame, parent != nullptr ? parent : screen.get());
        made->setTitle(name);
        // The object name is what the checks compare, so a failure prints places on the screen and
        // not pointers.
        made->setObjectName(QString::fromLatin1(name));
        made->show();
        return made;
    };
    // Controls of one line need not share a top: this one starts at 104 and the field to its left
    // at 100, and the field comes first. The top line has the same shape with 12 and 10.
    button("second line, right", QRectF(250, 104, 100, 40));
    button("top, right", QRectF(250, 12, 100, 40));
    auto* field = new TextField(QRectF(10, 100, 200, 40), screen.get());  // second line, left
    // The inner line edit takes the focus, not the TextField around it, so the name has to be on
    // the line edit to be found.
    field->lineEdit()->setObjectName(QStringLiteral("second line, left"));
    field->show();
    button("top, left", QRectF(10, 10, 100, 40));
    button("disabled", QRectF(10, 200, 100, 40))->setEnabled(false);
    button("hidden", QRectF(10, 260, 100, 40))->hide();
    auto* strip = new View(QRectF(0, 320, 390, 50), screen.get());
    // Clipping is what puts a child out of reach. The strip is 50 high: the button at 5 to 45 fits
    // inside, while the one starting at 80 lies wholly below the edge.
    strip->setClipsToBounds(true);
    strip->show();
    button("in the strip", QRectF(10, 5, 100, 40), strip);
    button("clipped away", QRectF(10, 80, 100, 40), strip);
    auto* table = new TableView(screen.get());
    table->setFrame(QRectF(0, 400, 390, 200));
    // A list is one stop for Tab, whatever rows it has; here it has no data source at all.
    table->setObjectName(QStringLiteral("list"));
    table->show();
    drainEvents();

    const auto names = [](const std::vector<QWidget*>& widgets) {
        std::vector<std::string> found;
        for (const QWidget* widget : widgets) found.push_back(widget->objectName().toStdString());
        return found;
    };
    // Six of the nine controls made above. The disabled, the hidden and the clipped one are
    // missing.
    const std::vector<std::string> expected = {"top, left",          "top, right",   "second line, left",
                                               "second line, right", "in the strip", "list"};
    EXPECT_EQ(names(focusOrder(*screen)), expected);

    // Starts from the screen itself, which is no stop in the order, so the first Tab lands on the
    // first entry.
    screen->setFocus();
    std::vector<std::string> visited;
    // Runs one time more than there are stops: seven presses for six names, the seventh showing
    // that Tab wraps to the start.
    for (std::size_t i = 0; i <= expected.size(); ++i) {
        key(Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    std::vector<std::string> wrapped = expected;
    wrapped.push_back(expected.front());
    EXPECT_EQ(visited, wrapped);
    // The focus is on the first stop after the wrap, so one step back must wrap the other way, to
    // the last.
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), expected.back());

    // A screen presented over the others keeps the keyboard to itself.
    auto* host = new View(QRectF(screen->rect()), screen.get());
    host->setObjectName(QStringLiteral("presentationHost"));
    host->show();
    button("in the presented screen", QRectF(40, 300, 200, 40), host);
    drainEvents();
    EXPECT_EQ(names(focusOrder(*screen)), (std::vector<std::string>{"in the presented screen"}));
    // The focus is still on the list below the host. Tab must bring it inside, and the next press
    // must keep it there, as a single stop wraps to itself.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "in the presented screen");
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "in the presented screen");
}

// When a focused widget is hidden or disabled, Qt by itself passes the focus to the next widget in
// the chain. Here that would be the field, which would begin editing unasked, so the focus has to
// end on the screen instead.
TEST_F(ControlKeyboardTest, AFocusedControlThatGoesAwayStartsNoEditing) {
    auto* button = new Button(QRectF(10, 10, 100, 40), screen.get());
    button->setTitle("Register");
    auto* field = new TextField(QRectF(10, 80, 200, 30), screen.get());
    button->show();
    field->show();
    drainEvents();
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        // Undoes both ways of going away, as the round before left the button hidden; a hidden or
        // disabled button could not take the focus.
        button->show();
        button->setEnabled(true);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        if (hide) {
            button->hide();
        } else {
            button->setEnabled(false);
        }
        drainEvents();
        EXPECT_EQ(TextField::currentFirstResponder(), nullptr) << "the field next in order was not edited";
        // The screen holds the focus, not nothing, so the next key still has a widget to go to.
        EXPECT_EQ(QApplication::focusWidget(), screen.get());
    }
}

// Each row is one key press on a new slider, run once as continuous and once not.
TEST_F(ControlKeyboardTest, ASliderMovesByKeyboardStepsAndEachKeyIsAChange) {
    struct Case {
        float minimum, maximum, start;
        Qt::Key pressed;
        float expected;
    };
    // The step follows the range: 10 to 100 moves by 1, 0 to 1 by 0.01, and 0 to 1000 by 10. The
    // page keys move ten such steps, 50 to 60 or 40. Home and End go to the bounds, and Right at
    // the upper bound stays there.
    const std::vector<Case> cases = {
        {10, 100, 10, Qt::Key_Right, 11},  {10, 100, 10, Qt::Key_Up, 11},
        {10, 100, 50, Qt::Key_Left, 49},   {10, 100, 50, Qt::Key_Down, 49},
        {10, 100, 50, Qt::Key_PageUp, 60}, {10, 100, 50, Qt::Key_PageDown, 40},
        {10, 100, 50, Qt::Key_Home, 10},   {10, 100, 50, Qt::Key_End, 100},
        {1, 100, 100, Qt::Key_Right, 100}, {0, 1, 0.5F, Qt::Key_Right, 0.51F},
        {0, 1000, 0, Qt::Key_Right, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.minimum << ".." << c.maximum << " from " << c.start << " key " << c.pressed);
        // A key press is complete in itself, unlike a drag, so both settings must report it the
        // same way.
        for (const bool continuous : {true, false}) {
            auto* slider = new Slider(QRectF(10, 10, 300, 30), screen.get());
            // The bounds come before the value because setValue() pulls a value outside them to
            // the nearest bound.
            slider->setMinimumValue(c.minimum);
            slider->setMaximumValue(c.maximum);
            slider->setValue(c.start);
            slider->setContinuous(continuous);
            std::vector<float> heard;
            slider->setAction([&heard, slider] { heard.push_back(slider->value()); });
            slider->show();
            slider->setFocus(Qt::TabFocusReason);
            key(c.pressed);
            // A tolerance is needed because 0.5 plus 0.01 has no exact float.
            EXPECT_NEAR(slider->value(), c.expected, 1e-4);
            // Just one entry has its start equal to its expected value, 100 at the maximum of 100,
            // and there the action must not run.
            EXPECT_EQ(heard.size(), c.expected == c.start ? 0U : 1U) << "an unchanged value runs nothing";
            // Deleted by hand so that 22 sliders do not pile up at the same place on one screen,
            // and before the list its action writes to goes out of scope.
            delete slider;
        }
    }
}

// The ring and the selection are separate positions: arrows move the ring, Space or Return makes
// the segment under it the selected one, and the action runs just for that.
TEST_F(ControlKeyboardTest, SegmentsTakeLeftRightAndSpaceSelectsTheOneUnderTheRing) {
    auto* segments = new SegmentedControl({"Places", "Tags", "Routes"}, screen.get());
    segments->setFrame(QRectF(10, 10, 300, 32));
    segments->setSelectedSegmentIndex(1);
    std::vector<int> chosen;
    segments->setAction([&] { chosen.push_back(segments->selectedSegmentIndex()); });
    segments->show();
    // Without the focus there is no ring, and -1 says so.
    EXPECT_EQ(segments->focusedSegmentIndex(), -1);
    segments->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(segments->focusedSegmentIndex(), 1) << "the ring starts on the selected segment";
    // The ring goes round the single segment, not round the whole control.
    EXPECT_EQ(FocusRing::ringOf(*segments)->geometry(), segments->segmentButton(1)->geometry());
    // From segment 1 the first press reaches 2, the last; the other two must neither wrap nor
    // leave the control.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(segments->focusedSegmentIndex(), 2) << "the ring stops at the end";
    EXPECT_EQ(FocusRing::ringOf(*segments)->geometry(), segments->segmentButton(2)->geometry());
    EXPECT_TRUE(chosen.empty());
    // Space chooses 2. Three Lefts then go 1, 0 and stay at 0, where Return chooses, which gives 2
    // and 0 with nothing reported for the segments passed over.
    key(Qt::Key_Space);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
}

// Up and Down turn the wheel that has the ring, Right moves the ring to the next wheel, and each
// real turn is reported to the delegate at once.
TEST_F(ControlKeyboardTest, APickerTurnsTheWheelUnderTheRing) {
    struct Wheels : PickerViewDataSource, PickerViewDelegate {
        int numberOfComponentsInPickerView(PickerView&) override { return 2; }
        int numberOfRowsInComponent(PickerView&, int) override { return 3; }
        std::string titleForRow(PickerView&, int row, int component) override {
            return std::to_string(component) + ":" + std::to_string(row);
        }
        void didSelectRow(PickerView&, int row, int component) override {
            // Stored as component first, then row, the reverse of the callback's argument order;
            // the expected pairs below read the same way.
            heard.emplace_back(component, row);
        }
        std::vector<std::pair<int, int>> heard;
    } wheels;
    auto* picker = new PickerView(QRectF(10, 10, 300, 150), screen.get());
    picker->setDataSource(&wheels);
    picker->setDelegate(&wheels);
    picker->show();
    picker->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // past the last row: nothing
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Up);  // before the first row: nothing
    // Seven keys give four reports: wheel 0 goes to 1 and 2, wheel 1 to 1 and back to 0. Both
    // presses beyond an end and the move between wheels report nothing.
    EXPECT_EQ(wheels.heard, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 1}, {1, 0}}));
    // The first wheel keeps its row while the second is turned.
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
}

// Two sections of texts; the rows of the second can be swiped to "Add".
class Sections : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section, each the number of its rows: {2, 30} makes a section of two rows and
    // one of thirty.
    explicit Sections(std::vector<int> counts) : counts_(std::move(counts)) {}
    int numberOfSections(TableView&) override { return static_cast<int>(counts_.size()); }
    int numberOfRowsInSection(TableView&, int section) override {
        return counts_[static_cast<std::size_t>(section)];
    }
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
        auto cell = std::make_unique<TableViewCell>();
        // Text such as "1.7" names the section and the row, so a cell can be told apart when a
        // case is debugged.
        cell->textLabel()->setText(QString("%1.%2").arg(path.section).arg(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override { selected.push_back(path); }
    // Offers "Add" whatever the path, section 0 included. The swipe case relies on this, since its
    // only section is 0.
    std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
        TableView&, IndexPath path) override {
        auto add = std::make_shared<ContextualAction>(
            ContextualAction::Style::Normal, "Add",
            [this, path](ContextualAction&, QWidget&, std::function<void(bool)> done) {
                // The path is captured by value, so the handler reports the row the actions were
                // built for, however much later the button is pressed.
                added.push_back(path);
                // Reports the action as carried out; the swipe case then expects the row to be
                // closed.
                done(true);
            });
        auto configuration = std::make_shared<SwipeActionsConfiguration>();
        configuration->actions = {add};
        return configuration;
    }
    // In the order the calls came, repeats included, so the checks can count them.
    std::vector<IndexPath> selected, added;

private:
    std::vector<int> counts_;
};

// Walks the focused row through a list that is taller than its frame and checks after each key
// that the row, its cell and the ring agree.
TEST_F(ControlKeyboardTest, ListRowsTakeTheArrowsAcrossSectionsAndReturnSelects) {
    Sections rows({2, 30});
    auto* list = new TableView(screen.get());
    list->setFrame(QRectF(0, 0, 390, 440));
    list->setDataSource(&rows);
    list->setDelegate(&rows);
    list->show();
    drainEvents();
    list->setFocus(Qt::TabFocusReason);
    // The first row takes the ring when the list is focused with none chosen before.
    ASSERT_EQ(list->indexPathForFocusedRow(), (IndexPath{0, 0}));
    struct Step {
        Qt::Key pressed;
        IndexPath expected;
    };
    // Each step starts where the one before ended. Sections count as one run of rows: Down from
    // {0, 1} reaches {1, 0}. A page is nine rows here: from row 0 to the tenth, which is {1, 7}
    // because section 0 holds two, then to {1, 16}.
    const std::vector<Step> steps = {
        {Qt::Key_Up, {0, 0}},     {Qt::Key_Down, {0, 1}},     {Qt::Key_Down, {1, 0}},
        {Qt::Key_Up, {0, 1}},     {Qt::Key_End, {1, 29}},     {Qt::Key_Down, {1, 29}},
        {Qt::Key_Home, {0, 0}},   {Qt::Key_PageDown, {1, 7}}, {Qt::Key_PageDown, {1, 16}},
        {Qt::Key_PageUp, {1, 7}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pressed);
        key(step.pressed);
        const auto row = list->indexPathForFocusedRow();
        // Comparing the optional itself also fails when no row is focused, so the dereference
        // below has a value.
        ASSERT_EQ(row, step.expected);
        // Always in view, with the ring on it.
        TableViewCell* cell = list->cellForRowAtIndexPath(*row);
        ASSERT_NE(cell, nullptr);
        // The list's rectangle must contain the whole cell; a row cut off at the edge fails.
        EXPECT_TRUE(list->rect().contains(cell->geometry())) << "the focused row is scrolled into view";
        ASSERT_NE(FocusRing::ringOf(*list), nullptr);
        // The ring belongs to the list, which holds the focus, and is only laid where the cell is.
        EXPECT_EQ(FocusRing::ringOf(*list)->geometry(), cell->geometry());
    }
    // The last step left the focus on {1, 7}. Both keys select that row, and selecting it again is
    // reported again.
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    EXPECT_EQ(rows.selected, (std::vector<IndexPath>{{1, 7}, {1, 7}}));
}

// Left plays the part of the swipe. The action's button then takes the focus for a moment and
// vanishes once used, so the list has to take the focus back or the keyboard user would be lost.
TEST_F(ControlKeyboardTest, LeftOpensARowsActionsWhichTabReachesAndTheFocusComesBackToTheList) {
    Sections rows({3});
    auto* list = new TableView(screen.get());
    list->setFrame(QRectF(0, 0, 390, 440));
    list->setDataSource(&rows);
    list->setDelegate(&rows);
    list->show();
    drainEvents();
    list->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    key(Qt::Key_Left);
    ASSERT_EQ(list->indexPathForSwipedRow(), (IndexPath{0, 1}));
    // With a row open, Tab goes to the row's action before it leaves the list.
    key(Qt::Key_Tab);
    TableViewCell* cell = list->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->swipeActionButtons().size(), 1U);
    EXPECT_EQ(QApplication::focusWidget(), cell->swipeActionButtons().front());
    key(Qt::Key_Return);
    EXPECT_EQ(rows.added, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_FALSE(list->indexPathForSwipedRow().has_value());
    EXPECT_EQ(QApplication::focusWidget(), list) << "the list takes the focus back from its row's action";
    // The row is remembered while the focus is on its action, so the arrows go on from there.
    EXPECT_EQ(list->indexPathForFocusedRow(), (IndexPath{0, 1}));
    EXPECT_NE(FocusRing::ringOf(*list), nullptr);
    // Right closes open actions without running one.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_FALSE(list->indexPathForSwipedRow().has_value());
    // Still the one entry from the Return above.
    EXPECT_EQ(rows.added.size(), 1U);
}

}  // namespace
}  // namespace peregra::platform::ui
