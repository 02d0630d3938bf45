// A route to and from a GPX file: exported from the map screen and the route description,
// checked against the GPX 1.1 schema, imported back through the route editor; and the files
// an import refuses, each with one alert and no change to the route.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "RouteScreenTestSupport.h"
#include "platform/ui/Button.h"
#include "routing/GpxFile.h"
#include "routing/GpxTransfer.h"
#include "routing/RouteToolbar.h"

namespace peregra::test {
namespace {

// The tests click the export and import buttons of the real screens, while the fixture replaces
// both file dialogs with functions that return `chosen`, so a test sets that path before it
// clicks. An export is checked by xmllint, by reading it back with GpxFile and by counting tags in
// the text. An import is judged by the stops it leaves in `tabs->routePlaces->route` and by the
// alert found on screen. This path has four points, and the stops sit on the first, third and
// fourth, so a file's track is longer than its list of waypoints.
const std::vector<platform::maps::Coordinate> walk{{43.7300, 7.4100}, {43.7325, 7.4150}, {43.7350, 7.4200},
                                                   {43.7400, 7.4300}};

// Validates `file` against the schema kept beside the tests; the validator's words on failure.
std::optional<std::string> schemaProblem(const QString& file) {
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty()) return "xmllint is not installed (scripts/install-deps installs it)";
    QProcess run;
    run.start(xmllint, {"--noout", "--schema", QString(PEREGRA_ROUTING_FIXTURES) + "/gpx-1.1.xsd", file});
    // The wait is also false when the process could not be started, not just after the 30 seconds.
    if (!run.waitForFinished(30000)) return "xmllint did not finish";
    // The exit code means something only after a normal exit, so a crashed validator must not pass
    // for a valid file.
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) return std::nullopt;
    return run.readAllStandardError().toStdString();
}

// The assertions here end only this helper. The calling test runs on after a null button, with the
// failure recorded.
void click(ui::Button* button) {
    ASSERT_NE(button, nullptr);
    QAbstractButton* face = button->qButton();
    ASSERT_NE(face, nullptr);
    QTest::mouseClick(face, Qt::LeftButton);
    drainEvents();
}

// Opening for writing truncates, so a table test can reuse one file name for each case. The file
// is closed when `out` goes out of scope, before the import reads it.
void writeFile(const QString& path, const QByteArray& content) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(content), content.size());
}

class GpxTest : public RouteScreenTest {
protected:
    void SetUp() override {
        RouteScreenTest::SetUp();
        // The choosers are shared state outside the fixture, so the earlier functions are kept
        // here and put back in TearDown.
        savedSave_ = GpxTransfer::chooseSaveFile();
        savedOpen_ = GpxTransfer::chooseOpenFile();
        // The function captures the fixture and reads `chosen` at the moment of the click, so a
        // test can change the path between clicks.
        GpxTransfer::chooseSaveFile() = [this](QWidget*, const QString&, const QString&) { return chosen; };
        GpxTransfer::chooseOpenFile() = [this](QWidget*, const QString&, const QString&) { return chosen; };
    }
    void TearDown() override {
        // Left in place, these functions would point to a destroyed fixture when the next test
        // opened a chooser.
        GpxTransfer::chooseSaveFile() = savedSave_;
        GpxTransfer::chooseOpenFile() = savedOpen_;
        RouteScreenTest::TearDown();
    }

    QString inFiles(const QString& name) const { return QDir(QString::fromStdString(files_.path().string())).filePath(name); }

    static std::vector<std::shared_ptr<PlaceRoute>> stops() {
        // The data is picked to strain the file format: markup characters in an address, an
        // accented letter in a title, and one stop with no address at all. Each call makes new
        // objects, so tests share no stops.
        auto casino = cityStop("Casino de Monte-Carlo", 43.7300, 7.4100);
        casino->address = "Place du Casino & <Monte-Carlo>";
        auto market = cityStop("Marché de la Condamine", 43.7350, 7.4200);
        auto palace = cityStop("Palais princier", 43.7400, 7.4300);
        palace->address.reset();
        return {casino, market, palace};
    }

    void build() {
        // Both answers are queued before the tap, which starts the requests. The route server's
        // empty array leaves the stops in the order composed here.
        tabs->routePlaces->route = stops();
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(StubAnswer::json(directionsAnswer(pathThrough(walk))));
        tapGo();
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        drainEvents();
    }

    void tapImport() {
        RouteToolbar* tools = editor->routeToolbar();
        ASSERT_NE(tools, nullptr);
        ui::Button* import = tools->importButton();
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->title(), "Import GPX\u2026");
        click(import);
    }

    // The stops as the file carries them: title, address, position.
    static std::vector<std::string> described(const std::vector<std::shared_ptr<PlaceRoute>>& list) {
        std::vector<std::string> out;
        for (const auto& stop : list) {
            const auto pair = stop->coordinatePair();
            // A missing title or address becomes "-" and a stop without a position "?", so absence
            // is compared too. Positions are printed with six decimals: the last stop gives
            // "Palais princier | - | 43.740000 7.430000".
            out.push_back(
                stop->title.value_or("-") + " | " + stop->address.value_or("-") + " | " +
                (pair ? std::to_string(pair->latitude) + " " + std::to_string(pair->longitude) : "?"));
        }
        return out;
    }

    // The alert over the route editor or `other`, else over the tab bar or the map.
    ui::AlertController* gpxAlert(ui::ViewController* other = nullptr) const {
        // The editor is searched before `other`. From each presenter the chain of presented
        // controllers is followed to its top, and only that top one is tested for being an alert.
        for (ui::ViewController* presenter : {static_cast<ui::ViewController*>(editor), other}) {
            if (presenter == nullptr) continue;
            ui::ViewController* shown = presenter->presentedViewController();
            if (shown == nullptr) continue;
            while (ui::ViewController* next = shown->presentedViewController()) shown = next;
            if (auto* found = dynamic_cast<ui::AlertController*>(shown)) return found;
        }
        return shownAlert();
    }
    // Title and visibility are checked only here. gpxAlert returns an alert of whatever title, so
    // a test expecting null from it also rules out unrelated alerts.
    bool waitForGpxAlert(ui::ViewController* other = nullptr) {
        return waitUntil([&] {
            ui::AlertController* found = gpxAlert(other);
            return found != nullptr && found->alertTitle() == "GPX Error" && found->view()->isVisible();
        });
    }

    // Both choosers return this path. Empty stands for a dialog closed without a choice.
    QString chosen;

private:
    TempDir files_;
    GpxTransfer::FileChooser savedSave_;
    GpxTransfer::FileChooser savedOpen_;
};

TEST_F(GpxTest, AnExportIsValidGpxAndImportsBackToTheSameStops) {
    build();
    chosen = inFiles("walk.gpx");
    ui::Button* exportButton = map->exportButton();
    ASSERT_NE(exportButton, nullptr);
    EXPECT_EQ(exportButton->title(), "Export GPX\u2026");
    EXPECT_TRUE(exportButton->isVisible());
    click(exportButton);
    ASSERT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(schemaProblem(chosen), std::nullopt);
    EXPECT_EQ(shownAlert(), nullptr);

    // What was written: the stops in order, then the path as one track.
    const auto read = GpxFile::read(chosen);
    ASSERT_TRUE(read.ok()) << read.error();
    // Three, not four: when a file has waypoints, the track's points are not read as stops.
    ASSERT_EQ(read->size(), 3U);
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // The trailing space keeps closing tags out of the count, and "<trk>" below matches neither
    // "<trkseg>" nor "<trkpt ".
    EXPECT_EQ(text.count("<wpt "), 3);
    EXPECT_EQ(text.count("<trkpt "), static_cast<int>(walk.size()));
    EXPECT_EQ(text.count("<trk>"), 1);

    // Into an emptied route through the editor: the same stops, now picked places.
    const auto exported = map->responseRoute->route;
    // With a path set, the route counts as stored, and the tap below ends route mode without the
    // favourites question, which would otherwise cover the editor.
    map->route->polylinePoints = "stored";
    tapGo();
    drainEvents();
    tabs->routePlaces->route.clear();
    ASSERT_EQ(editorRows(), 0);
    tapImport();
    EXPECT_EQ(gpxAlert(), nullptr);
    EXPECT_EQ(described(tabs->routePlaces->route), described(exported));
    for (const auto& stop : tabs->routePlaces->route) EXPECT_EQ(stop->trueType, "GooglePlace");
    EXPECT_EQ(editorRows(), 3);

    // A second import appends after what is there.
    tapImport();
    // Three stops were there and three more came: an import does not drop duplicates.
    EXPECT_EQ(tabs->routePlaces->route.size(), 6U);
}

TEST_F(GpxTest, TheRouteDescriptionExportsItsRouteToo) {
    auto kept = std::make_shared<DBRoute>();
    kept->route = stops();
    // The kept route brings its own path, so this export needs no answer from either stub server.
    kept->polylinePoints = pathThrough(walk);
    auto* screen = new RouteDescriptionViewController(services);
    screen->route = kept;
    tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
    profileStack->pushViewController(screen, false);
    drainEvents();
    chosen = inFiles("favourite.gpx");
    click(screen->exportButton());
    EXPECT_EQ(schemaProblem(chosen), std::nullopt);
    const auto read = GpxFile::read(chosen);
    ASSERT_TRUE(read.ok()) << read.error();
    // The second stop's name has a non-ASCII letter, which has to survive writing and reading.
    EXPECT_EQ(read->at(1).name, "Marché de la Condamine");

    // No choice made: nothing written, nothing said.
    chosen.clear();
    click(screen->exportButton());
    EXPECT_EQ(gpxAlert(screen), nullptr);

    // A place that cannot be written to: one alert, no file.
    chosen = inFiles("no such folder/favourite.gpx");
    // The folder in this path does not exist and the export does not create it, so opening the
    // file fails.
    click(screen->exportButton());
    ASSERT_TRUE(waitForGpxAlert(screen));
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(GpxTest, TheSchemaTellsAValidFileFromABrokenOne) {
    // So that a pass above means something: the kept schema refuses what GPX 1.1 refuses.
    const QByteArray head = R"(<?xml version="1.0"?><gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="t">)";
    struct Case {
        const char* name;
        QByteArray body;
        bool valid;
    };
    // All five bodies are well-formed XML, so a refusal comes from the schema's ranges and element
    // order, not from the parser.
    for (const Case& c : {Case{"a waypoint", R"(<wpt lat="43.7" lon="7.4"><name>A</name><desc>B</desc></wpt>)", true},
                          Case{"latitude past the pole", R"(<wpt lat="90.5" lon="7.4"/>)", false},
                          Case{"longitude 180", R"(<wpt lat="43.7" lon="180"/>)", false},
                          Case{"desc before name", R"(<wpt lat="43.7" lon="7.4"><desc>B</desc><name>A</name></wpt>)", false},
                          Case{"a track before a waypoint", R"(<trk/><wpt lat="43.7" lon="7.4"/>)", false}}) {
        SCOPED_TRACE(c.name);
        const QString file = inFiles("schema-case.gpx");
        writeFile(file, head + c.body + "</gpx>");
        // Text about a missing validator would also count as a refusal here; the one valid case is
        // what exposes that. The second run, for the message, happens only if the expectation
        // fails.
        EXPECT_EQ(!schemaProblem(file).has_value(), c.valid) << schemaProblem(file).value_or("");
    }
}

TEST_F(GpxTest, AFileWithoutWaypointsGivesItsRouteOrItsTracksEnds) {
    const QByteArray head = R"(<?xml version="1.0"?><gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="t">)";
    struct Case {
        const char* name;
        QByteArray body;
        std::vector<std::string> titles;
    };
    // The ends are taken across segments: of three points in two segments, the first becomes
    // "Point 1" for want of a name, the last keeps "Top", and the middle one is dropped.
    for (const Case& c : {Case{"a track only",
                               R"(<trk><trkseg><trkpt lat="43.73" lon="7.41"/><trkpt lat="43.735" lon="7.42"/></trkseg>
                                  <trkseg><trkpt lat="43.74" lon="7.43"><name>Top</name></trkpt></trkseg></trk>)",
                               {"Point 1", "Top"}},
                          Case{"a route's points",
                               R"(<rte><rtept lat="43.73" lon="7.41"><name>A</name></rtept><rtept lat="43.74" lon="7.43"><name>B</name></rtept></rte>)",
                               {"A", "B"}},
                          Case{"waypoints win over the track",
                               R"(<wpt lat="43.73" lon="7.41"><name>W</name></wpt><trk><trkseg><trkpt lat="43.74" lon="7.43"/></trkseg></trk>)",
                               {"W"}}}) {
        SCOPED_TRACE(c.name);
        // An import appends, so stops from the previous case would show up in this one's titles.
        tabs->routePlaces->route.clear();
        chosen = inFiles("only.gpx");
        writeFile(chosen, head + c.body + "</gpx>");
        editorRows();
        tapImport();
        EXPECT_EQ(gpxAlert(), nullptr);
        std::vector<std::string> titles;
        for (const auto& stop : tabs->routePlaces->route) titles.push_back(stop->title.value_or(""));
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(GpxTest, AFileThatCannotBeUsedGivesOneAlertAndChangesNothing) {
    const QByteArray head = R"(<?xml version="1.0"?><gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="t">)";
    QByteArray huge = head + R"(<wpt lat="43.73" lon="7.41"><desc>)";
    // The filler alone is as long as the limit, so the text around it takes the file over. The XML
    // is otherwise sound, which leaves size as the only ground for refusal.
    huge += QByteArray(static_cast<int>(GpxFile::maxBytes), 'x');
    huge += "</desc></wpt></gpx>";
    struct Case {
        const char* name;
        QByteArray content;
        const char* why;
    };
    for (const Case& c : {
             // Two cases begin with a usable waypoint and break later, which shows that a file is
             // taken whole or not at all. The binary case gives its length because it contains
             // zero bytes, at which a plain C string would end.
             Case{"empty", "", "not XML"},
             Case{"not XML", "lat,lon\n43.73,7.41\n", "not XML"},
             Case{"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), "not XML"},
             Case{"XML but not GPX", R"(<?xml version="1.0"?><kml><Placemark/></kml>)", "not GPX"},
             Case{"gpx in another namespace", R"(<gpx xmlns="urn:other" version="1.1"><wpt lat="1" lon="1"/></gpx>)",
                  "not GPX"},
             Case{"no points", head + "<metadata><name>Empty</name></metadata></gpx>", "no points"},
             Case{"a latitude out of range", head + R"(<wpt lat="43.73" lon="7.41"/><wpt lat="91" lon="7.41"/></gpx>)",
                  "out of range"},
             Case{"a longitude out of range", head + R"(<wpt lat="43.73" lon="-180.5"/></gpx>)", "out of range"},
             Case{"a latitude that is no number", head + R"(<wpt lat="north" lon="7.41"/></gpx>)", "out of range"},
             Case{"a point without its longitude", head + R"(<trk><trkseg><trkpt lat="43.7"/></trkseg></trk></gpx>)",
                  "out of range"},
             Case{"broken after a good start", head + R"(<wpt lat="43.73" lon="7.41"><name>A</wpt></gpx>)",
                  "not well-formed"},
             Case{"over 10 MB", huge, "larger than 10 MB"},
         }) {
        SCOPED_TRACE(c.name);
        // Each case starts from one known stop, so both a lost stop and an added one would be
        // noticed.
        tabs->routePlaces->route = {cityStop("Kept", 43.7311, 7.4111)};
        editorRows();
        chosen = inFiles("bad.gpx");
        writeFile(chosen, c.content);
        tapImport();
        ASSERT_TRUE(waitForGpxAlert());
        // The reference is used only up to the tap on "Ok", which closes the alert.
        ui::AlertController& shown = *gpxAlert();
        EXPECT_NE(shown.message().find(c.why), std::string::npos) << shown.message();
        ASSERT_EQ(shown.actions().size(), 1U);
        EXPECT_EQ(stopTitles(), std::vector<std::string>{"Kept"});
        ASSERT_TRUE(shown.tapAction("Ok"));
        // A second alert waiting behind the first would have come up by the check below.
        drainEvents();
        EXPECT_EQ(gpxAlert(), nullptr) << "one alert, not more";
    }
    // No file chosen: nothing at all.
    chosen.clear();
    tapImport();
    EXPECT_EQ(gpxAlert(), nullptr);
    EXPECT_EQ(stopTitles(), std::vector<std::string>{"Kept"});
}

}  // namespace
}  // namespace peregra::test
