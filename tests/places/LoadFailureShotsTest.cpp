// Renders the failure rows of the browsing lists on a narrow phone (360 points) for a person to
// look at; on only with PEREGRA_SHOTS_DIR (see support/Screenshots.h).
#include <gtest/gtest.h>

#include "BrowsingTestEnvironment.h"
#include "places/LoadFailureView.h"
#include "places/TagPlacesTableViewController.h"
#include "support/Screenshots.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;
using test::StubAnswer;
using test::waitUntil;

// Each step arranges how a load will fail, triggers it, waits for the failure row and saves a
// picture. The steps share one window and one search screen, so what one leaves behind is the next
// one's starting point, and their order matters.
class LoadFailureShotsTest : public test::BrowsingTest {
protected:
    void pointAt(const std::string& baseURL) { useRouteServer(baseURL); }
    // qobject_cast gives null both for a missing footer and for a footer of another class, so only
    // the failure row itself counts.
    static bool failureShown(ui::TableView& list) {
        return qobject_cast<LoadFailureView*>(list.tableFooterView()) != nullptr;
    }
    void shoot(const QString& directory, const std::string& name) {
        EXPECT_TRUE(test::saveShot(*window, directory, name)) << name;
    }
};

TEST_F(LoadFailureShotsTest, RenderFailureRowsAt360) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    server.answerTarget("/api/places/20/1", StubAnswer::json(test::pageJson(1, 3)));
    server.answerTarget("/api/places/20/4",
                        StubAnswer::text("<html><body>502 Bad Gateway</body></html>", 502));
    // This body is valid JSON, but its rating is a string where a number belongs, so the search
    // has to fail on content.
    server.answerTarget(
        "/api/places/title/Kremlin",
        StubAnswer::json(R"([{"title":"Kremlin","coordinates":"55.75 37.61","rating":"very high"}])"));
    open();
    window->setSize(360, ui::Window::defaultHeight);
    ASSERT_TRUE(
        waitUntil([&] { return table().numberOfRowsInSection(0) == 3 && !search->isNowLoadingData; }));

    dragToEnd();  // the next page: the server answers with a gateway's page
    ASSERT_TRUE(waitUntil([&] { return failureShown(table()); }));
    shoot(*directory, "failure-page-answer");

    pointAt(test::StubHttpServer::closedPortURL());
    dragToEnd();
    // The failure row of the previous step may still be in place, so the end of loading is awaited
    // as well.
    ASSERT_TRUE(waitUntil([&] { return failureShown(table()) && !search->isNowLoadingData; }));
    shoot(*directory, "failure-page-refused");

    pointAt(server.baseURL());
    type("Kremlin");
    pressSearch();
    // Zero rows tell the failed search from the browsing list, which still held its three places.
    ASSERT_TRUE(waitUntil([&] { return failureShown(table()) && table().numberOfRowsInSection(0) == 0; }));
    shoot(*directory, "failure-title-search");
    clearText();

    // The port is closed before the tag is tapped, so the tag's first load is already refused.
    pointAt(test::StubHttpServer::closedPortURL());
    selectSegment(SearchViewController::tagsSegment);
    table().userTapRow({0, 0});  // Trending
    drainEvents();
    auto* tagPlaces = dynamic_cast<TagPlacesTableViewController*>(searchStack->topViewController());
    ASSERT_NE(tagPlaces, nullptr);
    ASSERT_TRUE(waitUntil([&] { return failureShown(tagPlaces->tableView()); }));
    shoot(*directory, "failure-tag-places");
}

}  // namespace
}  // namespace peregra
