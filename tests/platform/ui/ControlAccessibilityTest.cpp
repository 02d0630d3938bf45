// What assistive technology meets in the platform's controls: the role, the name (the screen's,
// else the control's own title), the state, and the actions that act as a tap does.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ContextualAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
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
#include "platform/ui/View.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

using test::drainEvents;

// Reads the platform's controls through Qt's accessibility interfaces, as a screen reader would,
// and compares role, name, state and actions with what the control itself holds. Small helpers
// fetch a widget's interface, run a named action on it and read its name. The tests put controls
// on a shown screen, act through the interface, and then look at both the control's handler and
// the interface's state. Lists, tab bars and segmented controls are walked through their child
// elements, and a table is fed by a small data source that also records selections and swipe
// actions.
QAccessibleInterface* element(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// Copes with a missing element or one without actions by recording a failure and returning, so the
// test reports it instead of crashing on a null pointer and can go on to its other checks.
void act(QAccessibleInterface* found, const QString& action) {
    QAccessibleActionInterface* actions = found != nullptr ? found->actionInterface() : nullptr;
    if (actions == nullptr) {
        ADD_FAILURE() << "no actions";
        return;
    }
    actions->doAction(action);
}

std::string nameOf(QWidget* widget) {
    QAccessibleInterface* found = element(widget);
    // A missing element gives a text that differs from an empty name, so a check for "no name"
    // can't pass just because there is no element.
    return found != nullptr ? found->text(QAccessible::Name).toStdString() : "<none>";
}

class ControlAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        screen.setSize(390, 700);
        // Shown before any control is added, so that the controls live in a visible window.
        screen.show();
        drainEvents();
    }
    template <typename Made>
    Made* add(Made* made) {
        // Qt keeps a child hidden when it is added to a parent that is already visible, until the
        // child is shown itself. Returning the same pointer with its own type lets a test create,
        // show and keep a control in one line.
        made->show();
        return made;
    }
    View screen;
};

TEST_F(ControlAccessibilityTest, ControlsHaveTheirRoleAndAreNamedByTheScreenElseByTheirTitle) {
    auto* titled = add(new Button(QRectF(10, 10, 100, 40), &screen));
    titled->setTitle("Log In");
    auto* icon = add(new Button(QRectF(10, 60, 48, 48), &screen));
    icon->setImage(Image::named("google_map"));
    auto* named = add(new Button(QRectF(10, 120, 100, 40), &screen));
    named->setTitle("+");
    // This button has a title as well; the name set by the screen must win over "+", which would
    // tell a listener little.
    named->setAccessibleName("Add place");
    auto* toggle = add(new Switch(QRectF(10, 170, 51, 31), &screen));
    toggle->setAccessibleName("Priorities");
    auto* slider = add(new Slider(QRectF(10, 210, 200, 30), &screen));
    slider->setAccessibleName("Rating property");
    auto* segments = add(new SegmentedControl({"Places", "Routes"}, &screen));
    auto* label = add(new Label(QRectF(10, 300, 200, 20), &screen));
    label->setText("No places in the route");

    struct Case {
        QWidget* widget;
        QAccessible::Role role;
        std::string name;
    };
    const std::vector<Case> cases = {
        {titled, QAccessible::PushButton, "Log In"},
        {icon, QAccessible::PushButton, ""},  // an icon has no name until the screen gives one
        {named, QAccessible::PushButton, "Add place"},
        {toggle, QAccessible::CheckBox, "Priorities"},
        {slider, QAccessible::Slider, "Rating property"},
        {segments, QAccessible::PageTabList, "Places, Routes"},
        {label, QAccessible::StaticText, "No places in the route"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* found = element(c.widget);
        // The checks below dereference the element, so the test stops here if there is none.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->role(), c.role);
        EXPECT_EQ(found->text(QAccessible::Name).toStdString(), c.name);
        // Labels and segmented controls are left out: a label is plain text to read, and a
        // segmented control does have child elements, one for each segment.
        if (c.role != QAccessible::StaticText && c.role != QAccessible::PageTabList) {
            EXPECT_TRUE(found->state().focusable);
            EXPECT_EQ(found->childCount(), 0) << "its drawn parts are not elements of their own";
        }
    }
}

TEST_F(ControlAccessibilityTest, ActionsActAsATapAndStatesFollowTheControl) {
    auto* button = add(new Button(QRectF(10, 10, 100, 40), &screen));
    int taps = 0;
    button->setAction([&] { ++taps; });
    // The press runs the button's handler before returning, so the count can be read straight
    // away.
    act(element(button), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);

    auto* toggle = add(new Switch(QRectF(10, 60, 51, 31), &screen));
    int flips = 0;
    toggle->setAction([&] { ++flips; });
    QAccessibleInterface* check = element(toggle);
    EXPECT_TRUE(check->state().checkable);
    EXPECT_FALSE(check->state().checked);
    // Toggling through accessibility counts as the user's doing, so the switch's action runs once,
    // just as for a tap.
    act(check, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(toggle->isOn());
    // The interface fetched before the toggle is read again: its state comes from the control at
    // the time of asking and is not a copy.
    EXPECT_TRUE(check->state().checked);
    EXPECT_EQ(flips, 1);

    auto* slider = add(new Slider(QRectF(10, 100, 200, 30), &screen));
    slider->setMinimumValue(1);
    slider->setMaximumValue(100);
    slider->setValue(1);
    std::vector<float> heard;
    // Attached after the range and starting value are set, so the list holds just the changes made
    // through the interface.
    slider->setAction([&] { heard.push_back(slider->value()); });
    QAccessibleInterface* thumb = element(slider);
    QAccessibleValueInterface* value = thumb->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toFloat(), 1);
    EXPECT_EQ(value->maximumValue().toFloat(), 100);
    act(thumb, QAccessibleActionInterface::increaseAction());
    value->setCurrentValue(40);
    // One increase moves the slider by 1, from 1 to 2, and setting the value directly then gives
    // 40. Both count as the user's changes and run the action, in that order.
    EXPECT_EQ(heard, (std::vector<float>{2, 40}));
    EXPECT_EQ(value->currentValue().toFloat(), 40);
    slider->setEnabled(false);
    act(thumb, QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(heard.size(), 2U) << "a disabled slider takes no action";

    auto* segments = add(new SegmentedControl({"Places", "Tags"}, &screen));
    segments->setFrame(QRectF(10, 150, 300, 32));
    std::vector<int> chosen;
    segments->setAction([&] { chosen.push_back(segments->selectedSegmentIndex()); });
    QAccessibleInterface* list = element(segments);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* tags = list->child(1);
    EXPECT_EQ(tags->role(), QAccessible::PageTab);
    EXPECT_EQ(tags->text(QAccessible::Name).toStdString(), "Tags");
    EXPECT_FALSE(tags->state().selected);
    // No segment was chosen by the test, so the first one is selected from the start.
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_EQ(tags->parent(), list);
    // Pressing a child element selects its segment and runs the action of the whole control, which
    // then reads index 1.
    act(tags, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_TRUE(tags->state().selected);
}

TEST_F(ControlAccessibilityTest, BarsNameTheirItemsAndTabsTellTheSelectedOne) {
    NavigationItem navigation;
    // This local hides the fixture's helper of the same name, so the bars below are shown by
    // calling show() on them.
    auto add = BarButtonItem::makeSystem(BarButtonItem::SystemItem::add);
    auto properties = BarButtonItem::makeImage(Image::named("properties"), BarButtonItem::Style::plain);
    auto done = BarButtonItem::makeSystem(BarButtonItem::SystemItem::done);
    navigation.setLeftBarButtonItem(properties);
    navigation.setRightBarButtonItems({done, add});
    auto* bar = new NavigationBar(&screen);
    bar->setFrame(QRectF(0, 0, 390, NavigationBar::height));
    bar->showItem(&navigation, std::string(), QColor(), [] {});
    bar->show();
    EXPECT_EQ(nameOf(bar->buttonFor(*add)), "Add");
    EXPECT_EQ(nameOf(bar->buttonFor(*done)), "Done");
    EXPECT_EQ(nameOf(bar->buttonFor(*properties)), "") << "an image item is named by the screen";
    // The name is set after the bar has built its button, and the button must follow the item
    // without the item being shown again.
    properties->setAccessibleName("Route properties");
    EXPECT_EQ(nameOf(bar->buttonFor(*properties)), "Route properties");
    EXPECT_EQ(element(bar->buttonFor(*add))->role(), QAccessible::PushButton);

    TabBarItem profile, go;
    profile.setTitle("Profile");
    go.setImage(Image::named("play"));
    go.setAccessibleName("Play");
    auto* tabs = new TabBar(&screen);
    tabs->setFrame(QRectF(0, 600, 390, TabBar::height));
    // Starts at a value that is no valid index, so the check at the end can tell a call for a tab
    // from no call.
    int tapped = -1;
    tabs->setItems({&profile, &go}, [&](int index) { tapped = index; });
    tabs->setSelectedIndex(0);
    tabs->show();
    QAccessibleInterface* list = element(tabs);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->role(), QAccessible::PageTab);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdString(), "Profile");
    // The second tab has an image and no title, so its name comes from what was set on the item.
    EXPECT_EQ(list->child(1)->text(QAccessible::Name).toStdString(), "Play");
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
    act(list->child(1), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tapped, 1);
}

// Three rows: a named card, a plain cell with two texts, a row with a custom label.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    // Each row gets its name by another route: row 0 has one set on the cell, row 1 has to join
    // its two built-in labels, and row 2 has text only in a label placed in the content view.
    std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
        auto cell = std::make_unique<TableViewCell>(TableViewCell::Style::Subtitle);
        if (path.row == 0) {
            cell->setAccessibleName("Gorky Park, 4.5, Krymsky Val 9");
        } else if (path.row == 1) {
            cell->textLabel()->setText("Name");
            cell->detailTextLabel()->setText("Ann");
        } else {
            auto* label = new Label(QRectF(16, 4, 200, 20), cell->contentView());
            label->setText("Opening hours");
            label->show();
        }
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override { selected.push_back(path.row); }
    // Offers a single "Add" action for any row. The handler captures the path by value because it
    // runs after this method has returned, when the parameter is gone.
    std::shared_ptr<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
        TableView&, IndexPath path) override {
        auto add = std::make_shared<ContextualAction>(
            ContextualAction::Style::Normal, "Add",
            [this, path](ContextualAction&, QWidget&, std::function<void(bool)> done) {
                added.push_back(path.row);
                // Tells the table that the action is finished; the test expects no row to be left
                // swiped open after this.
                done(true);
            });
        auto configuration = std::make_shared<SwipeActionsConfiguration>();
        configuration->actions = {add};
        return configuration;
    }
    std::vector<int> selected, added;
};

TEST_F(ControlAccessibilityTest, AListShowsItsRowsAsNamedItemsAndTheFocusedOne) {
    Rows rows;
    auto* table = new TableView(&screen);
    table->setFrame(QRectF(0, 0, 390, 400));
    table->setAccessibleName("Favorites");
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->show();
    // Lets pending layout run, so that the table has its rows before they are counted.
    drainEvents();
    QAccessibleInterface* list = element(table);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Favorites");
    ASSERT_EQ(list->childCount(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem);
        // Looking a child up by index and asking for its index must agree, or assistive technology
        // would lose its place in the list.
        EXPECT_EQ(list->indexOfChild(list->child(i)), i);
        names.push_back(list->child(i)->text(QAccessible::Name).toStdString());
    }
    // Row 1 reads "Name, Ann": the main text, then the detail text, joined by a comma. Row 2 shows
    // that labels added by the screen are found too.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Gorky Park, 4.5, Krymsky Val 9", "Name, Ann", "Opening hours"}));

    screen.activateWindow();
    // Keyboard focus takes effect only in an active window, and activation is asynchronous, so the
    // test waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_Down);
    // One press of Down lands on row 1, so moving into the table by Tab had started at row 0.
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().focused);
    EXPECT_EQ(list->focusChild(), list->child(1));
    act(list->child(2), QAccessibleActionInterface::pressAction());
    // Pressing the element goes through the delegate as a tap on the row does. The row pressed is
    // 2 while the focus was moved to row 1, so the press does not depend on focus.
    EXPECT_EQ(rows.selected, (std::vector<int>{2}));
    EXPECT_TRUE(list->child(2)->state().selected);

    // What a swipe reveals is offered as the row's actions.
    QAccessibleActionInterface* actions = list->child(0)->actionInterface();
    ASSERT_NE(actions, nullptr);
    // Row 0 has not been swiped, yet its action is already offered under its title, after the
    // standard press.
    EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), "Add"}));
    act(list->child(0), QStringLiteral("Add"));
    EXPECT_EQ(rows.added, (std::vector<int>{0}));
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value()) << "the actions close after running";
}

TEST_F(ControlAccessibilityTest, APickerReadsItsSelectedRowsAndTurnsByItsActions) {
    struct Ratings : PickerViewDataSource, PickerViewDelegate {
        int numberOfComponentsInPickerView(PickerView&) override { return 1; }
        int numberOfRowsInComponent(PickerView&, int) override { return 10; }
        // Titles count from one while rows count from zero: row 0 reads "1.0" and row 2 reads
        // "3.0".
        std::string titleForRow(PickerView&, int row, int) override { return std::to_string(row + 1) + ".0"; }
    } ratings;
    auto* picker = add(new PickerView(QRectF(10, 10, 250, 150), &screen));
    picker->setDataSource(&ratings);
    picker->setDelegate(&ratings);
    QAccessibleInterface* wheel = element(picker);
    EXPECT_EQ(wheel->role(), QAccessible::SpinBox);
    // The screen gave the picker no name, so it falls back to a general one and the chosen title
    // is read as the value.
    EXPECT_EQ(wheel->text(QAccessible::Name).toStdString(), "Picker");
    EXPECT_EQ(wheel->text(QAccessible::Value).toStdString(), "1.0");
    act(wheel, QAccessibleActionInterface::increaseAction());
    act(wheel, QAccessibleActionInterface::increaseAction());
    // Each increase turns the wheel by one row, so two of them go from row 0 to row 2.
    EXPECT_EQ(wheel->text(QAccessible::Value).toStdString(), "3.0");
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

}  // namespace
}  // namespace peregra::platform::ui
