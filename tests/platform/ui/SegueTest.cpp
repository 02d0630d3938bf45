// Segues: the destination is prepared before it is shown; pushes go onto the source's
// navigation stack; an unwind goes back to the screen that takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace peregra::platform::ui {
namespace {

// Runs segues on a live navigation stack in a shown window and checks the order of their steps
// through one shared log. Source writes to the log when asked to prepare, Destination when its
// view loads and when it appears, and the unwind action adds a line of its own, so comparing the
// list checks the order as well as the outcome. The fixture registers a pushed and a modal segue
// for Source and gives the registry to the navigation controller before the window shows it. The
// log is a global, so SetUp empties it before each test.
std::vector<std::string> events;

class Destination : public ViewController {
public:
    std::string handedOver;

protected:
    // The text is joined when the view loads, so it holds the sender's words only if
    // prepareForSegue ran first.
    void viewDidLoad() override { events.push_back("destination loaded with " + handedOver); }
    void viewWillAppear(bool) override { events.push_back("destination appears"); }
};

class Source : public ViewController {
public:
    void prepareForSegue(Segue& segue, const std::any& sender) override {
        events.push_back("prepare " + segue.identifier());
        // Anything but a Destination skips this block and leaves the sender unread.
        if (auto* destination = segue.destinationAs<Destination>()) {
            EXPECT_FALSE(destination->isViewLoaded());
            // A by-value any_cast throws unless the sender holds exactly a std::string, which is
            // why the tests wrap their literals instead of passing a const char*.
            destination->handedOver = std::any_cast<std::string>(sender);
        }
    }
};

class Other : public ViewController {};

class SegueTest : public ::testing::Test {
protected:
    void SetUp() override {
        View::setAnimationsEnabled(false);
        events.clear();
        // The segue belongs to the type Source as well as to the name, so the same identifier
        // performs nothing from an Other.
        segues->registerSegue<Source>("showSegue", SegueKind::show, [] { return new Destination; });
        segues->registerSegue<Source>("modalSegue", SegueKind::presentModally,
                                      [] { return new Destination; });
        navigation->setSegueRegistry(segues);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // Takes the screens out of the window, then works off the queued events while the
        // fixture's members still exist.
        window.setRootViewController(nullptr);
        test::drainEvents();
    }
    std::shared_ptr<SegueRegistry> segues = std::make_shared<SegueRegistry>();
    // Must stay above navigation: members are initialised in order of declaration, and
    // navigation's initialiser uses source.
    Source* source = new Source;
    NavigationController* navigation = new NavigationController(source);
    Window window;
};

TEST_F(SegueTest, ShowPreparesThenPushesOntoTheStack) {
    ASSERT_TRUE(source->performSegue("showSegue", std::string("stop 2")));
    EXPECT_EQ(events, (std::vector<std::string>{"prepare showSegue", "destination loaded with stop 2",
                                                "destination appears"}));
    auto* shown = dynamic_cast<Destination*>(navigation->topViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->handedOver, "stop 2");
    EXPECT_TRUE(shown->view()->isVisible());
}

TEST_F(SegueTest, PresentModallyPreparesThenPresentsOverTheSource) {
    ASSERT_TRUE(source->performSegue("modalSegue", std::string("x")));
    EXPECT_EQ(events.front(), "prepare modalSegue");
    auto* shown = dynamic_cast<Destination*>(source->presentedViewController());
    ASSERT_NE(shown, nullptr);
    // A modal segue leaves the navigation stack alone; source stays on top and holds the
    // destination as its presented controller.
    EXPECT_EQ(navigation->topViewController(), source);
    EXPECT_TRUE(shown->view()->isVisible());
    source->dismiss(false);
}

TEST_F(SegueTest, UnknownIdentifiersAndOtherSourcesPerformNothing) {
    auto* other = new Other;
    navigation->pushViewController(other, false);
    EXPECT_FALSE(other->performSegue("showSegue"));
    EXPECT_FALSE(source->performSegue("noSuchSegue"));
    EXPECT_EQ(navigation->topViewController(), other);
    // A prepare call on source or a Destination that loaded would have left a line here.
    EXPECT_TRUE(events.empty());
}

TEST_F(SegueTest, UnwindRunsTheTargetsActionAndGoesBackToIt) {
    std::string received;
    source->addUnwindAction("backToSource", [&](Segue& segue) {
        // The segue's source is the screen that started the unwind, presentedTop, while the action
        // belongs to the screen being returned to.
        received = segue.sourceAs<Source>() != nullptr ? "from a source" : "from elsewhere";
        events.push_back("unwind action");
    });
    // Two levels away: pushed once, then a presented stack.
    auto* middle = new Other;
    navigation->pushViewController(middle, false);
    auto* presentedTop = new Source;
    auto* presentedStack = new NavigationController(presentedTop);
    middle->present(presentedStack, false);

    ASSERT_TRUE(presentedTop->performSegue("backToSource", std::string("unused")));
    EXPECT_EQ(events, (std::vector<std::string>{"prepare backToSource", "unwind action"}));
    EXPECT_EQ(received, "from a source");
    // One unwind undoes both levels: middle loses its presented stack and is itself popped.
    EXPECT_EQ(middle->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->topViewController(), source);
    EXPECT_TRUE(source->view()->isVisible());
}

}  // namespace
}  // namespace peregra::platform::ui
