// A drawn route's distances and walking times where the user meets them: the map screen's bar
// above the tab bar and the route description's summary and leg rows, from a stub directions
// answer, with a fixed clock for the arrival time.
#include <QLocale>

#include "RouteScreenTestSupport.h"
#include "platform/ui/TableView.h"
#include "routing/LegRowCell.h"
#include "routing/RouteSummaryBar.h"

namespace peregra::test {
namespace {

const std::string path = pathThrough({{43.7300, 7.4100}, {43.7350, 7.4200}, {43.7400, 7.4300}});
const QDateTime fixedNow(QDate(2024, 5, 17), QTime(16, 44, 10));

// The process's default locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

class RouteFiguresScreenTest : public RouteScreenTest {
protected:
    void SetUp() override {
        RouteScreenTest::SetUp();
        map->clock = [] { return fixedNow; };
    }

    static std::vector<std::shared_ptr<PlaceRoute>> threeStops() {
        return {cityStop("Casino", 43.731, 7.411), cityStop("Harbour", 43.732, 7.412),
                cityStop("Palace", 43.733, 7.413)};
    }

    // Taps go with the stops and waits until the directions answer is drawn.
    void build(std::vector<std::shared_ptr<PlaceRoute>> stops, const std::string& answer) {
        tabs->routePlaces->route = std::move(stops);
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(StubAnswer::json(answer));
        tapGo();
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        drainEvents();
    }

    RouteSummaryBar& bar() const {
        RouteSummaryBar* shown = map->summaryBar();
        if (shown == nullptr) std::abort();
        return *shown;
    }

    RouteDescriptionViewController* describe(std::shared_ptr<DBRoute> shown) {
        auto* screen = new RouteDescriptionViewController(services);
        screen->route = std::move(shown);
        screen->clock = [] { return fixedNow; };
        tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
        profileStack->pushViewController(screen, false);
        drainEvents();
        return screen;
    }

    // What the description's rows show: a stop's title, or a leg row's text.
    static std::vector<std::string> rowTexts(RouteDescriptionViewController& screen) {
        std::vector<std::string> texts;
        ui::TableView& table = *screen.tableView;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            const auto stop = screen.stopOfRow(row);
            if (stop) {
                texts.push_back("#" + screen.route->route[*stop]->title.value_or(""));
            } else {
                auto cell = screen.cellForRowAtIndexPath(table, {0, row});
                auto* leg = dynamic_cast<LegRowCell*>(cell.get());
                texts.push_back(leg != nullptr ? leg->text() : "?");
            }
        }
        return texts;
    }
};

TEST_F(RouteFiguresScreenTest, TheMapShowsTheLegsTotalAndArrivalAboveTheTabBar) {
    struct Case {
        QLocale locale;
        const char* summary;
    };
    for (const Case& c : {Case{QLocale(QLocale::English, QLocale::UnitedKingdom),
                               "4.8 km \u00b7 58 min \u00b7 arrive 17:42"},
                          // The C locale's short form has seconds; the bar keeps to minutes.
                          Case{QLocale::c(), "4.8 km \u00b7 58 min \u00b7 arrive 17:42"},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates),
                               "4.8 km \u00b7 58 min \u00b7 arrive 5:42\u202fPM"}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        LocaleScope scope(c.locale);
        build(threeStops(), directionsAnswerWithLegs(path, {{2400, 1740}, {2400, 1740}}));
        std::string expected = c.summary;
        // Qt's English short time writes a narrow or plain space before PM, as its locale
        // data has it; the clock time is what counts.
        if (bar().summary().find(" PM") != std::string::npos) {
            expected.replace(expected.find("\u202f"), std::string("\u202f").size(), " ");
        }
        EXPECT_EQ(bar().summary(), expected);
        EXPECT_TRUE(bar().isVisible());
        // Above the tab bar, and the map gives up its height: nothing of the route lies under it.
        const QRectF barFrame = bar().frame();
        EXPECT_DOUBLE_EQ(barFrame.bottom(), map->view()->bounds().height());
        EXPECT_LE(mapView().frame().bottom(), barFrame.top() + 0.5);

        // Ending route mode takes the bar away with the route.
        map->route->polylinePoints = "stored";
        tapGo();
        drainEvents();
        EXPECT_FALSE(bar().isVisible());
        EXPECT_DOUBLE_EQ(mapView().frame().height(), map->view()->bounds().height());
    }
}

TEST_F(RouteFiguresScreenTest, AnAnswerWithoutUsableLegsShowsNoFiguresButTheRoute) {
    struct Case {
        const char* name;
        std::string answer;
    };
    auto malformed = nlohmann::json::parse(directionsAnswerWithLegs(path, {{700, 500}, {700, 500}}));
    malformed["routes"][0]["legs"][1]["duration"]["value"] = "500";
    for (const Case& c : {Case{"no legs", directionsAnswer(path)},
                          Case{"a malformed leg", malformed.dump()},
                          Case{"one leg for three stops", directionsAnswerWithLegs(path, {{700, 500}})}}) {
        SCOPED_TRACE(c.name);
        build(threeStops(), c.answer);
        EXPECT_EQ(bar().summary(), "");
        EXPECT_TRUE(bar().isVisible());
        EXPECT_EQ(mapView().polylines().size(), 1U);
        EXPECT_EQ(mapView().markers().size(), 3U);
        EXPECT_FALSE(map->legs.has_value() && map->legs->size() == 2);
        map->route->polylinePoints = "stored";
        tapGo();
        drainEvents();
    }
}

TEST_F(RouteFiguresScreenTest, TheDescriptionShowsTheSummaryAndALegRowBetweenCards) {
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedKingdom));
    directions.enqueue(StubAnswer::json(directionsAnswerWithLegs(path, {{731, 540}, {0, 0}})));
    auto kept = std::make_shared<DBRoute>();
    kept->route = threeStops();
    kept->rating = 7;
    const auto screen = describe(kept);
    ASSERT_TRUE(waitUntil([&] { return kept->coordBounds != nullptr; }));
    drainEvents();
    ASSERT_NE(screen->summaryBar(), nullptr);
    EXPECT_EQ(screen->summaryBar()->summary(), "730 m \u00b7 9 min \u00b7 arrive 16:53");
    // Under the preview, above the list.
    EXPECT_GE(screen->summaryBar()->frame().top(), screen->contentView->frame().bottom() - 0.5);
    EXPECT_LE(screen->summaryBar()->frame().bottom(), screen->tableView->frame().top() + 0.5);
    EXPECT_EQ(rowTexts(*screen), (std::vector<std::string>{"#Casino", "730 m \u00b7 9 min", "#Harbour",
                                                          "0 m \u00b7 0 min", "#Palace"}));
    // The record keeps the legs with its path, for the profile's card and the next visit.
    ASSERT_TRUE(kept->legs.has_value());
    EXPECT_EQ(kept->legs->size(), 2U);

    // A tap on a leg row opens nothing; a tap on a card opens its stop.
    screen->tableView->userTapRow({0, 1});
    drainEvents();
    EXPECT_EQ(profileStack->viewControllers().size(), 2U);
    screen->tableView->userTapRow({0, 4});
    drainEvents();
    ASSERT_EQ(profileStack->viewControllers().size(), 3U);
    auto* description = dynamic_cast<PlaceDescriptionViewController*>(profileStack->viewControllers()[2].get());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->placeRoute->title, "Palace");
}

TEST_F(RouteFiguresScreenTest, AFavouriteWithAStoredPathButNoLegsGetsFiguresFromItsPath) {
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // 1.112 km north along a meridian; the middle stop beside it, 0.003° up.
    const std::string meridian = pathThrough({{43.730, 7.42}, {43.733, 7.42}, {43.7366, 7.42}, {43.740, 7.42}});
    auto kept = std::make_shared<DBRoute>();
    kept->route = {cityStop("South", 43.730, 7.42), cityStop("Third", 43.733, 7.4201),
                   cityStop("North", 43.740, 7.42)};
    kept->polylinePoints = meridian;
    const auto screen = describe(kept);
    EXPECT_EQ(directions.requestCount(), 0U);
    EXPECT_EQ(screen->summaryBar()->summary(), "1.1 km \u00b7 13 min \u00b7 arrive 16:58");
    EXPECT_EQ(rowTexts(*screen), (std::vector<std::string>{"#South", "330 m \u00b7 4 min", "#Third",
                                                          "780 m \u00b7 9 min", "#North"}));

    // Go: the map screen shows the same figures for the same record.
    screen->goButtonPressed(*screen->goButton);
    drainEvents();
    EXPECT_EQ(bar().summary(), "1.1 km \u00b7 13 min \u00b7 arrive 16:58");
    EXPECT_EQ(routeServer.requestCount(), 0U);
}

}  // namespace
}  // namespace peregra::test
