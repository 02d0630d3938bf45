// The map screen's hand-off to the navigation link where nothing on the device can open it.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "RouteScreenTestSupport.h"
#include "platform/ui/Button.h"

namespace peregra::test {
namespace {

// Drives the map screen's button that hands a drawn route to a navigation link, with a link opener
// that records the URL and answers as the test wants. A route is drawn from three stops, one
// stubbed route answer and one stubbed directions answer, and a tap on the button then asks the
// opener for one URL. When the opener answers false, an alert shows the link and offers to copy
// it. When it answers true, or when no route has been drawn, no alert may appear.
const char* const failureTitle = "Cannot open the navigation link";
// The order is that of drawRoute: A is the origin, C the destination and B, the one stop between,
// the only waypoint.
const std::string link =
    "https://navigate.example.org/maps/dir/?api=1&origin=43.731,7.411&destination=43.733,7.413"
    "&waypoints=43.732,7.412&mode=walking&dir_action=navigate";

class NavigationHandOffTest : public RouteScreenTest {
protected:
    // Draws A, B, C with `opens` as the system's answer to opening a link.
    void drawRoute(bool opens) {
        // The URL is recorded before the answer is given, so a refused link can be checked too.
        useLinkOpener([this, opens](const std::string& url) {
            openedURLs.push_back(url);
            return opens;
        });
        tabs->routePlaces->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412),
                                    cityStop("C", 43.733, 7.413)};
        // Both answers are queued before the tap, so that the requests it starts find them
        // waiting.
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(
            StubAnswer::json(directionsAnswer(pathThrough({{43.731, 7.411}, {43.733, 7.413}}))));
        tapGo();
        // The map gets its bounds once the route is drawn, so this waits for the drawing and not
        // merely for an answer.
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        drainEvents();
    }
    void tapHandOff() {
        ui::Button* button = map->googleButton();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->qButton(), Qt::LeftButton);
    }
};

TEST_F(NavigationHandOffTest, ALinkNothingCanOpenIsShownAndCanBeCopied) {
    // A marker text: it must still be there while the alert is open, which shows that only "Copy
    // link" writes to the clipboard.
    QGuiApplication::clipboard()->setText("something copied before");
    drawRoute(false);
    tapHandOff();
    ASSERT_EQ(openedURLs, std::vector<std::string>{link});
    ASSERT_TRUE(waitForAlert(failureTitle));
    ui::AlertController& shown = alert();
    // Zero-width spaces aside, which let the alert wrap the link.
    EXPECT_NE(QString::fromStdString(shown.message()).remove(QChar(0x200B)).toStdString().find(link),
              std::string::npos)
        << shown.message();
    ASSERT_EQ(shown.actions().size(), 2U);
    EXPECT_EQ(shown.actions()[0].title, "Copy link");
    EXPECT_EQ(shown.actions()[1].title, "Ok");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "something copied before");

    QAbstractButton* copy = shown.buttonForAction("Copy link");
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownAlert() == nullptr; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), link);

    // "Ok" only closes it.
    QGuiApplication::clipboard()->setText("later");
    // The route is still drawn, so the same button fails a second time and brings a new alert.
    tapHandOff();
    ASSERT_TRUE(waitForAlert(failureTitle));
    ASSERT_TRUE(tapAlert("Ok"));
    ASSERT_TRUE(waitUntil([&] { return shownAlert() == nullptr; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "later");
    EXPECT_TRUE(tabs->routeMode) << "the drawn route stays";
}

TEST_F(NavigationHandOffTest, NothingIsSaidWhenTheLinkOpensOrThereIsNoRoute) {
    // Before any route there is no link to open, and so nothing to say.
    useLinkOpener([this](const std::string& url) {
        // Answering false makes both checks below count: an attempt to open would be recorded and
        // would also bring the alert.
        openedURLs.push_back(url);
        return false;
    });
    tapHandOff();
    drainEvents();
    EXPECT_TRUE(openedURLs.empty());
    EXPECT_EQ(shownAlert(), nullptr);

    // This also replaces the opener above with one that answers true.
    drawRoute(true);
    tapHandOff();
    drainEvents();
    EXPECT_EQ(openedURLs, std::vector<std::string>{link});
    EXPECT_EQ(shownAlert(), nullptr);
}

}  // namespace
}  // namespace peregra::test
