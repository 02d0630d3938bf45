// The keys a phone screen has no buttons for, pressed on the window as a keyboard does: Return
// and Escape answer the front alert, which holds the focus and lets nothing through to what is
// behind it; Escape ends editing, then closes a presented screen by its "Cancel".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/KeepAfterClosing.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Every test starts with one active window showing an empty root screen. Keys and taps go to the
// window's native handle and not to a chosen widget, so focus and stacking order decide who gets
// them, and that routing is what the tests check.
class WindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests look at presentedViewController right after a key or a dismissal, without
        // waiting, so no transition may still be running then.
        View::setAnimationsEnabled(false);
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        window.activateWindow();
        // Without an active window there is no focus widget and the focus checks would mean
        // nothing. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        // The screen is taken out and pending events are run while the window still exists, before
        // the members are destroyed.
        window.setRootViewController(nullptr);
        test::drainEvents();
    }

    // Through the window, to whatever has the focus, as a keyboard's keys come.
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), code, modifiers);
    }
    void type(const char* text) {
        // Each letter is its own press and release, sent to whatever has the focus at that moment.
        for (const char* letter = text; *letter != '\0'; ++letter)
            QTest::keyClick(window.windowHandle(), *letter);
    }
    // A tap where the user puts it: on whatever is in front at that point of the window.
    void tapAt(const QWidget& widget) {
        // The widget must lie inside the window for mapTo to work. Clicking the widget directly
        // would reach it even under an alert, so the point is translated and the window picks the
        // receiver.
        const QPoint point = widget.mapTo(&window, widget.rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    }
    bool focusIn(const QWidget& area) const {
        const QWidget* focused = QApplication::focusWidget();
        // isAncestorOf is false for the widget itself, hence the separate comparison. No focus at
        // all counts as outside.
        return focused != nullptr && (focused == &area || area.isAncestorOf(focused));
    }

    ViewController* screen = new ViewController;
    Window window;
};

TEST_F(WindowKeysTest, ReturnRunsTheAlertsDefaultActionAndEscapeItsCancelAction) {
    using Style = AlertAction::Style;
    struct Action {
        const char* title;
        Style style;
    };
    struct Case {
        const char* name;
        AlertController::Style kind;
        std::vector<Action> actions;
        // An empty title stands for no preferred action.
        const char* preferred;
        const char* onReturn;  // null: the alert stays
        const char* onEscape;
    };
    const auto alert = AlertController::Style::alert;
    // The expected answers fit one rule. Return runs the preferred action, or else the only one
    // not of the cancel style: "Stop" and "Go" give "Go", but "No" and "Yes" leave two candidates,
    // so nothing runs. Escape runs the cancel-style action, or else one titled "Cancel", or else a
    // lone action such as "Ok".
    const Case cases[] = {
        {"one Ok", alert, {{"Ok", Style::defaultStyle}}, "", "Ok", "Ok"},
        {"a question of two answers",
         alert,
         {{"No", Style::destructive}, {"Yes", Style::defaultStyle}},
         "",
         nullptr,
         nullptr},
        {"Done and a Cancel that is not of the cancel style",
         alert,
         {{"Done", Style::defaultStyle}, {"Cancel", Style::destructive}},
         "",
         nullptr,
         "Cancel"},
        {"one action and one of the cancel style",
         alert,
         {{"Stop", Style::cancel}, {"Go", Style::defaultStyle}},
         "",
         "Go",
         "Stop"},
        {"three",
         alert,
         {{"Yes", Style::defaultStyle}, {"Delete", Style::destructive}, {"Cancel", Style::cancel}},
         "",
         nullptr,
         "Cancel"},
        {"a preferred action",
         alert,
         {{"Keep", Style::defaultStyle}, {"Discard", Style::destructive}},
         "Keep",
         "Keep",
         nullptr},
        {"only a cancel-style Ok", alert, {{"Ok", Style::cancel}}, "", nullptr, "Ok"},
        {"an action sheet",
         AlertController::Style::actionSheet,
         {{"Done", Style::defaultStyle}, {"Cancel", Style::cancel}},
         "",
         "Done",
         "Cancel"},
    };
    for (const Case& c : cases) {
        // Return and the keypad's Enter are different key codes in Qt and must act alike. Each key
        // gets a fresh alert, so the 8 cases make 24 alerts.
        for (const auto& [pressed, modifiers, expected] :
             {std::tuple{Qt::Key_Return, Qt::KeyboardModifiers(), c.onReturn},
              std::tuple{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier), c.onReturn},
              std::tuple{Qt::Key_Escape, Qt::KeyboardModifiers(), c.onEscape}}) {
            SCOPED_TRACE(std::string(c.name) + (pressed == Qt::Key_Escape ? ", Escape" : ", Return"));
            // The handlers hold this list by reference, so it has to outlive the alert's actions;
            // the events are drained at the end of the round, before it goes out of scope.
            std::vector<std::string> ran;
            QPointer<AlertController> shown = AlertController::make("Title", "Message", c.kind);
            for (const Action& action : c.actions) {
                shown->addAction(AlertAction{action.title, action.style,
                                             [&ran](const AlertAction& done) { ran.push_back(done.title); }});
            }
            shown->setPreferredAction(c.preferred);
            screen->present(shown, true);
            ASSERT_TRUE(focusIn(*shown->view())) << "the alert takes the focus";
            key(pressed, modifiers);
            if (expected != nullptr) {
                // Comparing the whole list also shows that the action ran just once.
                EXPECT_EQ(ran, std::vector<std::string>{expected});
                EXPECT_EQ(screen->presentedViewController(), nullptr);
            } else {
                EXPECT_TRUE(ran.empty());
                EXPECT_EQ(screen->presentedViewController(), shown.get()) << "the alert stays";
                // An alert that ignored the key is closed by hand, so the next round presents on a
                // free screen.
                screen->dismiss(false);
            }
            test::drainEvents();
        }
    }
}

TEST_F(WindowKeysTest, AnAlertHoldsTheFocusAndLetsNoKeyOrTapThroughToWhatIsBehind) {
    auto* behind = new TextField(QRectF(20, 100, 200, 30), screen->view());
    auto* button = new Button(QRectF(20, 300, 200, 44), screen->view());
    button->setTitle("Behind");
    int pressed = 0;
    button->setAction([&] { ++pressed; });
    behind->show();
    button->show();
    tapAt(*button->qButton());
    // This tap proves that the point hits the button when nothing covers it. The count staying at
    // 1 later is then due to the alert and not to a missed target.
    ASSERT_EQ(pressed, 1);
    QTest::mouseClick(behind->lineEdit(), Qt::LeftButton);
    type("ab");
    ASSERT_EQ(behind->text(), "ab");

    QPointer<AlertController> alert = AlertController::make("Name", "\n\n", AlertController::Style::alert);
    test::KeepAfterClosing keep;  // the field is read after the alert has closed
    alert->installEventFilter(&keep);
    auto* inside = new TextField(QRectF(16, 56, 238, 30), alert->view());
    std::vector<std::string> ran;
    for (const auto& [title, style] : {std::pair{"Ok", AlertAction::Style::defaultStyle},
                                       std::pair{"Cancel", AlertAction::Style::cancel}}) {
        alert->addAction(
            AlertAction{title, style, [&ran](const AlertAction& done) { ran.push_back(done.title); }});
    }
    screen->present(alert, true);
    View& root = *alert->view();
    EXPECT_FALSE(behind->isFirstResponder()) << "editing behind the alert ends";
    EXPECT_TRUE(focusIn(root));

    // The focus is in the alert but not in its field, so these letters must land in neither field.
    type("xyz");
    EXPECT_EQ(behind->text(), "ab");
    EXPECT_EQ(inside->text(), "");
    std::set<const QWidget*> visited;
    // Four Tabs and then one Shift+Tab, which Qt reports as Key_Backtab. With only two stops in
    // the alert, four Tabs pass the end of the chain, where the focus could slip out to the screen
    // behind.
    for (int step = 0; step < 5; ++step) {
        key(step == 4 ? Qt::Key_Backtab : Qt::Key_Tab, step == 4 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(focusIn(root)) << "step " << step;
        visited.insert(QApplication::focusWidget());
    }
    // The stops are exactly the alert's root view and its field: the action buttons are not among
    // them, and neither is anything behind.
    EXPECT_EQ(visited, (std::set<const QWidget*>{&root, inside->lineEdit()}));
    // Besides not reaching the button or the field, these taps must not close the alert either.
    tapAt(*button->qButton());
    tapAt(*behind->lineEdit());
    EXPECT_EQ(pressed, 1) << "no tap reaches the button behind";
    EXPECT_FALSE(behind->isFirstResponder());
    EXPECT_EQ(screen->presentedViewController(), alert.get());

    // Escape ends the editing in the alert first, then cancels it; the focus goes back.
    ASSERT_TRUE(inside->becomeFirstResponder());
    type("Ann");
    key(Qt::Key_Escape);
    EXPECT_FALSE(inside->isFirstResponder());
    EXPECT_EQ(screen->presentedViewController(), alert.get());
    key(Qt::Key_Escape);
    // A single entry shows that the first Escape ran no action and the second ran "Cancel" once.
    EXPECT_EQ(ran, std::vector<std::string>{"Cancel"});
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(inside->text(), "Ann");
    // The field that was being edited before the alert gets its focus back unasked, and typing
    // goes on after "ab".
    EXPECT_TRUE(behind->isFirstResponder());
    type("c");
    EXPECT_EQ(behind->text(), "abc");
}

TEST_F(WindowKeysTest, EscapeEndsEditingThenClosesThePresentedScreenByItsCancel) {
    struct Case {
        const char* name;
        // Makes the screen to present, whose "Cancel" (if any) runs `cancel`.
        std::function<ViewController*(std::function<void()> cancel)> make;
        bool closes;
    };
    // Turns a function that sets up the bar buttons into one that builds a whole stack. The screen
    // is made only when its case runs, with that run's cancel callback. The inner lambda copies
    // decorate because the parameter is gone by then.
    const auto inStack = [](std::function<void(ViewController&, std::function<void()>)> decorate) {
        return [decorate](std::function<void()> cancel) -> ViewController* {
            auto* top = new ViewController;
            decorate(*top, std::move(cancel));
            return new NavigationController(top);
        };
    };
    const Case cases[] = {
        {"a stack whose screen has a Cancel bar button", inStack([](ViewController& top, auto cancel) {
             // The handler keeps its own copy of cancel, since it is called long after this
             // function has returned.
             top.navigationItem().setLeftBarButtonItem(BarButtonItem::makeTitle(
                 "Cancel", BarButtonItem::Style::plain, [cancel](BarButtonItem&) { cancel(); }));
         }),
         true},
        {"the system's cancel item on the right", inStack([](ViewController& top, auto cancel) {
             // No title is given here, so the item has to be recognised by its kind, and on the
             // right side as well as the left.
             top.navigationItem().setRightBarButtonItem(BarButtonItem::makeSystem(
                 BarButtonItem::SystemItem::cancel, [cancel](BarButtonItem&) { cancel(); }));
         }),
         true},
        {"a screen with a Cancel button of its own",
         [](std::function<void()> cancel) -> ViewController* {
             auto* bare = new ViewController;
             // "Pick" is added before "Cancel", so simply taking the first button found would fail
             // the test.
             auto* other = new Button(QRectF(100, 10, 80, 36), bare->view());
             other->setTitle("Pick");
             other->setAction([] { ADD_FAILURE() << "not the Cancel"; });
             auto* button = new Button(QRectF(10, 10, 80, 36), bare->view());
             button->setTitle("Cancel");
             button->setAction(std::move(cancel));
             return bare;
         },
         true},
        {"a screen without one", inStack([](ViewController& top, auto) {
             // A lone bar button must not be taken for a way out just because it is the only one.
             top.navigationItem().setRightBarButtonItem(
                 BarButtonItem::makeTitle("Save", BarButtonItem::Style::done,
                                          [](BarButtonItem&) { ADD_FAILURE() << "not the Cancel"; }));
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int cancelled = 0;
        // The callback is what dismisses the screen. Checking the count together with the
        // dismissal shows that Escape went through the button's action and did not close the
        // screen past it.
        ViewController* shown = c.make([&] {
            ++cancelled;
            screen->dismiss(true);
        });
        screen->present(shown, true);
        auto* stack = dynamic_cast<NavigationController*>(shown);
        // In a stack the field belongs in the top screen's view; the bare screen is not a
        // NavigationController, so the cast gives null and the field goes on the screen itself.
        ViewController& top = stack != nullptr ? *stack->topViewController() : *shown;
        auto* field = new TextField(QRectF(20, 200, 200, 30), top.view());
        field->show();
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        // Editing must really be under way, or the first Escape would already act on the screen
        // and the order would go untested.
        ASSERT_TRUE(field->isFirstResponder());

        key(Qt::Key_Escape);
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(cancelled, 0) << "editing ends first";
        EXPECT_EQ(screen->presentedViewController(), shown);
        key(Qt::Key_Escape);
        EXPECT_EQ(cancelled, c.closes ? 1 : 0);
        EXPECT_EQ(screen->presentedViewController(), c.closes ? nullptr : shown);
        // A screen without a "Cancel" is still up after both keys and has to go before the next
        // case presents its own.
        if (!c.closes) screen->dismiss(false);
        // Pending events run while the counter still exists, as the callback holds it by
        // reference.
        test::drainEvents();
    }
}

}  // namespace
}  // namespace peregra::platform::ui
