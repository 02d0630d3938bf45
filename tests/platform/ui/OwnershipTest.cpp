// Screens belong to their Qt owners: one let go is deleted once the loop runs (not before, so a
// handler of its own may finish), a window's destruction takes its whole tree, and quitting with
// screens in any state ends.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ChildProcess.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// A shown window: tabs over a navigation stack on a plain root and a second plain tab.
struct Tree {
    Tree() {
        // A setting shared by all views, made before any screen exists so that no step of the
        // tree's set-up is animated.
        View::setAnimationsEnabled(false);
        stackRoot = new ViewController;
        navigation = new NavigationController(stackRoot);
        secondTab = new ViewController;
        tabs = new TabBarController;
        tabs->setViewControllers({navigation, secondTab});
        window->setRootViewController(tabs);
        window->show();
    }

    // Held by pointer so that a test can destroy the window at a moment it picks. The QPointers
    // below own nothing and turn null when their screen is deleted, which is how the tests see a
    // deletion.
    std::unique_ptr<Window> window = std::make_unique<Window>();
    QPointer<TabBarController> tabs;
    QPointer<NavigationController> navigation;
    QPointer<ViewController> stackRoot;
    QPointer<ViewController> secondTab;
};

// Runs the event loop itself until `done` holds: deferred deletes wait for a running loop, which
// processEvents alone never is.
bool loopUntil(const std::function<bool()>& done) {
    // Gives up after 500 rounds of about 10 ms, some five seconds, so a screen that is never
    // deleted fails the test instead of hanging it.
    for (int round = 0; round < 500 && !done(); ++round) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so that what the last round brought about still counts.
    return done();
}

struct LetGoCase {
    const char* name;
    // Lets a screen go and returns it; the other screens it names must go with it.
    std::function<std::vector<QPointer<ViewController>>(Tree&)> letGo;
};

// Each case lets screens go from a fresh tree. They must still be alive when letGo returns, must
// all be gone once the loop has run, and an edit button kept from the first of them must then do
// nothing.
TEST(OwnershipTest, AScreenLetGoIsDeletedOnceTheLoopRunsAndItsLateCompletionsDoNothing) {
    const std::vector<LetGoCase> cases{
        {"popped",
         [](Tree& tree) -> std::vector<QPointer<ViewController>> {
             QPointer<ViewController> pushed = new ViewController;
             tree.navigation->pushViewController(pushed, false);
             tree.navigation->popViewController(false);
             return {pushed};
         }},
        {"popped to the root",
         [](Tree& tree) -> std::vector<QPointer<ViewController>> {
             QPointer<ViewController> lower = new ViewController;
             QPointer<ViewController> upper = new ViewController;
             tree.navigation->pushViewController(lower, false);
             tree.navigation->pushViewController(upper, false);
             // Both pushed screens leave in one step, so the one in the middle, not on show at the
             // time, has to be deleted as well.
             tree.navigation->popToRootViewController(false);
             return {lower, upper};
         }},
        {"replaced in its stack",
         [](Tree& tree) -> std::vector<QPointer<ViewController>> {
             tree.navigation->setViewControllers({new ViewController}, false);
             return {tree.stackRoot};
         }},
        {"replaced as a tab",
         [](Tree& tree) -> std::vector<QPointer<ViewController>> {
             // Selects the second tab first, so that the screen taken away is the one on show. The
             // stack is passed again and stays.
             tree.tabs->setSelectedIndex(1);
             tree.tabs->setViewControllers({tree.navigation, new ViewController});
             return {tree.secondTab};
         }},
        {"dismissed by its own button",
         [](Tree& tree) -> std::vector<QPointer<ViewController>> {
             QPointer<AlertController> alert =
                 AlertController::make("Title", "Message", AlertController::Style::alert);
             // With no handler on the action, the dismissal is all that the tap sets off.
             alert->addAction(AlertAction{"Ok", AlertAction::Style::defaultStyle, nullptr});
             tree.stackRoot->present(alert, false);
             EXPECT_TRUE(alert->tapAction("Ok"));
             return {QPointer<ViewController>(alert.data())};
         }},
        {"replaced as the window's root, with everything in it",
         [](Tree& tree) -> std::vector<QPointer<ViewController>> {
             tree.window->setRootViewController(new ViewController);
             // Only the tab controller was the window's root; the other three have to go because
             // they hang below it.
             return {tree.tabs.data(), tree.navigation.data(), tree.stackRoot, tree.secondTab};
         }},
    };
    for (const LetGoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        // Lets the tree finish appearing, so that the case starts from a settled window.
        test::drainEvents();
        std::vector<QPointer<ViewController>> gone = c.letGo(tree);
        ASSERT_FALSE(gone.empty());
        // Its edit button may be held by a bar that outlives it.
        std::shared_ptr<BarButtonItem> lateButton = gone.front()->editButtonItem();
        for (const auto& screen : gone) EXPECT_FALSE(screen.isNull()) << "deleted before the loop ran";
        // One survivor among the screens is enough to keep this waiting until loopUntil gives up.
        EXPECT_TRUE(loopUntil([&] {
            for (const auto& screen : gone) {
                if (!screen.isNull()) return false;
            }
            return true;
        }));
        // The shared pointer keeps the button alive after its screen. On a living screen the press
        // would start editing and turn the title to "Done", so an unchanged "Edit" shows that
        // nothing was reached.
        lateButton->trigger();
        EXPECT_EQ(lateButton->title(), "Edit") << "the button reached a deleted screen";
        // What stays is whole and shown.
        ASSERT_NE(tree.window->rootViewController(), nullptr);
        EXPECT_TRUE(tree.window->rootViewController()->isAppeared());
    }
}

// Hangs a screen on the window in each way the tree allows, as a tab, in a stack, as a child, as a
// presented alert and as a popped screen not yet deleted, then destroys the window and expects
// them all gone.
TEST(OwnershipTest, AWindowsDestructionDeletesItsWholeTreeAtOnce) {
    Tree tree;
    QPointer<ViewController> pushed = new ViewController;
    tree.navigation->pushViewController(pushed, false);
    QPointer<ViewController> child = new ViewController;
    pushed->addChildViewController(child);
    pushed->view()->addSubview(child->view());
    QPointer<AlertController> alert =
        AlertController::make("Title", "Message", AlertController::Style::alert);
    alert->addAction(AlertAction{"Ok", AlertAction::Style::defaultStyle, nullptr});
    pushed->present(alert, false);
    // A popped screen still waiting for the loop goes too.
    QPointer<ViewController> popped = new ViewController;
    tree.navigation->pushViewController(popped, false);
    tree.navigation->popViewController(false);
    // Taken now, because pushed itself will be null after the window has gone and can't be asked
    // for its view then.
    QPointer<View> pushedView = pushed->view();

    // Holds QPointers, not raw pointers, so the entries turn null along with the screens and can
    // still be tested afterwards.
    const std::vector<std::pair<const char*, QPointer<ViewController>>> screens{
        {"tabs", tree.tabs.data()},
        {"navigation", tree.navigation.data()},
        {"stack root", tree.stackRoot},
        {"second tab", tree.secondTab},
        {"pushed", pushed},
        {"child", child},
        {"alert", alert.data()},
        {"popped", popped}};

    // No loop runs between this and the checks: unlike a screen let go on its own, these must be
    // deleted before reset returns.
    tree.window.reset();

    for (const auto& [name, screen] : screens) EXPECT_TRUE(screen.isNull()) << name << " outlived the window";
    EXPECT_TRUE(pushedView.isNull());
}

// Quitting ends a whole process, so each state is set up in a child program, named by its
// argument, and judged by how that process ends and what it prints.
TEST(OwnershipTest, QuittingWithScreensInAnyStateEndsAndDeletesThem) {
    struct Case {
        const char* state;
        // Names the child has to report on its standard output; the order of the reports is not
        // checked.
        std::vector<std::string> deleted;
    };
    const std::vector<Case> cases{
        {"alert-closed", {"alert", "root"}},
        {"alert-shown", {"alert", "root"}},
        {"screen-popped", {"pushed", "root"}},
        {"screen-pushed", {"pushed", "root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        QProcess process;
        const bool ended = test::runsToItsEnd(process, QStringLiteral(QUIT_WITH_SCREENS),
                                              {QString::fromLatin1(c.state)}, 20'000);
        ASSERT_TRUE(ended) << "the process hung on its way out";
        // Checked apart from the exit code, which means something only when the process did not
        // crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const std::string out = process.readAllStandardOutput().toStdString();
        for (const std::string& name : c.deleted) {
            // The newline is part of the search, so a longer name that merely begins with this one
            // does not match.
            EXPECT_NE(out.find("deleted " + name + "\n"), std::string::npos) << name << " was never deleted";
        }
    }
}

}  // namespace
}  // namespace peregra::platform::ui
