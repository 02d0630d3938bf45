// The route screens' texts with the Russian catalogue installed: a failed build's alert in
// Russian while its diagnostic line stays English, the route's figures, the navigation parts and
// a refused GPX file.
#include <QFile>
#include <QLocale>
#include <QTest>

#include "RouteScreenTestSupport.h"
#include "model/RouteFigures.h"
#include "routing/GpxTransfer.h"
#include "routing/NavigationParts.h"
#include "routing/RouteSummaryBar.h"
#include "app/MainScreens.h"
#include "support/DiagnosticLines.h"
#include "support/RussianCatalogue.h"
#include "support/Screenshots.h"

namespace peregra::test {
namespace {

// The screens are built with the Russian catalogue already in place: it is a member, so it is
// constructed before SetUp runs and destroyed only after TearDown.
class RussianRouteTextsTest : public RouteScreenTest {
protected:
    void SetUp() override {
        // A fatal failure here returns before the base SetUp and keeps the test body from running,
        // so a missing catalogue shows as one clear failure instead of many wrong texts.
        ASSERT_TRUE(russian_.loaded());
        RouteScreenTest::SetUp();
    }

private:
    RussianCatalogue russian_;
};

TEST_F(RussianRouteTextsTest, AFailedBuildAlertsInRussianAndLogsInEnglish) {
    // Makes new stop objects on every call, so whatever a build does to one case's stops cannot
    // reach the next case.
    const auto ab = [] { return std::vector{cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)}; };
    struct Case {
        const char* name;
        std::optional<StubAnswer> server;      // none: nothing listens
        std::optional<StubAnswer> directions;  // none: not asked
        std::string alert, logged;
    };
    // Each row gives one failure in its two forms, the alert in Russian and the log line in
    // English. Words that come from a service, such as REQUEST_DENIED or the route server's own
    // sentence, must appear unchanged in both.
    const std::vector<Case> cases{
        {"route server unreachable", std::nullopt, std::nullopt,
         "Не удалось связаться с сервером маршрутов (в соединении отказано).",
         "Error: The route server could not be reached (the connection was refused)."},
        {"route server refuses in its words",
         StubAnswer::json(R"({"error":["Маршрут не упорядочить."]})", 422), std::nullopt,
         "Сервер маршрутов отклонил маршрут: Маршрут не упорядочить.",
         "Error: The route server refused the route: Маршрут не упорядочить."},
        {"directions refuse the request", StubAnswer::json("[]"),
         StubAnswer::json(R"({"status":"REQUEST_DENIED","routes":[]})"),
         "Сервис построения пути отклонил запрос: REQUEST_DENIED",
         "Error: The directions service refused the request: REQUEST_DENIED"},
        {"directions not an object", StubAnswer::json("[]"), StubAnswer::json("[1,2]"),
         "Не удалось прочитать ответ сервиса построения пути (это не объект JSON).",
         "Error: The directions service's answer could not be read (it is not a JSON object)."},
        {"no walking path", StubAnswer::json("[]"), StubAnswer::json(R"({"status":"ZERO_RESULTS"})"),
         "Между остановками не найден пешеходный путь.",
         "Error: No walking path was found between the stops."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubHttpServer server;
        StubHttpServer directionsService;
        AppSettings& settings = services->settings;
        // A closed port makes the connection fail at once as refused, which is the reason both
        // expected texts name; a server without an answer would be another failure.
        setRouteServer(settings, c.server ? server.baseURL() : StubHttpServer::closedPortURL());
        settings.directionsServiceBaseURL = directionsService.baseURL();
        if (c.server) server.enqueue(*c.server);
        if (c.directions) directionsService.enqueue(*c.directions);
        tabs->routePlaces->route = ab();
        // Created after the setup and just before the tap, so that the lines read below belong to
        // this case's build.
        DiagnosticLines log;

        tapGo();
        ASSERT_TRUE(waitForAlert("Ошибка маршрута"));
        EXPECT_EQ(alert().message(), c.alert);
        // A fatal check, because the next line reads the first action.
        ASSERT_EQ(alert().actions().size(), 1U);
        EXPECT_EQ(alert().actions()[0].title, "ОК");
        ASSERT_FALSE(log.lines().empty());
        // Only the last line is compared; the build may have written others before it.
        EXPECT_EQ(log.lines().back(), c.logged);
        // All the cases raise an alert with the same title. Without closing this one and draining
        // the events, the next wait could be met by the old alert.
        ASSERT_TRUE(tapAlert("ОК"));
        drainEvents();
    }
}

TEST_F(RussianRouteTextsTest, TheRoutesFiguresAreInRussian) {
    struct Case {
        double metres, seconds;
        const char* shown;
    };
    // Short distances round to tens of metres, so 345 gives 350 м, and longer ones to tenths of a
    // kilometre, so 12345 gives 12.3 км. 290 seconds round up to 5 мин, 5580 are 93 minutes, shown
    // as 1 ч 33 мин, and a full hour shows no minutes.
    for (const Case& c : {
             Case{345, 290, "350 м · 5 мин"},
             Case{4800, 3600, "4.8 км · 1 ч"},
             Case{12345, 5580, "12.3 км · 1 ч 33 мин"},
         }) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(RouteFigures::legText({c.metres, c.seconds}), c.shown);
    }
    // The default locale belongs to the whole process, so it is saved here and put back at the
    // end. The check between is an EXPECT, which does not leave the test early and skip the
    // restoring.
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    // One leg of 3480 seconds is 58 minutes, so a start at 10:00 gives an arrival at 10:58.
    const RouteFigures figures{{{4800, 3480}}, false};
    EXPECT_EQ(RouteSummaryBar::summaryText(figures, QDateTime(QDate(2026, 5, 1), QTime(10, 0))),
              "4.8 км · 58 мин · прибытие в 10:58");
    QLocale::setDefault(previous);
}

TEST_F(RussianRouteTextsTest, ALongRouteOffersItsPartsInRussian) {
    std::vector<std::shared_ptr<PlaceRoute>> stops;
    for (int i = 0; i < 15; ++i)
        stops.push_back(cityStop("Stop " + std::to_string(i), 43.73 + i * 0.001, 7.41));
    std::vector<std::string> titles;
    for (const NavigationPart& part : navigationParts(stops)) titles.push_back(part.title);
    // The parts share a stop: the first holds stops 1 to 11, and the second starts again at 11, so
    // no stretch between two stops is lost.
    EXPECT_EQ(titles, (std::vector<std::string>{"Остановки 1–11", "Остановки 11–15"}));
    auto sheet = navigationPartsSheet(*map, services, stops);
    EXPECT_EQ(sheet->alertTitle(), "Навигатор");
    EXPECT_EQ(sheet->message(),
              "В ссылку для навигатора помещается не больше 11 остановок. Откройте маршрут по частям: каждая "
              "начинается там, где закончилась предыдущая.");
    // One action for each of the two parts, then the cancelling one last.
    ASSERT_EQ(sheet->actions().size(), 3U);
    EXPECT_EQ(sheet->actions().back().title, "Отмена");
}

TEST_F(RussianRouteTextsTest, ARefusedGpxFileAlertsInRussianAndLogsInEnglish) {
    TempDir files;
    const QString file = QString::fromStdString((files.path() / "notes.gpx").string());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The name ends in .gpx but the contents are comma-separated text, so the refusal has to come
    // from reading the file.
    out.write("lat,lon\n43.73,7.41\n");
    out.close();
    // The chooser is shared state. The replacement captures this test's locals by reference, so it
    // must be gone before they are; it is put back right after the import, ahead of any fatal
    // check.
    const GpxTransfer::FileChooser saved = GpxTransfer::chooseOpenFile();
    QString caption;
    GpxTransfer::chooseOpenFile() = [&](QWidget*, const QString& asked, const QString&) {
        caption = asked;
        return file;
    };
    editorRows();
    DiagnosticLines log;
    EXPECT_EQ(GpxTransfer::importInto(*editor, *tabs->routePlaces), 0U);
    GpxTransfer::chooseOpenFile() = saved;
    EXPECT_EQ(caption.toStdString(), "Импорт из GPX");
    // The cast gives null when nothing is presented or when it is another kind of controller, so
    // it is checked before use.
    auto* shown = dynamic_cast<ui::AlertController*>(editor->presentedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->alertTitle(), "Ошибка GPX");
    EXPECT_EQ(shown->message(), "Не удалось импортировать файл: это не XML-файл.");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: GPX import: the file is not XML"});
}

// Russian runs longer than English: the map with its route bar, the route editor with a tag stop
// and its properties sheet, the favourite question, to look at for cut texts.
TEST_F(RussianRouteTextsTest, RenderShots) {
    PEREGRA_SHOTS_OR_SKIP(directory);
    const auto layer = makeBaseMap(services->settings);
    ASSERT_NE(layer, nullptr);
    mapView().setBaseMap(layer);
    mapView().setHidden(false);
    // A fixed clock keeps times taken from it the same in every run's pictures.
    map->clock = [] { return QDateTime(QDate(2024, 5, 17), QTime(16, 44)); };
    const std::vector<platform::maps::Coordinate> walk{{43.7394, 7.4276}, {43.7347, 7.4223}, {43.7314, 7.4197}};
    tabs->routePlaces->route = {cityStop("Casino", 43.7394, 7.4276), cityStop("Port Hercule", 43.7347, 7.4223),
                                cityStop("Prince's Palace", 43.7314, 7.4197)};
    // Both answers are queued before the tap: the route server's empty list lets the build go on
    // to the directions, as in the cases above.
    routeServer.enqueue(StubAnswer::json("[]"));
    directions.enqueue(StubAnswer::json(directionsAnswerWithLegs(pathThrough(walk), {{2350, 1740}, {2480, 1800}},
                                                                 43.7400, 7.4282, 43.7310, 7.4192)));
    tapGo();
    // The bounds appear once the path has been worked out; a shot taken earlier could miss it.
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    EXPECT_TRUE(saveShot(window(), *directory, "route-ru-map"));
    // With the route already built, the second tap brings up the favourites question instead of a
    // new build.
    tapGo();
    ASSERT_TRUE(waitForAlert("Избранные маршруты"));
    EXPECT_TRUE(saveShot(window(), *directory, "route-ru-favourite"));
    ASSERT_TRUE(tapAlert("Нет"));
    drainEvents();

    auto food = tagStop("еда", "Food");
    food->description = "Places to eat";
    // Puts the tag second, between Casino and Port Hercule, so the editor shows both kinds of stop
    // together.
    tabs->routePlaces->route.insert(tabs->routePlaces->route.begin() + 1, food);
    editorRows();
    EXPECT_TRUE(saveShot(window(), *directory, "route-ru-editor"));
    editor->settingsButtonPressed();
    drainEvents();
    EXPECT_TRUE(saveShot(window(), *directory, "route-ru-properties"));
}

}  // namespace
}  // namespace peregra::test
