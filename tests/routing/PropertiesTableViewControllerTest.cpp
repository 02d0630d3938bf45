// The route places editor as a user meets it: the main tab bar in a shown window, the editor at
// tab 4 inside its navigation stack, stops added by code as other screens add them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "routing/PropertiesTableViewController.h"
#include "routing/RouteToolbar.h"
#include "shell/AppDelegate.h"
#include "shell/GoViewController.h"
#include "shell/PeregraTabBarViewController.h"
#include "support/RecordBuilders.h"
#include "support/Screenshots.h"
#include "support/TestServices.h"
#include "support/Wait.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;

// A stop with a rating, as the cards show it; a tag with its picture.
std::shared_ptr<PlaceRoute> place(const std::string& title, PlaceTypes trueType = PlaceTypes::PlaceModel) {
    // All places get the same "55.7 37.6", so the tests tell stops apart by title or by object and
    // not by position.
    auto stop = test::placeStop(title, trueType, "55.7 37.6");
    stop->rating = 8;
    return stop;
}

std::shared_ptr<PlaceRoute> tag(const std::string& title) {
    auto stop = test::tagStop(title, title);
    stop->pictureLink = "museum_tag";
    return stop;
}

// Puts a tab bar with five tabs into a shown window, the editor being the root of the last tab's
// navigation stack. The tab bar's routePlaces and the editor's route are one shared record. A test
// writes stops into that record, lets the editor reload, acts through clicks and bar buttons, and
// then checks both the record and the cells. Events are drained after an action so that queued
// work has run before the checks. No test deletes the controllers made here; they are handed on to
// the window through the tab bar.
class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application object outlasts a suite, so one made earlier in the same process is
        // kept.
        if (!ui::Application::shared())
            ui::Application::makeShared(
                std::make_unique<AppDelegate>(AppSettings{}, CoreDataManager::shared()));
        // Without animations a pushed screen or a sheet is in its final state once the events are
        // drained.
        ui::View::setAnimationsEnabled(false);
    }

    void SetUp() override {
        // This is the way from a tapped stop to its description. The factory captures its own
        // shared pointer to the services and not the fixture.
        segues->registerSegue<PropertiesTableViewController>(
            "placeSegue", ui::SegueKind::show,
            [services = services] { return new PlaceDescriptionViewController(services); });
        tabs = new PeregraTabBarViewController(services);
        tabs->setSegueRegistry(segues);
        editor = new PropertiesTableViewController(services);
        navigation = new ui::NavigationController(editor);
        // The order sets the tab indices: the editor's stack comes fifth, at index 4. Plain
        // controllers fill the tabs whose content these tests don't need.
        tabs->setViewControllers({new ui::NavigationController(new ui::ViewController),
                                  new ui::ViewController, new GoViewController,
                                  new ui::NavigationController(new ui::ViewController), navigation});
        window = std::make_unique<ui::Window>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        drainEvents();
    }

    void TearDown() override {
        // The window goes first, and what its closing has queued runs while the services and the
        // segue registry, members of the fixture, still exist.
        window.reset();
        drainEvents();
    }

    // Puts stops into the shared route, as the other screens do, and opens the editor's tab.
    void openWith(std::vector<std::shared_ptr<PlaceRoute>> stops) {
        // Replaces the list inside the record and not the record itself, so the editor goes on
        // sharing it.
        tabs->routePlaces->route = std::move(stops);
        tabs->userSelectTab(PeregraTabBarViewController::editorTab);
        // Tests also call this while the editor's tab is already selected, so it doesn't rely on
        // the tab change for the reload.
        editor->tableView().reloadData();
        drainEvents();
    }

    ui::TableView& table() { return editor->tableView(); }
    // Tests ask for the cell anew at each use, since a reload may put another one in the row.
    ui::TableViewCell* cell(int row) { return table().cellForRowAtIndexPath({0, row}); }
    void tap(QWidget* widget) {
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // runs on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();
    }
    // The name a card shows, or "" when the row has no card on screen.
    std::string shownName(int row) {
        // The cast gives null both when there is no cell and when the cell is of another kind, and
        // both come out as "".
        auto* card = dynamic_cast<PlaceCardViewCell*>(cell(row));
        return card != nullptr ? card->ui.nameOfPlace->text() : std::string();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        // A stop without a title counts as "", so the result is as long as the route.
        for (const auto& stop : tabs->routePlaces->route) result.push_back(stop->title.value_or(""));
        return result;
    }
    // Null when the table has no background view, which is how the tests see that the placeholder
    // is gone.
    ui::Label* placeholder() { return qobject_cast<ui::Label*>(table().backgroundView()); }
    ui::AlertController* openSheet() {
        // Opens the sheet the way a user does, by the left bar button. The result is null if no
        // sheet came up.
        editor->navigationItem().leftBarButtonItem()->trigger();
        drainEvents();
        return editor->propertiesSheet();
    }

    // Each test gets a new fixture and so new services, a new route record and a new window.
    std::shared_ptr<AppServices> services = test::makeServices(AppSettings{});
    std::shared_ptr<ui::SegueRegistry> segues = std::make_shared<ui::SegueRegistry>();
    PeregraTabBarViewController* tabs;
    PropertiesTableViewController* editor;
    ui::NavigationController* navigation;
    std::unique_ptr<ui::Window> window;
};

TEST_F(EditorTest, ReverseTurnsTheRouteRoundInPlace) {
    struct Case {
        std::vector<std::string> stops;
        std::vector<std::string> reversed;
    };
    // The odd count has a middle stop, C, that must stay where it is.
    for (const Case& c : {Case{{"Red Square", "Gorky Park"}, {"Gorky Park", "Red Square"}},
                          Case{{"A", "B", "C", "D", "E"}, {"E", "D", "C", "B", "A"}}}) {
        SCOPED_TRACE(c.stops.size());
        std::vector<std::shared_ptr<PlaceRoute>> stops;
        for (const auto& title : c.stops) stops.push_back(place(title));
        // Keeps the record's pointer from before the tap, to show afterwards that it was changed
        // and not replaced.
        const auto shared = tabs->routePlaces;
        shared->ratingPriority = 40;
        shared->anglePriority = 7;
        // Passed as a copy, so `stops` keeps the old order for the pointer checks below.
        openWith(stops);
        ASSERT_NE(editor->routeToolbar(), nullptr);
        ui::Button* reverse = editor->routeToolbar()->reverseButton();
        ASSERT_NE(reverse, nullptr);
        EXPECT_EQ(reverse->title(), "Reverse");
        ASSERT_TRUE(reverse->isEnabled());
        tap(reverse->qButton());
        // The same record, holding the same stop objects, the other way round.
        EXPECT_EQ(tabs->routePlaces, shared);
        EXPECT_EQ(editor->route, shared);
        EXPECT_EQ(titles(), c.reversed);
        EXPECT_EQ(shared->route.front(), stops.back());
        EXPECT_EQ(shared->route.back(), stops.front());
        EXPECT_EQ(shared->ratingPriority, 40);
        // The test doesn't reload the table after the tap, so the cards must follow the new order
        // through the editor itself.
        for (std::size_t row = 0; row < c.reversed.size(); ++row) {
            EXPECT_EQ(shownName(static_cast<int>(row)), c.reversed[row]);
        }
        // Twice is where it started.
        tap(reverse->qButton());
        EXPECT_EQ(titles(), c.stops);
    }
}

TEST_F(EditorTest, ReverseWaitsForTwoStops) {
    openWith({});
    ui::Button* reverse = editor->routeToolbar()->reverseButton();
    ASSERT_NE(reverse, nullptr);
    EXPECT_FALSE(reverse->isEnabled());
    openWith({place("Only")});
    EXPECT_FALSE(reverse->isEnabled());
    // Called directly, past the disabled button: one stop must come through unchanged.
    editor->reverseRoute();
    EXPECT_EQ(titles(), std::vector<std::string>{"Only"});
    openWith({place("One"), place("Two")});
    EXPECT_TRUE(reverse->isEnabled());
    // Deleting down to one stop disables it again.
    tabs->routePlaces->route.pop_back();
    // The stop was taken out of the record behind the editor's back, so the reload has to bring
    // the button up to date.
    table().reloadData();
    drainEvents();
    EXPECT_FALSE(reverse->isEnabled());
}

TEST_F(EditorTest, HoldsTheTabBarsRouteAndItsButtons) {
    openWith({place("Red Square")});
    EXPECT_EQ(editor->route, tabs->routePlaces);  // the same object, not a copy
    const auto& right = editor->navigationItem().rightBarButtonItems();
    ASSERT_EQ(right.size(), 2U);
    // "Edit" is at index 0 and the add button at index 1, which the trigger below relies on.
    EXPECT_EQ(right[0], editor->editButtonItem());
    EXPECT_EQ(right[1]->systemItem(), ui::BarButtonItem::SystemItem::add);
    EXPECT_EQ(editor->navigationItem().leftBarButtonItem()->image().name(), "properties");
    ASSERT_NE(editor->navigationItem().backBarButtonItem(), nullptr);
    EXPECT_EQ(editor->navigationItem().backBarButtonItem()->title(), "");
    // Without this a tap on a stop would do nothing while the list is being edited.
    EXPECT_TRUE(table().allowsSelectionDuringEditing());

    right[1]->trigger();
    EXPECT_EQ(tabs->selectedIndex(), PeregraTabBarViewController::searchTab);
}

// The map screen writes the server's order into the route and has the tab bar reload the editor.
TEST_F(EditorTest, TheTabBarReloadsItWhenAnotherScreenReorderedTheRoute) {
    openWith({place("Red Square"), place("Bolshoi")});
    tabs->userSelectTab(PeregraTabBarViewController::profileTab);
    // The swap happens while another tab is in front, as it does when the map screen changes the
    // order.
    std::swap(tabs->routePlaces->route[0], tabs->routePlaces->route[1]);
    tabs->reloadRouteEditor();
    drainEvents();
    // The editor's tab has not been selected again, so the new order can only come from
    // reloadRouteEditor().
    EXPECT_EQ(shownName(0), "Bolshoi");
    EXPECT_EQ(shownName(1), "Red Square");
}

TEST_F(EditorTest, ShowsEveryStopAsACardAndTheRouteChangesAppearOnReturn) {
    openWith({place("Red Square"), tag("Museum"), place("Picked", PlaceTypes::GooglePlace)});
    ASSERT_EQ(table().numberOfRowsInSection(0), 3);
    EXPECT_EQ(shownName(0), "Red Square");
    // A tag can't be highlighted, which fits with a tap on it opening nothing.
    EXPECT_EQ(cell(1)->selectionStyle(), ui::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(cell(0)->selectionStyle(), ui::TableViewCell::SelectionStyle::Default);
    EXPECT_EQ(placeholder(), nullptr);
    EXPECT_EQ(table().separatorStyle(), ui::TableView::SeparatorStyle::SingleLine);

    // Another tab adds a stop; coming back reloads.
    tabs->userSelectTab(PeregraTabBarViewController::profileTab);
    // Written straight into the record, without openWith() and its reload: the fourth row must
    // come from the editor's return to the front.
    tabs->routePlaces->route.push_back(place("Gorky Park"));
    tabs->userSelectTab(PeregraTabBarViewController::editorTab);
    drainEvents();
    EXPECT_EQ(table().numberOfRowsInSection(0), 4);
}

TEST_F(EditorTest, AnEmptyRouteShowsThePlaceholderAndNoEditing) {
    openWith({});
    ASSERT_NE(placeholder(), nullptr);
    EXPECT_EQ(placeholder()->text(), "No places in the route");
    // The placeholder must fill the whole table and not just the size of its text.
    EXPECT_EQ(placeholder()->geometry(), table().rect());
    EXPECT_FALSE(editor->editButtonItem()->isEnabled());
    // With no rows, separator lines would run behind the placeholder.
    EXPECT_EQ(table().separatorStyle(), ui::TableView::SeparatorStyle::None);
}

TEST_F(EditorTest, DeletingTheLastStopShowsThePlaceholderAndLeavesEditing) {
    openWith({place("Red Square")});
    EXPECT_TRUE(editor->editButtonItem()->isEnabled());
    EXPECT_EQ(cell(0)->deleteControl(), nullptr);  // nothing to swipe away outside editing
    // The swipe must be refused outside editing, so that a stop can't be removed without pressing
    // "Edit" first.
    EXPECT_FALSE(table().userSwipeRow({0, 0}));
    editor->editButtonItem()->trigger();
    drainEvents();
    ASSERT_TRUE(table().isEditing());
    // Deleting takes two taps: the first brings up the confirmation button, and only the second
    // removes the stop.
    tap(cell(0)->deleteControl());
    tap(cell(0)->deleteConfirmationButton());

    EXPECT_TRUE(tabs->routePlaces->route.empty());
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    ASSERT_NE(placeholder(), nullptr);
    EXPECT_EQ(placeholder()->text(), "No places in the route");
    // The table and the controller each hold an editing state, and both must be off. Otherwise the
    // button, now disabled, would leave the user stuck in editing.
    EXPECT_FALSE(table().isEditing());
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(editor->editButtonItem()->isEnabled());
    EXPECT_EQ(editor->editButtonItem()->title(), "Edit");
}

TEST_F(EditorTest, DeletingAMiddleStopKeepsTheOthersInOrder) {
    openWith({place("A"), place("B"), place("C")});
    editor->setEditing(true, false);
    tap(cell(1)->deleteControl());
    tap(cell(1)->deleteConfirmationButton());
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
    // Stops remain, so editing goes on, unlike after the last stop is deleted.
    EXPECT_TRUE(table().isEditing());
    // C has moved up from row 2 into the gap.
    EXPECT_EQ(shownName(1), "C");
}

TEST_F(EditorTest, MovingTheFirstStopToTheEnd) {
    openWith({place("First"), place("Second"), place("Third")});
    editor->editButtonItem()->trigger();
    drainEvents();
    // The target is the row where the stop ends up once it has been taken out: from 0 to 2 in a
    // list of three means last.
    ASSERT_TRUE(table().userMoveRow({0, 0}, {0, 2}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Second", "Third", "First"}));
    EXPECT_EQ(shownName(2), "First");
}

TEST_F(EditorTest, TappingAStop) {
    struct Case {
        const char* name;
        std::shared_ptr<PlaceRoute> stop;
        bool opens;
        // The default QColor is invalid and means that no tint is set. It is compared only for
        // stops that open, so the tag's value plays no part.
        QColor backTint;
    };
    // Both kinds of place open the description, but only the server place gives the back button a
    // tint.
    const Case cases[] = {
        {"server place", place("Red Square"), true, QColor(Qt::white)},
        {"picked place", place("Picked", PlaceTypes::GooglePlace), true, QColor()},
        {"tag", tag("Museum"), false, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stop under test is in row 1 behind another one, so a mix-up of rows would show in
        // the opened place.
        openWith({place("Before"), c.stop});
        // Takes off the description that the case before has pushed; otherwise the stack would not
        // start from the editor alone.
        navigation->popToRootViewController(false);
        drainEvents();
        tap(cell(1));
        // The selection is cleared after the tap, for a tag as well as for a place.
        EXPECT_FALSE(table().indexPathForSelectedRow().has_value());
        if (c.opens) {
            // The editor itself and the description on top of it.
            ASSERT_EQ(navigation->viewControllers().size(), 2U);
            auto* description =
                dynamic_cast<PlaceDescriptionViewController*>(navigation->viewControllers().back().get());
            ASSERT_NE(description, nullptr);
            // The description gets the stop object of the route and not a copy.
            EXPECT_EQ(description->placeRoute, c.stop);
            EXPECT_EQ(editor->navigationItem().backBarButtonItem()->tintColor(), c.backTint);
        } else {
            EXPECT_EQ(navigation->viewControllers().size(), 1U);
        }
    }
}

TEST_F(EditorTest, TappingDuringEditingStillOpensThePlace) {
    openWith({place("Red Square")});
    editor->setEditing(true, false);
    // The tap lands in the middle of the row, not on the delete control, so it counts as choosing
    // the stop.
    tap(cell(0));
    EXPECT_EQ(navigation->viewControllers().size(), 2U);
}

TEST_F(EditorTest, TheSheetOpensWithoutPrioritiesAsDefault) {
    openWith({place("A"), place("B")});
    ui::AlertController* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), "Route properties");
    // The empty lines hold the room in which the switch, the sliders and the labels lie, above the
    // sheet's buttons.
    EXPECT_EQ(sheet->message(), "\n\n\n\n\n\n\n");
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertController::Style::actionSheet);
    EXPECT_TRUE(sheet->isModalInPresentation());
    ASSERT_EQ(sheet->actions().size(), 2U);
    EXPECT_EQ(sheet->actions()[0].title, "Done");
    EXPECT_EQ(sheet->actions()[0].style, ui::AlertAction::Style::defaultStyle);
    EXPECT_EQ(sheet->actions()[1].title, "Cancel");
    EXPECT_EQ(sheet->actions()[1].style, ui::AlertAction::Style::destructive);

    // The record has no priorities, so the switch starts off, both labels read "Default" and the
    // sliders are locked.
    EXPECT_FALSE(editor->prioritySwitch()->isOn());
    EXPECT_EQ(editor->selectedRating()->text(), "Default");
    EXPECT_EQ(editor->selectedAngle()->text(), "Default");
    EXPECT_FALSE(editor->ratingSlider()->isEnabled());
    EXPECT_FALSE(editor->angleSlider()->isEnabled());
    // A slider has to stand somewhere even when nothing is chosen, so each rests at its minimum:
    // 10 for the rating and 1 for the angle.
    EXPECT_EQ(editor->ratingSlider()->value(), 10);
    EXPECT_EQ(editor->angleSlider()->value(), 1);
    EXPECT_EQ(editor->ratingSlider()->minimumValue(), 10);
    EXPECT_EQ(editor->ratingSlider()->maximumValue(), 100);
    EXPECT_EQ(editor->angleSlider()->maximumValue(), 100);

    // The slider's width follows the sheet: at a width of 320 it is 165 wide and runs from x 10 to
    // x 175. The labels and the switch stay at x 240.
    const double w = sheet->view()->bounds().width();
    EXPECT_EQ(editor->ratingSlider()->frame(), QRectF(10, 90, w - 155, 20));
    EXPECT_EQ(editor->angleSlider()->frame(), QRectF(10, 170, w - 155, 20));
    EXPECT_EQ(editor->selectedRating()->frame(), QRectF(240, 90, 70, 20));
    EXPECT_EQ(editor->selectedAngle()->frame(), QRectF(240, 170, 70, 20));
    EXPECT_EQ(editor->prioritySwitch()->frame().topLeft(), QPointF(240, 50));
    // The labels must be children of the sheet's view, since their frames are given in its
    // coordinates.
    EXPECT_EQ(editor->selectedRating()->parentWidget(), sheet->view());
    EXPECT_TRUE(editor->selectedRating()->isVisible());
    EXPECT_TRUE(editor->selectedAngle()->isVisible());
}

TEST_F(EditorTest, TheSlidersEnd155PointsBeforeTheSheetsEdgeInAResizedWindow) {
    for (const int width : {320, 600}) {
        SCOPED_TRACE(width);
        window->setSize(width, ui::Window::defaultHeight);
        openWith({place("A"), place("B")});
        ui::AlertController* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // Read from the sheet and not from the loop's width, which is the window's.
        const double w = sheet->view()->bounds().width();
        EXPECT_EQ(editor->ratingSlider()->frame(), QRectF(10, 90, w - 155, 20));
        EXPECT_EQ(editor->angleSlider()->frame(), QRectF(10, 170, w - 155, 20));
        // The buttons still sit below the controls.
        QAbstractButton* done = sheet->buttonForAction("Done");
        ASSERT_NE(done, nullptr);
        // 190 is the lower edge of the angle slider, 170 + 20. The position is mapped into the
        // sheet's view so that both use the same origin.
        EXPECT_GE(done->mapTo(sheet->view(), QPoint(0, 0)).y(), 190);
        // Closing the sheet lets the next round lay out a new one for its own width.
        tap(sheet->buttonForAction("Cancel"));
        ASSERT_EQ(editor->propertiesSheet(), nullptr);
    }
}

TEST_F(EditorTest, SwitchOnThenDoneGivesTheMinimumPriorities) {
    openWith({place("A"), place("B")});
    ui::AlertController* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Switching on replaces "Default" with the values at which the sliders rest, and unlocks the
    // sliders.
    tap(editor->prioritySwitch());
    EXPECT_TRUE(editor->prioritySwitch()->isOn());
    EXPECT_EQ(editor->selectedRating()->text(), "10");
    EXPECT_EQ(editor->selectedAngle()->text(), "1");
    EXPECT_TRUE(editor->ratingSlider()->isEnabled());
    tap(sheet->buttonForAction("Done"));
    // Both priorities are written although no slider was moved: switching on is enough to choose
    // the minimums.
    EXPECT_EQ(tabs->routePlaces->ratingPriority, 10);
    EXPECT_EQ(tabs->routePlaces->anglePriority, 1);
    EXPECT_EQ(editor->propertiesSheet(), nullptr);
}

TEST_F(EditorTest, MovingTheRatingSliderTo73Point6Gives73) {
    openWith({place("A"), place("B")});
    ui::AlertController* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    tap(editor->prioritySwitch());
    // The thumb at 73.6 of 10 to 100 (the Qt slider below counts 10,000 steps).
    editor->ratingSlider()->qSlider()->setValue(7067);
    drainEvents();
    EXPECT_NEAR(editor->ratingSlider()->value(), 73.6, 0.01);
    // The fraction is cut off and not rounded, so 73.6 shows as 73 and is stored as 73 too.
    EXPECT_EQ(editor->selectedRating()->text(), "73");
    // The last step is the top of the range, 100, which must be reachable.
    editor->angleSlider()->qSlider()->setValue(10000);
    EXPECT_EQ(editor->selectedAngle()->text(), "100");
    tap(sheet->buttonForAction("Done"));
    EXPECT_EQ(tabs->routePlaces->ratingPriority, 73);
    EXPECT_EQ(tabs->routePlaces->anglePriority, 100);
}

TEST_F(EditorTest, TheSheetShowsSetPrioritiesAndCancelChangesNothing) {
    openWith({place("A"), place("B")});
    // Set after openWith() but before the sheet opens, since the sheet takes its starting values
    // from the record as it opens.
    tabs->routePlaces->ratingPriority = 50;
    tabs->routePlaces->anglePriority = 20;
    ui::AlertController* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(editor->prioritySwitch()->isOn());
    EXPECT_EQ(editor->selectedRating()->text(), "50");
    EXPECT_EQ(editor->selectedAngle()->text(), "20");
    EXPECT_EQ(editor->ratingSlider()->value(), 50);
    EXPECT_TRUE(editor->angleSlider()->isEnabled());

    tap(editor->prioritySwitch());  // off: both labels back to "Default"
    EXPECT_EQ(editor->selectedRating()->text(), "Default");
    // The switch is off at this moment, which "Done" would turn into cleared priorities; "Cancel"
    // must leave 50 and 20 in the record.
    tap(sheet->buttonForAction("Cancel"));
    EXPECT_EQ(tabs->routePlaces->ratingPriority, 50);
    EXPECT_EQ(tabs->routePlaces->anglePriority, 20);

    // The same labels come back on the next sheet, reset; switching off and "Done" clears both.
    ui::Label* rating = editor->selectedRating();
    // The record still holds both priorities, so the new sheet starts with the switch on again.
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The label is the same object as before, so it must outlive the sheet in which it was first
    // shown.
    EXPECT_EQ(editor->selectedRating(), rating);
    // The switch starts on, so this one tap turns it off.
    tap(editor->prioritySwitch());
    tap(sheet->buttonForAction("Done"));
    // No value at all is stored, not a zero: that is the state the sheet shows as "Default".
    EXPECT_FALSE(tabs->routePlaces->ratingPriority.has_value());
    EXPECT_FALSE(tabs->routePlaces->anglePriority.has_value());
}

TEST_F(EditorTest, AppearingGivesTheNavigationBarItsDefaultLookBack) {
    openWith({place("A")});
    tabs->userSelectTab(PeregraTabBarViewController::profileTab);
    // An empty image is still a set value, which differs from having none. It stands in for the
    // look that another screen leaves on the bar.
    navigation->navigationBar().setBackgroundImage(ui::Image());
    navigation->navigationBar().setShadowImage(ui::Image());
    // Coming back to the tab is what must clear both images; nothing else in the test touches the
    // bar.
    tabs->userSelectTab(PeregraTabBarViewController::editorTab);
    drainEvents();
    EXPECT_FALSE(navigation->navigationBar().backgroundImage().has_value());
    EXPECT_FALSE(navigation->navigationBar().shadowImage().has_value());
}

// Renders the editor offscreen for a person to look at (see support/Screenshots.h).
TEST_F(EditorTest, RenderShots) {
    // Declares `directory`, the place for the pictures, and skips the test where none is given.
    PEREGRA_SHOTS_OR_SKIP(directory);
    auto shoot = [&](const char* name) { EXPECT_TRUE(test::saveShot(*window, *directory, name)); };
    auto museum = tag("Museum");
    auto square = place("Red Square");
    square->address = "Moscow, Red Square";
    // Long enough to show how a card deals with more text than fits on a short line.
    square->description = "The central square of the city, next to the Kremlin walls and St Basil's";
    auto picked = place("Coffee on the corner", PlaceTypes::GooglePlace);
    // place() gives a rating of 8, so this card shows how a rating of zero looks.
    picked->rating = 0;
    picked->address = "Tverskaya street, 7";
    openWith({square, museum, picked});
    shoot("editor");
    editor->setEditing(true, false);
    // Only the first of the two taps that delete a stop: the picture shows the confirmation
    // button, and the route stays whole.
    tap(cell(0)->deleteControl());
    shoot("editor-editing");
    // Editing ends here so that the sheet's picture has the plain list behind it.
    editor->setEditing(false, false);
    tabs->routePlaces->ratingPriority = 40;
    tabs->routePlaces->anglePriority = 70;
    openSheet();
    shoot("editor-sheet");
    // The sheet is closed before the route is emptied, so the last picture shows the placeholder
    // alone.
    editor->propertiesSheet()->tapAction("Cancel");
    openWith({});
    shoot("editor-empty");
}

}  // namespace
}  // namespace peregra
