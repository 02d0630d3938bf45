// Alerts and action sheets shown inside the window: their buttons run their handlers and close
// them; taps outside close only a non-modal sheet; added controls fit inside.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Shows alerts and action sheets over a plain screen in a window and works them with mouse clicks.
// A shared builder gives each alert three buttons whose handlers write down the button's title and
// whether the screen still had something presented, so one list of strings tells both which
// handler ran and whether closing came first. The tests compare that list, the presented
// controller and the widgets' geometry. Loops drain events at the end of a round, before the next
// alert is built.
class AlertControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With animations off, presenting and closing finish within the call, so the checks can
        // follow directly without waiting, even where a test asks for an animated presentation.
        View::setAnimationsEnabled(false);
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // The root is cleared while the window still exists, since the fixture's members are
        // destroyed after this method; the drain then handles what the clearing posted.
        window.setRootViewController(nullptr);
        test::drainEvents();
    }
    // The handlers capture the fixture, so the returned alert must not run them after the test
    // ends. Each handler looks at the screen at the moment it runs: "Yes" gives "Yes closed", but
    // would give "Yes open" if the alert were dismissed afterwards.
    AlertController* alertWith(AlertController::Style style) {
        auto alert = AlertController::make("Title", "Message", style);
        for (const auto& [title, kind] : std::vector<std::pair<std::string, AlertAction::Style>>{
                 {"Yes", AlertAction::Style::defaultStyle},
                 {"Delete", AlertAction::Style::destructive},
                 {"Cancel", AlertAction::Style::cancel}}) {
            alert->addAction(AlertAction{
                title, kind, [this](const AlertAction& action) {
                    // Closed before the handler runs.
                    tapped.push_back(action.title +
                                     (screen->presentedViewController() == nullptr ? " closed" : " open"));
                }});
        }
        return alert;
    }

    std::vector<std::string> tapped;
    ViewController* screen = new ViewController;
    Window window;
};

TEST_F(AlertControllerTest, EachButtonRunsItsOwnHandlerAfterClosing) {
    for (const auto style : {AlertController::Style::alert, AlertController::Style::actionSheet}) {
        for (const std::string title : {"Yes", "Delete", "Cancel"}) {
            SCOPED_TRACE(title);
            // The list is shared by the six rounds (two styles by three titles), so an entry left
            // from the last one would fail the exact comparison below.
            tapped.clear();
            auto alert = alertWith(style);
            screen->present(alert, true);
            ASSERT_EQ(screen->presentedViewController(), alert);
            EXPECT_EQ(alert->presentingViewController(), screen);
            // Inside the window, over the screen.
            EXPECT_EQ(alert->view()->window(), &window);
            EXPECT_TRUE(alert->view()->isVisible());
            EXPECT_TRUE(window.rect().contains(alert->view()->geometry()));

            QAbstractButton* button = alert->buttonForAction(title);
            // An assertion rather than an expectation, because the click below needs a real
            // button.
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(tapped, (std::vector<std::string>{title + " closed"}));
            EXPECT_EQ(screen->presentedViewController(), nullptr);
            test::drainEvents();
        }
    }
}

TEST_F(AlertControllerTest, ATapOutsideClosesOnlyANonModalSheet) {
    const struct {
        const char* name;
        AlertController::Style style;
        bool modal;
        bool closes;
    } cases[] = {
        {"sheet", AlertController::Style::actionSheet, false, true},
        {"modal sheet", AlertController::Style::actionSheet, true, false},
        {"alert", AlertController::Style::alert, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tapped.clear();
        auto alert = alertWith(c.style);
        alert->setModalInPresentation(c.modal);
        screen->present(alert, false);
        // The backdrop is looked up by object name among the window's descendants, so one left
        // over from an earlier round could be found instead; the dismissal and drain at the end of
        // the loop prevent that.
        QWidget* backdrop = window.findChild<QWidget*>(QStringLiteral("alertBackdrop"));
        ASSERT_NE(backdrop, nullptr);
        QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(screen->presentedViewController() == nullptr, c.closes);
        // A closing tap outside counts as the cancel button: its handler runs, again after
        // closing. Where the alert stays open, no handler may run.
        EXPECT_EQ(tapped, c.closes ? std::vector<std::string>{"Cancel closed"} : std::vector<std::string>{});
        if (screen->presentedViewController() != nullptr) screen->dismiss(false);
        test::drainEvents();
    }
}

TEST_F(AlertControllerTest, AddedControlsSitAtTheirFramesAboveTheButtons) {
    auto sheet =
        AlertController::make("Route properties", "\n\n\n\n\n\n\n", AlertController::Style::actionSheet);
    sheet->addAction(AlertAction{"Done", AlertAction::Style::defaultStyle, {}});
    sheet->addAction(AlertAction{"Cancel", AlertAction::Style::destructive, {}});
    // The view is taken before presenting, so the layout done on presenting must leave the frames
    // of controls added here alone.
    View* view = sheet->view();
    auto* toggle = new Switch(QRectF(240, 50, 50, 20), view);
    // Starting at 10 and 155 narrower than the view, the slider ends 145 short of the view's right
    // edge.
    auto* slider = new Slider(QRectF(10, 170, view->width() - 155, 20), view);
    auto* label = new Label(QRectF(240, 170, 70, 20), view);
    label->setText("Default");
    screen->present(sheet, false);

    EXPECT_EQ(toggle->frame().topLeft(), QPointF(240, 50));
    EXPECT_EQ(slider->frame().topLeft(), QPointF(10, 170));
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_TRUE(slider->isVisible());
    const QRect done = sheet->buttonForAction("Done")->geometry();
    // The united rectangle ends where the lower of the two controls does. QRect counts its bottom
    // as top + height - 1, so 170 and 20 give 189, and the Done button has to start at 190 or
    // further down.
    const QRect lowest = slider->geometry().united(label->geometry());
    EXPECT_GT(done.top(), lowest.bottom());
    EXPECT_LE(view->geometry().bottom(), window.height());

    // The controls work inside the sheet: a tap flips the switch.
    bool flipped = false;
    // Reading the state inside the action also checks the order: the switch must already be on
    // when its action runs.
    toggle->setAction([&] { flipped = toggle->isOn(); });
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(flipped);
    screen->dismiss(false);
}

}  // namespace
}  // namespace peregra::platform::ui
