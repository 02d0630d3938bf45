// The application object: its one window and opening web addresses with the system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace peregra::platform::ui {
namespace {

// Checks the shared application object: it keeps one resizable window, and it passes web addresses
// on while refusing other text. A replaceable opener records what would reach the system, so no
// browser is started.
struct QuietDelegate : ApplicationDelegate {
    bool didFinishLaunching(Application&) override { return true; }
};

class ApplicationTest : public ::testing::Test {
protected:
    // Pairs with the creation below, which happens anew for each test, so a size or opener set in
    // one test does not reach the next.
    void TearDown() override { Application::resetShared(); }
    Application& application = Application::makeShared(std::make_unique<QuietDelegate>());
};

TEST_F(ApplicationTest, OneWindowShapedLikeAPhone) {
    Window& window = application.window();
    EXPECT_EQ(&application.window(), &window);
    EXPECT_EQ(window.size(), QSize(Window::defaultWidth, Window::defaultHeight));
    EXPECT_EQ(window.size(), QSize(390, 844));
    window.setSize(600, 700);
    EXPECT_EQ(window.size(), QSize(600, 700));
}

TEST_F(ApplicationTest, OnlyWebAddressesAreHandedToTheSystem) {
    std::vector<std::string> opened;
    application.setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        // The opener accepts whatever it is given, so a false result below comes from the check
        // made before it, and the refused strings must be missing from the list.
        return true;
    });
    EXPECT_TRUE(application.openURL("https://example.org/maps/dir/?api=1&travelmode=walking"));
    EXPECT_TRUE(application.openURL("http://127.0.0.1:8080/x"));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "not a url", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(application.openURL(refused));
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/maps/dir/?api=1&travelmode=walking",
                                                "http://127.0.0.1:8080/x"}));
}

}  // namespace
}  // namespace peregra::platform::ui
