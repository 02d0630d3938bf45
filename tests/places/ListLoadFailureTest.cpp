// What the browsing lists show when a load fails: a failure row with "Try again" in place of the
// spinner, for the paged places, a tag's places and a title search, against a stub route server
// on loopback or a port where nothing listens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "BrowsingTestEnvironment.h"
#include "places/LoadFailureView.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/DiagnosticLines.h"
#include "support/LoggingRules.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;
using test::pageJson;
using test::StubAnswer;
using test::StubHttpServer;
using test::waitUntil;

constexpr const char* kUnreachable = "Cannot reach the route server";

LoadFailureView* failureRow(ui::TableView& table) {
    return qobject_cast<LoadFailureView*>(table.tableFooterView());
}
ui::ActivityIndicatorView* indicator(ui::TableView& table) {
    return qobject_cast<ui::ActivityIndicatorView*>(table.tableFooterView());
}
bool spinnerTurning(ui::TableView& table) {
    auto* spinner = indicator(table);
    return spinner != nullptr && (spinner->isAnimating() || spinner->isVisible());
}

// The texts after "Error: " of the diagnostic lines that begin with it.
std::vector<std::string> errorTexts(const test::DiagnosticLines& lines) {
    std::vector<std::string> texts;
    for (const std::string& line : lines.lines()) {
        if (line.rfind("Error: ", 0) == 0) texts.push_back(line.substr(7));
    }
    return texts;
}

void tapTryAgain(LoadFailureView& row) {
    QTest::mouseClick(row.tryAgainButton().qButton(), Qt::LeftButton);
    drainEvents();
}

class ListLoadFailureTest : public test::BrowsingTest {
protected:
    void pointAt(const std::string& baseURL) { useRouteServer(baseURL); }
    // The row as the user reads it: headline, and the detail when one shows.
    static std::vector<std::string> shownTexts(const LoadFailureView& row) {
        std::vector<std::string> texts{row.headlineLabel().text()};
        if (row.detailLabel().isVisible()) texts.push_back(row.detailLabel().text());
        return texts;
    }
    // The row shows on screen under the list, with its button, and no spinner turns.
    static void expectShownRow(ui::TableView& table) {
        LoadFailureView* row = failureRow(table);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isVisible());
        EXPECT_TRUE(row->tryAgainButton().isVisible());
        EXPECT_EQ(row->tryAgainButton().title(), "Try again");
        for (auto* spinner : table.findChildren<ui::ActivityIndicatorView*>())
            EXPECT_FALSE(spinner->isVisible());
    }
};

// How the route server fails, and what the row then says.
struct FailureCase {
    const char* name;
    bool serverStopped;
    StubAnswer answer;
    // The headline; empty: the failure's own text, as on the diagnostic line.
    std::string headline;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class PageFailureTest : public ListLoadFailureTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PageFailureTest, AFailedPageShowsItsRowUntilTryAgainBringsThePage) {
    const FailureCase& c = GetParam();
    test::DiagnosticLines lines;
    if (c.serverStopped) pointAt(StubHttpServer::closedPortURL());
    server.answerTarget("/api/places/20/1", c.answer);
    open();
    ASSERT_TRUE(waitUntil([&] { return failureRow(table()) != nullptr; }));
    drainEvents();
    expectShownRow(table());
    EXPECT_FALSE(search->isNowLoadingData);
    // One diagnostic line for the failure, and the row tells the same failure.
    const std::vector<std::string> errors = errorTexts(lines);
    ASSERT_EQ(errors.size(), 1U) << lines.lines().size();
    const LoadFailureView& row = *failureRow(table());
    if (c.headline.empty()) {
        EXPECT_EQ(shownTexts(row), (std::vector<std::string>{errors[0]}));
    } else {
        EXPECT_EQ(shownTexts(row), (std::vector<std::string>{c.headline, errors[0]}));
    }
    // Scrolling the last row in again leaves the row standing.
    table().setContentOffset(QPointF(0, 0));
    table().reloadData();
    drainEvents();
    expectShownRow(table());

    // The server is back: "Try again" asks for the same page, and the row goes.
    pointAt(server.baseURL());
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 3)));
    tapTryAgain(*failureRow(table()));
    ASSERT_TRUE(
        waitUntil([&] { return table().numberOfRowsInSection(0) == 3 && !search->isNowLoadingData; }));
    drainEvents();
    EXPECT_EQ(failureRow(table()), nullptr);
    ASSERT_NE(indicator(table()), nullptr);
    EXPECT_EQ(search->currentObjectNumber, 4);
    EXPECT_EQ(server.requests().back().target, "/api/places/20/1");
    EXPECT_EQ(errorTexts(lines).size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    HowTheServerFails, PageFailureTest,
    ::testing::Values(FailureCase{"Stopped", true, StubAnswer::json("[]"), kUnreachable},
                      FailureCase{"AnswersNotJson", false, StubAnswer::text("down for maintenance", 503), ""},
                      FailureCase{"AnswersOtherRecords", false,
                                  StubAnswer::json(R"([{"id":"x","rating":"high"}])"), ""}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST_F(ListLoadFailureTest, TheRowsOfAStoppedServerAndOfTheServersOwnFailureDiffer) {
    test::DiagnosticLines lines;
    pointAt(StubHttpServer::closedPortURL());
    open();
    ASSERT_TRUE(waitUntil([&] { return failureRow(table()) != nullptr; }));
    const std::vector<std::string> refused = shownTexts(*failureRow(table()));
    EXPECT_EQ(refused.front(), kUnreachable);

    pointAt(server.baseURL());
    server.answerTarget("/api/places/20/1", StubAnswer::text("<html>Bad gateway</html>", 502));
    tapTryAgain(*failureRow(table()));
    ASSERT_TRUE(waitUntil([&] { return failureRow(table()) != nullptr && !search->isNowLoadingData; }));
    const std::vector<std::string> answered = shownTexts(*failureRow(table()));
    EXPECT_NE(answered.front(), kUnreachable);
    EXPECT_NE(answered, refused);
    EXPECT_NE(answered.front().find("502"), std::string::npos) << answered.front();
    EXPECT_EQ(errorTexts(lines).size(), 2U);
}

TEST_F(ListLoadFailureTest, ATagListOfAStoppedServerShowsTheRowAndTryAgainListsItsPlaces) {
    server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
    open();
    ASSERT_TRUE(waitUntil([&] { return !search->isNowLoadingData; }));
    selectSegment(SearchViewController::tagsSegment);
    pointAt(StubHttpServer::closedPortURL());
    test::DiagnosticLines lines;
    table().userTapRow({0, 3});  // Food
    drainEvents();
    auto food = dynamic_cast<TagPlacesTableViewController*>(searchStack->viewControllers().back().get());
    ASSERT_NE(food, nullptr);
    ui::TableView& list = food->tableView();
    ASSERT_TRUE(waitUntil([&] { return failureRow(list) != nullptr; }));
    drainEvents();
    expectShownRow(list);
    EXPECT_EQ(failureRow(list)->headlineLabel().text(), kUnreachable);
    ASSERT_EQ(errorTexts(lines).size(), 1U);
    EXPECT_EQ(failureRow(list)->detailLabel().text(), errorTexts(lines)[0]);
    EXPECT_EQ(food->title(), "Food");

    // Still down: asked again, failed again, one more line.
    tapTryAgain(*failureRow(list));
    ASSERT_TRUE(waitUntil([&] { return errorTexts(lines).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return failureRow(list) != nullptr; }));
    drainEvents();
    expectShownRow(list);

    pointAt(server.baseURL());
    server.answerTarget(
        "/api/places/tag/food",
        StubAnswer::json(R"([{"id":"f1","title":"Pelmennaya","coordinates":"55.76 37.62"}])"));
    tapTryAgain(*failureRow(list));
    ASSERT_TRUE(waitUntil([&] { return food->places.size() == 1; }));
    drainEvents();
    EXPECT_EQ(list.numberOfRowsInSection(0), 1);
    EXPECT_EQ(failureRow(list), nullptr);
    EXPECT_FALSE(spinnerTurning(list));
    EXPECT_EQ(server.requests().back().target, "/api/places/tag/food");
    EXPECT_EQ(errorTexts(lines).size(), 2U);
}

TEST_F(ListLoadFailureTest, AFailedTitleSearchShowsTheRowForItsTextOnly) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 2)));
    server.answerTarget("/api/places/title/Kremlin",
                        StubAnswer::json(R"({"error":"index rebuilding"})", 500));
    StubAnswer late = StubAnswer::text("gone", 500);
    late.delay = std::chrono::milliseconds(200);
    server.answerTarget("/api/places/title/Arbat", late);
    open();
    ASSERT_TRUE(
        waitUntil([&] { return table().numberOfRowsInSection(0) == 2 && !search->isNowLoadingData; }));
    test::DiagnosticLines lines;

    // A failure for a text the user has changed since shows nothing.
    type("Arbat");
    pressSearch();
    clearText();
    ASSERT_TRUE(waitUntil([&] { return errorTexts(lines).size() == 1; }));
    drainEvents();
    EXPECT_EQ(failureRow(table()), nullptr);
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);

    type("Kremlin");
    pressSearch();
    ASSERT_TRUE(waitUntil([&] { return failureRow(table()) != nullptr; }));
    drainEvents();
    expectShownRow(table());
    ASSERT_EQ(errorTexts(lines).size(), 2U);
    EXPECT_EQ(failureRow(table())->headlineLabel().text(), errorTexts(lines)[1]);
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);

    // "Try again" searches the same text again; the answer replaces the row.
    server.answerTarget("/api/places/title/Kremlin",
                        StubAnswer::json(R"([{"id":"k","title":"Kremlin","coordinates":"55.75 37.61"}])"));
    tapTryAgain(*failureRow(table()));
    ASSERT_TRUE(waitUntil([&] { return search->filteredPlaces.size() == 1; }));
    drainEvents();
    EXPECT_EQ(table().numberOfRowsInSection(0), 1);
    EXPECT_EQ(failureRow(table()), nullptr);
    EXPECT_FALSE(spinnerTurning(table()));
    EXPECT_EQ(server.requests().back().target, "/api/places/title/Kremlin");

    // A failed search's row goes with its text: the cache comes back under its own footer.
    server.answerTarget("/api/places/title/Kremlin", StubAnswer::text("down", 503));
    pressSearch();
    ASSERT_TRUE(waitUntil([&] { return failureRow(table()) != nullptr; }));
    type("s");
    EXPECT_EQ(failureRow(table()), nullptr);
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
}

TEST_F(ListLoadFailureTest, ATitleSearchsAnswerLeavesNoSpinnerUnderItsList) {
    server.answerTarget("/api/places/20/1", StubAnswer::json(pageJson(1, 2)));
    server.answerTarget("/api/places/title/Red",
                        StubAnswer::json(R"([{"id":"r1","title":"Red Square","coordinates":"55.75 37.62"},)"
                                         R"({"id":"r2","title":"Red Gate","coordinates":"55.77 37.65"}])"));
    open();
    ASSERT_TRUE(
        waitUntil([&] { return table().numberOfRowsInSection(0) == 2 && !search->isNowLoadingData; }));
    type("Red");
    pressSearch();
    ASSERT_TRUE(waitUntil([&] { return search->filteredPlaces.size() == 2; }));
    drainEvents();
    ASSERT_EQ(table().numberOfRowsInSection(0), 2);
    ASSERT_NE(table().cellForRowAtIndexPath({0, 1}), nullptr);  // the last row is on screen
    EXPECT_FALSE(spinnerTurning(table()));
    // Scrolling over the finished list brings none back either.
    table().userScroll(1e6);
    table().userScroll(-1e6);
    drainEvents();
    EXPECT_FALSE(spinnerTurning(table()));
}

// The logging rules decide which lines a failed load writes, never what the user sees: the
// failure row stands whatever they silence, and the client's line per request comes on only
// when asked for.
TEST_F(ListLoadFailureTest, TheLoggingRulesChooseTheLinesOfAFailedLoadNotItsRow) {
    struct Case {
        const char* rules;
        bool errorLine;
        bool requestLine;
    };
    const std::vector<Case> cases = {
        {"", true, false},
        {"peregra.places=false", false, false},
        {"peregra.net.debug=true", true, true},
        {"peregra.net.debug=true;peregra.places=false", false, true},
        {"peregra.*.warning=false", false, false},
    };
    server.answerTarget("/api/places/20/1", StubAnswer::text("down for maintenance", 503));
    const std::string error = "Error: the answer is not JSON (HTTP status 503)";
    const std::string request = "GET " + server.baseURL() + "/api/places/20/1: HTTP status 503 (";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.rules);
        test::LoggingRules rules(QString::fromUtf8(c.rules));
        test::DiagnosticLines lines;
        if (i == 0) {
            open();
        } else {
            tapTryAgain(*failureRow(table()));
        }
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == i + 1; }));
        ASSERT_TRUE(waitUntil([&] { return failureRow(table()) != nullptr && !search->isNowLoadingData; }));
        drainEvents();
        expectShownRow(table());
        const auto& written = lines.lines();
        EXPECT_EQ(std::count(written.begin(), written.end(), error), c.errorLine ? 1 : 0);
        EXPECT_EQ(std::count_if(written.begin(), written.end(),
                                [&](const std::string& line) { return line.rfind(request, 0) == 0; }),
                  c.requestLine ? 1 : 0);
    }
}

}  // namespace
}  // namespace peregra
