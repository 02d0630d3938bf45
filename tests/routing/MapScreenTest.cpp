// The map screen as a user meets it: route mode switched on and off through the go tab, the
// route server and the directions service answering from stub servers.
#include <QTest>

#include "RouteScreenTestSupport.h"
#include "platform/mapview/Marker.h"
#include "platform/mapview/Polyline.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "routing/NavigationHandOff.h"
#include "support/DiagnosticLines.h"

namespace peregra::test {
namespace {

using platform::mapview::Marker;

// The tests tap the go tab and follow what results: the stops are posted to the route server, its
// answer orders them and fills in tag stops, the directions service is asked for a walking path,
// and markers, path and camera are set. Stub servers record each request and give queued answers,
// so answers are queued before the tap. Tests then wait for `map->coordinateBounds`, which marks a
// finished build. Another tap leaves route mode, with a favourites question unless the route is a
// stored one. The remaining tests cover the navigation link and the window of a marker.
const std::string routePath = "/" + std::string("/api/route");
// Three points, whose own bounds run from 43.73, 7.41 to 43.74, 7.43. The stored-route test relies
// on these numbers when no bounds are given.
const std::string shortPath = pathThrough({{43.7300, 7.4100}, {43.7350, 7.4200}, {43.7400, 7.4300}});

class MapScreenTest : public RouteScreenTest {
protected:
    // Composes the stops, taps go and waits until the directions service has answered.
    void buildWith(std::vector<std::shared_ptr<PlaceRoute>> stops, const nlohmann::json& serverAnswer,
                   const std::string& directionsBody) {
        // The wait below wants exactly one directions request in total, so this helper works once
        // per test. Priorities are not parameters: a test that needs them sets them before the
        // call, since the tap inside sends them.
        tabs->routePlaces->route = std::move(stops);
        routeServer.enqueue(StubAnswer::json(serverAnswer.dump()));
        directions.enqueue(StubAnswer::json(directionsBody));
        tapGo();
        ASSERT_TRUE(
            waitUntil([&] { return directions.requestCount() == 1 && map->coordinateBounds.has_value(); }));
        drainEvents();
    }

    // The colour of each marker's pin, whichever stop number it carries.
    std::vector<QColor> markerColors() const {
        // A marker exposes only its icon, so the colour is found by drawing the pin for each
        // colour and number and comparing. With five markers, up to fifteen images are tried for
        // each. The result follows the order of the markers, and an icon that matches none adds
        // nothing, which is why tests check the size as well.
        std::vector<QColor> colors;
        const std::size_t count = mapView().markers().size();
        for (const auto& marker : mapView().markers()) {
            for (const QColor& color :
                 {routeStyle::firstStopColor(), routeStyle::lastStopColor(), routeStyle::middleStopColor()}) {
                for (std::size_t number = 1; number <= count; ++number) {
                    if (marker->icon == Marker::markerImage(color, QString::number(number))) colors.push_back(color);
                }
            }
        }
        return colors;
    }

    // `at` throws when no request has arrived, where plain indexing would read past the end.
    std::string directionsTarget() const { return directions.requests().at(0).target; }
};

TEST_F(MapScreenTest, TwoStopsAreOrderedWalkedAndDrawn) {
    buildWith({cityStop("Casino", 43.7396, 7.4270), cityStop("Palace", 43.7314, 7.4197)},
              nlohmann::json::array(
                  {placeAnswer("1", "Casino", 43.7396, 7.4270), placeAnswer("2", "Palace", 43.7314, 7.4197)}),
              directionsAnswer(shortPath));

    ASSERT_EQ(routeServer.requestCount(), 1U);
    const StubRequest sent = routeServer.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    // The constant's value is "//api/route", with two slashes, and the target must match it
    // exactly.
    EXPECT_EQ(sent.target, routePath);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.header("Authorization").has_value());
    const auto body = nlohmann::json::parse(sent.body);
    ASSERT_EQ(body.size(), 2U);
    // Positions count from one and follow the order in which the stops were composed.
    EXPECT_EQ(body[0]["position"], 1);
    EXPECT_EQ(body[1]["position"], 2);
    EXPECT_EQ(body[0]["type"], "unknown");
    // A stop without a known type is identified by its coordinates, as text with six decimals.
    EXPECT_EQ(body[0]["id"], "43.739600 7.427000");

    // Here the coordinates drop trailing zeros, so 7.4270 is sent as 7.427, unlike the id in the
    // route request above.
    EXPECT_EQ(directionsTarget(),
              "/maps/api/directions/"
              "json?origin=43.7396,7.427&destination=43.7314,7.4197&mode=walking&key=directions-key");
    EXPECT_EQ(directions.requests()[0].method, "GET");

    EXPECT_EQ(markerColors(),
              (std::vector<QColor>{routeStyle::firstStopColor(), routeStyle::lastStopColor()}));
    ASSERT_EQ(mapView().polylines().size(), 1U);
    // The polyline has the three points of the encoded path, not just the two stops.
    EXPECT_EQ(mapView().polylines()[0]->path().size(), 3U);
    EXPECT_EQ(mapView().polylines()[0]->strokeWidth, 4);
    EXPECT_EQ(mapView().polylines()[0]->strokeColor, QColor::fromRgbF(0, 0, 1, 0.6F));
    // The camera holds the answer's bounds, edge to edge but for the markers' own margin.
    EXPECT_NEAR(fillOfMarkerArea(mapView(), {43.75, 7.44}, {43.72, 7.40}), 1.0, 1e-4);
    EXPECT_EQ(map->polylinePoints, shortPath);
    EXPECT_TRUE(tabs->routeMode);
    EXPECT_TRUE(goItem().isEnabled());
    EXPECT_FALSE(indicator().isAnimating());
    EXPECT_TRUE(mapView().settings().scrollGestures);
}

TEST_F(MapScreenTest, TheServersOrderAndChosenPlacesReachTheEditorAndTheDirections) {
    // Set before buildWith, because the tap inside it forms the request address.
    tabs->routePlaces->ratingPriority = 40;
    tabs->routePlaces->anglePriority = 7;
    // Composed: A, tag, B, C, D. The server walks A, D, museum (for the tag), C, B.
    buildWith(
        {cityStop("A", 43.731, 7.411), tagStop("museums"), cityStop("B", 43.732, 7.412),
         cityStop("C", 43.733, 7.413), cityStop("D", 43.734, 7.414)},
        nlohmann::json::array({placeAnswer("a", "A", 43.731, 7.411), placeAnswer("d", "D", 43.734, 7.414),
                               placeAnswer("m", "Museum", 43.735, 7.415),
                               placeAnswer("c", "C", 43.733, 7.413), placeAnswer("b", "B", 43.732, 7.412),
                               // More elements than stops: the extra is ignored.
                               placeAnswer("x", "Extra", 1, 1)}),
        directionsAnswer(shortPath));

    // Rating comes before angle, giving "//api/route/40/7".
    EXPECT_EQ(routeServer.requests()[0].target, routePath + "/40/7");
    const auto body = nlohmann::json::parse(routeServer.requests()[0].body);
    // A tag stop is sent as a category with the tag as its id. It still takes up a position, so B
    // after it is number 3.
    EXPECT_EQ(body[1], (nlohmann::json{{"type", "category"}, {"id", "museums"}, {"position", 2}}));

    // The answer replaces the composition in its own order. The tag was second and its museum
    // comes third, so a tag is matched to its place by something other than its index.
    EXPECT_EQ(stopTitles(), (std::vector<std::string>{"A", "D", "Museum", "C", "B"}));
    for (const auto& stop : tabs->routePlaces->route) EXPECT_EQ(stop->trueType, "PlaceModel");
    EXPECT_EQ(tabs->routePlaces->ratingPriority, 40);
    EXPECT_EQ(editorRows(), 5);

    // The first and last stops of the server's order become origin and destination. The three
    // between are waypoints in walking order, D, museum, C, joined by an encoded "|".
    EXPECT_EQ(directionsTarget(),
              "/maps/api/directions/json?origin=43.731,7.411&destination=43.732,7.412"
              "&waypoints=43.734,7.414%7C43.735,7.415%7C43.733,7.413&mode=walking&key=directions-key");
    const std::vector<QColor> colors = markerColors();
    ASSERT_EQ(colors.size(), 5U);
    // Five stops less the first and the last leave three in the middle colour.
    EXPECT_EQ(std::count(colors.begin(), colors.end(), routeStyle::middleStopColor()), 3);
}

TEST_F(MapScreenTest, PrioritiesGoIntoTheAddressOnlyAsAPair) {
    struct Case {
        std::optional<std::int64_t> rating;
        std::optional<std::int64_t> angle;
        std::string path;
    };
    // The two half-set cases must give the same address as no priorities at all, since a single
    // number in the path could not be told apart as rating or angle.
    for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt, routePath},
                                           {40, std::nullopt, routePath},
                                           {std::nullopt, 7, routePath},
                                           {100, 1, routePath + "/100/1"}}) {
        tabs->routePlaces->ratingPriority = c.rating;
        tabs->routePlaces->anglePriority = c.angle;
        tabs->routePlaces->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)};
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(StubAnswer::json(directionsAnswer(shortPath)));
        // The stub server lives through all cases and its count keeps growing, so each round waits
        // for one more than it had at the start.
        const std::size_t before = routeServer.requestCount();
        tapGo();
        ASSERT_TRUE(waitUntil(
            [&] { return routeServer.requestCount() == before + 1 && !indicator().isAnimating(); }));
        EXPECT_EQ(routeServer.requests().back().target, c.path);
        // Route mode off again without the favourites prompt getting in the way.
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        // A route with a path counts as stored, so the next tap ends route mode without asking.
        map->route->polylinePoints = "stored";
        tapGo();
        // Otherwise the next round's wait for bounds would be met at once by those of this round.
        map->coordinateBounds.reset();
        drainEvents();
    }
}

TEST_F(MapScreenTest, WhileTheServerThinksTheGoTabAndTheMapAreStill) {
    tabs->routePlaces->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)};
    routeServer.enqueue(StubAnswer::json("[]"));
    // The held answer keeps the build between request and reply, the only stretch in which the
    // disabled state can be observed. The directions answer is already queued, so the build can
    // run to its end after the release.
    routeServer.hold(routePath);
    directions.enqueue(StubAnswer::json(directionsAnswer(shortPath)));
    tapGo();
    // Waiting for the request to arrive makes sure the checks below look at a build that is really
    // under way.
    ASSERT_TRUE(waitUntil([&] { return routeServer.requestCount() == 1; }));
    EXPECT_FALSE(goItem().isEnabled());
    EXPECT_TRUE(indicator().isAnimating());
    EXPECT_FALSE(mapView().settings().scrollGestures);
    EXPECT_FALSE(mapView().settings().zoomGestures);
    routeServer.release();
    ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
    EXPECT_TRUE(goItem().isEnabled());
}

TEST_F(MapScreenTest, AFailedBuildShowsTheAlertAndLeavesRouteMode) {
    // An absent answer means that the service is unreachable, except for directions when
    // `directionsAsked` is false: then the build must fail before it gets that far.
    struct Case {
        const char* name;
        std::optional<StubAnswer> server;  // none: nothing listens
        std::optional<StubAnswer> directions;  // none, when asked: nothing listens
        bool directionsAsked;
        std::vector<std::shared_ptr<PlaceRoute>> stops;
        std::string message;  // what the alert's message begins with: the step that failed
    };
    const auto ab = [] { return std::vector{cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)}; };
    const auto withTag = [] {
        return std::vector{cityStop("A", 43.731, 7.411), tagStop("food"), cityStop("B", 43.732, 7.412)};
    };
    // Valid bounds for the malformed-path case, so that the path is the only thing wrong with that
    // answer.
    const std::string bounds = R"("bounds":{"northeast":{"lat":1,"lng":1},"southwest":{"lat":0,"lng":0}})";
    const std::string unreadableRoute = "The route server's answer could not be read (";
    const std::string noPath = "No walking path was found between the stops.";
    // The table goes through the build in order: reaching the route server, its refusals, reading
    // its answer, unresolved tags, and then the same for directions. A refusal is quoted in the
    // server's own words when it sends them, the parts of the array joined by a space, and
    // otherwise by status, as in "HTTP 503". A status of ZERO_RESULTS is not reported as a refusal
    // but as no path found, the same message as for a route without bounds.
    const std::vector<Case> cases{
        {"route server unreachable", std::nullopt, std::nullopt, false, ab(),
         "The route server could not be reached (the connection was refused)."},
        {"route server refuses in its words",
         StubAnswer::json(R"({"error":["The route cannot be ordered:","no museum is open."]})", 422),
         std::nullopt, false, ab(),
         "The route server refused the route: The route cannot be ordered: no museum is open."},
        {"route answer not JSON", StubAnswer::text("<html>busy</html>", 503), std::nullopt, false, ab(),
         "The route server refused the route: HTTP 503"},
        {"route answer not JSON, though all is well", StubAnswer::text("fine"), std::nullopt, false, ab(),
         "The route server's answer could not be read (it is not JSON)."},
        {"route answer not an array", StubAnswer::json(R"({"error":"no"})"), std::nullopt, false, ab(),
         unreadableRoute},
        {"route answer elements undecodable", StubAnswer::json(R"([{"id":"1"}])"), std::nullopt, false, ab(),
         unreadableRoute},
        {"a tag left unresolved", StubAnswer::json("[]"), std::nullopt, false, withTag(),
         "The route server chose no place for a tag stop."},
        {"directions unreachable", StubAnswer::json("[]"), std::nullopt, true, ab(),
         "The directions service could not be reached (the connection was refused)."},
        {"directions refuse the request", StubAnswer::json("[]"),
         StubAnswer::json(R"({"status":"REQUEST_DENIED","error_message":"No key.","routes":[]})"), true, ab(),
         "The directions service refused the request: REQUEST_DENIED"},
        {"directions not JSON", StubAnswer::json("[]"), StubAnswer::text("oops", 500), true, ab(),
         "The directions service refused the request: HTTP 500"},
        {"directions not an object", StubAnswer::json("[]"), StubAnswer::json("[1,2]"), true, ab(),
         "The directions service's answer could not be read (it is not a JSON object)."},
        {"directions without routes", StubAnswer::json("[]"),
         StubAnswer::json(R"({"status":"ZERO_RESULTS"})"), true, ab(), noPath},
        {"directions without bounds", StubAnswer::json("[]"),
         StubAnswer::json(R"({"routes":[{"overview_polyline":{"points":")" + shortPath + R"("}}]})"), true,
         ab(), noPath},
        {"directions with a malformed path", StubAnswer::json("[]"),
         StubAnswer::json(R"({"routes":[{"overview_polyline":{"points":"_p~iF~ps|"},)" + bounds + "}]}"),
         true, ab(), "The directions service's answer could not be read (it holds a malformed path)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New servers for each case start with no requests and no leftover answers, so the count
        // checked below belongs to this case alone.
        StubHttpServer server;
        StubHttpServer directionsService;
        AppSettings& settings = services->settings;
        setRouteServer(settings, c.server ? server.baseURL() : StubHttpServer::closedPortURL());
        // When directions should not be asked, the address still leads to a live stub. A request
        // sent by mistake is then counted there instead of vanishing at a closed port.
        settings.directionsServiceBaseURL = c.directions || !c.directionsAsked
                                                ? directionsService.baseURL()
                                                : StubHttpServer::closedPortURL();
        if (c.server) server.enqueue(*c.server);
        if (c.directions) directionsService.enqueue(*c.directions);
        tabs->routePlaces->route = c.stops;
        // Created after the setup and anew in each round, so the last line comes from this case's
        // failure.
        DiagnosticLines log;

        tapGo();
        ASSERT_TRUE(waitForAlert("Route Error"));
        ui::AlertController& shown = alert();
        // `rfind` from position 0 tests for a prefix. What follows it may vary, such as the
        // parser's own words after "could not be read (".
        EXPECT_EQ(shown.message().rfind(c.message, 0), 0U) << shown.message();
        ASSERT_EQ(shown.actions().size(), 1U);
        EXPECT_EQ(shown.actions()[0].title, "Ok");
        EXPECT_FALSE(tabs->routeMode);
        EXPECT_EQ(goItem().image().name(), "play");
        EXPECT_TRUE(goItem().isEnabled());
        EXPECT_FALSE(indicator().isAnimating());
        EXPECT_TRUE(mapView().markers().empty());
        EXPECT_TRUE(mapView().polylines().empty());
        // One request only if directions were both reached and expected. In the unreachable case
        // the count stays zero because the address leads elsewhere.
        EXPECT_EQ(directionsService.requestCount(), c.directionsAsked && c.directions ? 1U : 0U);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back().rfind("Error: ", 0), 0U) << log.lines().back();
        // The key is part of the directions address, so an error line that quoted the address
        // would put the key in the log.
        EXPECT_EQ(log.lines().back().find("directions-key"), std::string::npos);
        // The alert must be gone before the next round, whose wait for "Route Error" would
        // otherwise find this one.
        ASSERT_TRUE(tapAlert("Ok"));
        drainEvents();
    }
}

TEST_F(MapScreenTest, AMissingCornerNumberMakesThatCornerZero) {
    // A path left from an earlier route is not kept with this one, which has none.
    map->polylinePoints = "an earlier path";
    // The northeast corner has a latitude but no longitude, the southwest corner has both, and
    // there is no overview path.
    buildWith({cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)}, nlohmann::json::array(),
              R"({"routes":[{"bounds":{"northeast":{"lat":43.75},"southwest":{"lat":43.72,"lng":7.40}}}]})");
    ASSERT_TRUE(map->coordinateBounds.has_value());
    // One missing number clears the corner as a whole: the latitude 43.75 that was sent is dropped
    // too, while the complete southwest corner is kept.
    EXPECT_EQ(map->coordinateBounds->northeast->latitude, 0.0);
    EXPECT_EQ(map->coordinateBounds->northeast->longitude, 0.0);
    EXPECT_EQ(map->coordinateBounds->southwest->latitude, 43.72);
    // No overview: no path, the bounds still count.
    EXPECT_TRUE(mapView().polylines().empty());
    EXPECT_FALSE(map->polylinePoints.has_value());
    EXPECT_TRUE(tabs->routeMode);
}

TEST_F(MapScreenTest, AStoredRouteIsDrawnWithoutAnyRequest) {
    struct Case {
        const char* name;
        bool withBounds;
    };
    for (const Case& c : {Case{"with bounds", true}, Case{"without bounds", false}}) {
        SCOPED_TRACE(c.name);
        tabs->routePlaces->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.735, 7.42)};
        // The path is what makes the route a stored one. No answers are queued, because neither
        // server may be asked.
        tabs->routePlaces->polylinePoints = shortPath;
        // These bounds are wider than the path's own on all sides, so the camera check below can
        // tell which of the two was used.
        tabs->routePlaces->coordBounds = c.withBounds
                                             ? std::make_shared<CoordinateBounds>(CoordinateBounds{
                                                   std::make_shared<CodableCoord>(CodableCoord{43.76, 7.45}),
                                                   std::make_shared<CodableCoord>(CodableCoord{43.70, 7.38})})
                                             : nullptr;
        tapGo();
        drainEvents();
        EXPECT_EQ(routeServer.requestCount(), 0U);
        EXPECT_EQ(directions.requestCount(), 0U);
        EXPECT_FALSE(indicator().isAnimating());
        EXPECT_TRUE(tabs->routeMode);
        EXPECT_FALSE(mapView().isHidden()) << "shown even before any position";
        EXPECT_EQ(mapView().markers().size(), 2U);
        EXPECT_EQ(mapView().polylines().size(), 1U);
        // The camera sits on the stored bounds, else on the path's own.
        const platform::maps::Coordinate ne =
            c.withBounds ? platform::maps::Coordinate{43.76, 7.45} : platform::maps::Coordinate{43.74, 7.43};
        const platform::maps::Coordinate sw =
            c.withBounds ? platform::maps::Coordinate{43.70, 7.38} : platform::maps::Coordinate{43.73, 7.41};
        EXPECT_NEAR(fillOfMarkerArea(mapView(), ne, sw), 1.0, 1e-4);

        // Ending it asks nothing and empties the composition.
        tapGo();
        drainEvents();
        EXPECT_EQ(shownAlert(), nullptr);
        // This also leaves a clean start for the second case, which composes its stops anew.
        EXPECT_TRUE(tabs->routePlaces->route.empty());
        EXPECT_FALSE(tabs->routePlaces->polylinePoints.has_value());
        EXPECT_TRUE(mapView().markers().empty());
    }
}

class FavoritePromptTest : public MapScreenTest {
protected:
    // Each test in this fixture starts with the favourites question already open over a route the
    // server has reordered. The route was built, not stored, which is why leaving route mode asks.
    void SetUp() override {
        MapScreenTest::SetUp();
        // Composed A, B, C; the server walks C, A, B.
        tabs->routePlaces->ratingPriority = 50;
        tabs->routePlaces->anglePriority = 5;
        buildWith(
            {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412), cityStop("C", 43.733, 7.413)},
            nlohmann::json::array({placeAnswer("c", "C", 43.733, 7.413), placeAnswer("a", "A", 43.731, 7.411),
                                   placeAnswer("b", "B", 43.732, 7.412)}),
            directionsAnswer(shortPath));
        // The server's order has to differ from the composed one, or the tests could not tell
        // which of them an answer to the question leaves behind.
        ASSERT_EQ(stopTitles(), (std::vector<std::string>{"C", "A", "B"}));
        tapGo();
        ASSERT_TRUE(waitForAlert("Favorite routes"));
    }
};

TEST_F(FavoritePromptTest, NoPutsBackTheComposedOrder) {
    ui::AlertController& prompt = alert();
    EXPECT_EQ(prompt.message(), "Do you want to add this route to your favorites?");
    EXPECT_TRUE(prompt.isModalInPresentation());
    ASSERT_EQ(prompt.actions().size(), 2U);
    EXPECT_EQ(prompt.actions()[0].style, ui::AlertAction::Style::destructive);
    ASSERT_TRUE(tapAlert("No"));
    drainEvents();
    // The server's C, A, B is undone. The stops stay in the editor and only the drawing on the map
    // goes.
    EXPECT_EQ(stopTitles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(tabs->routePlaces->ratingPriority, 50);
    EXPECT_EQ(editorRows(), 3);
    EXPECT_TRUE(mapView().markers().empty());
    EXPECT_TRUE(mapView().polylines().empty());
    EXPECT_TRUE(profile->favorites.empty());
}

TEST_F(FavoritePromptTest, DoneWithoutTurningTheWheelKeepsTheRouteRatedOne) {
    ASSERT_TRUE(tapAlert("Yes"));
    ASSERT_TRUE(waitForAlert("Please rate the route"));
    // The map is cleared once "Yes" is tapped, before a rating is given.
    EXPECT_TRUE(mapView().markers().empty());
    ui::AlertController& rating = alert();
    EXPECT_EQ(rating.message(), "\n\n\n\n\n\n");
    EXPECT_TRUE(rating.isModalInPresentation());
    ui::PickerView* picker = map->ratingPicker();
    ASSERT_NE(picker, nullptr);
    // The picker is a child of the alert's own view, placed over its text area. The message is
    // nothing but line breaks, so no words lie beneath it.
    EXPECT_EQ(picker->parentWidget(), rating.view());
    EXPECT_EQ(picker->frame(), QRectF(10, 30, 250, 150));
    ASSERT_EQ(picker->numberOfComponents(), 1);
    ASSERT_EQ(picker->numberOfRowsInComponent(0), 10);
    // Row n stands for a rating of n + 1, so the ten rows run from 1.0 to 10.0. The untouched
    // wheel rests on row 0, hence the rating of 1.0 kept below.
    EXPECT_EQ(picker->titleForRow(0, 0), "1.0");
    EXPECT_EQ(picker->titleForRow(9, 0), "10.0");
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);

    ASSERT_TRUE(tapAlert("Done"));
    drainEvents();
    ASSERT_EQ(profile->favorites.size(), 1U);
    const auto& kept = profile->favorites[0];
    EXPECT_EQ(kept->rating, 1.0);
    EXPECT_EQ(kept->polylinePoints, shortPath);
    ASSERT_NE(kept->coordBounds, nullptr);
    // The bounds kept with the favourite are those of the directions answer.
    EXPECT_EQ(kept->coordBounds->northeast->latitude, 43.75);
    ASSERT_EQ(kept->route.size(), 3U);
    EXPECT_EQ(kept->route[0]->title, "C");
    // Shared pointers compare by address, so the signed-in user's list must hold the very same
    // route object as the favourites, not an equal copy.
    EXPECT_EQ(profile->signedIn->routes, std::vector{kept});
    // Once the route is kept the composition is emptied, unlike after "No" or "Cancel".
    EXPECT_TRUE(tabs->routePlaces->route.empty());
    EXPECT_EQ(editorRows(), 0);
}

TEST_F(FavoritePromptTest, APickedRatingAndCancelAreHeard) {
    ASSERT_TRUE(tapAlert("Yes"));
    ASSERT_TRUE(waitForAlert("Please rate the route"));
    ASSERT_TRUE(tapAlert("Cancel"));
    drainEvents();
    EXPECT_TRUE(profile->favorites.empty());
    // The composition keeps the server's order.
    EXPECT_EQ(stopTitles(), (std::vector<std::string>{"C", "A", "B"}));

    // The question is gone after "Cancel", so the picker is opened directly, on a composition that
    // still has its stops.
    map->showRatingPicker();
    ASSERT_TRUE(waitForAlert("Please rate the route"));
    ASSERT_NE(map->ratingPicker(), nullptr);
    // Row 7 carries the rating 8.0, which is what must be stored.
    map->ratingPicker()->userSelectRow(7, 0);
    ASSERT_TRUE(tapAlert("Done"));
    drainEvents();
    ASSERT_EQ(profile->favorites.size(), 1U);
    EXPECT_EQ(profile->favorites[0]->rating, 8.0);
}

TEST_F(MapScreenTest, TheHandOffOpensTheNavigationLinkOfTheDrawnRoute) {
    ASSERT_NE(map->googleButton(), nullptr);
    // Before a route is drawn the button does nothing: no link opens.
    map->googleButtonPressed(*map->googleButton());
    EXPECT_TRUE(openedURLs.empty());

    buildWith({cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)}, nlohmann::json::array(),
              directionsAnswer(shortPath));
    ui::Button* handOff = map->googleButton();
    ASSERT_NE(handOff, nullptr);
    // A real click here, where the presses before and after call the handler directly, so the
    // button's connection to it is covered as well.
    QTest::mouseClick(handOff->qButton(), Qt::LeftButton);
    ASSERT_EQ(openedURLs.size(), 1U);
    EXPECT_EQ(openedURLs[0],
              "https://navigate.example.org/maps/dir/?api=1&origin=43.731,7.411&destination=43.732,7.412"
              "&mode=walking&dir_action=navigate");

    // The link is formed from `responseRoute` at the time of the press, so replacing its stops is
    // enough to get a new link without another build.
    map->responseRoute->route = {cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412),
                                 cityStop("C", 43.733, 7.413), cityStop("D", 43.734, 7.414)};
    map->googleButtonPressed(*map->googleButton());
    ASSERT_EQ(openedURLs.size(), 2U);
    // With four stops the two between the ends become waypoints, joined by an encoded "|". With
    // two stops, as above, the parameter is left out.
    EXPECT_EQ(openedURLs[1],
              "https://navigate.example.org/maps/dir/?api=1&origin=43.731,7.411&destination=43.734,7.414"
              "&waypoints=43.732,7.412%7C43.733,7.413&mode=walking&dir_action=navigate");
}

TEST_F(MapScreenTest, TheHandOffButtonIsLabelledAndCoversNothingOfTheRoute) {
    buildWith({cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412), cityStop("C", 43.733, 7.413)},
              nlohmann::json::array(), directionsAnswer(shortPath));
    mapView().setHidden(false);
    ui::Button* handOff = map->googleButton();
    ASSERT_NE(handOff, nullptr);
    EXPECT_TRUE(handOff->isVisible());
    EXPECT_EQ(handOff->title(), "Navigate");
    EXPECT_EQ(handOff->image().name(), "google_map");
    EXPECT_EQ(handOff->qButton()->accessibleName(), "Navigate");
    EXPECT_FALSE(handOff->qButton()->toolTip().isEmpty());
    // Outside the map altogether, so neither the route's middle nor any marker lies under it.
    const QRect button(handOff->mapTo(&window(), QPoint(0, 0)), handOff->size());
    const QRect shownMap(mapView().mapTo(&window(), QPoint(0, 0)), mapView().size());
    EXPECT_FALSE(button.intersects(shownMap));
    for (const auto& marker : mapView().markers()) {
        // A marker's frame is relative to the map, so it is shifted by the map's corner in the
        // window. Rounding to whole pixels goes outward, so a pin is not made smaller than it is.
        const QRect pin = mapView().markerFrame(*marker).toAlignedRect().translated(shownMap.topLeft());
        EXPECT_FALSE(button.intersects(pin));
    }
}

TEST_F(MapScreenTest, TheHandOffOpensOnlySecureOrLoopbackLinks) {
    const Stops stops{cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)};
    struct Case {
        const char* base;
        bool opened;
    };
    // Plain http passes for a loopback host alone, https for the public one, and another scheme is
    // refused whatever its host.
    for (const Case& c :
         {Case{"https://navigate.example.org", true}, Case{"http://127.0.0.1:8082", true},
          Case{"http://navigate.example.org", false}, Case{"ftp://navigate.example.org", false}}) {
        SCOPED_TRACE(c.base);
        AppSettings& settings = services->settings;
        settings.navigationLinkBaseURL = c.base;
        openedURLs.clear();
        // The return value and the list of opened links must agree: false means that nothing was
        // handed over.
        EXPECT_EQ(openNavigation(*services, stops), c.opened);
        EXPECT_EQ(openedURLs.size(), c.opened ? 1U : 0U);
    }
    // A stop without coordinates: no link at all.
    EXPECT_FALSE(openNavigation(*services, {cityStop("A", 43.731, 7.411), tagStop("food")}));
}

TEST_F(MapScreenTest, CoordinatesTravelAsTheirNumbersNeverAsRawText) {
    // Two numbers with text after them: the numbers go, the rest cannot reach the query.
    auto odd = cityStop("Odd", 43.731, 7.411);
    // The text replaces the coordinates made by cityStop. Its two numbers are the same, so only
    // the tail could change the request.
    odd->coordinates = PlaceCoordinates::fromText("43.7310 7.4110 &mode=driving");
    buildWith({odd, cityStop("B", 43.732, 7.412)}, nlohmann::json::array(), directionsAnswer(shortPath));
    // 43.7310 is sent as 43.731 and the mode stays walking, so the query is built from parsed
    // numbers and not from the stored text.
    EXPECT_EQ(directionsTarget(),
              "/maps/api/directions/"
              "json?origin=43.731,7.411&destination=43.732,7.412&mode=walking&key=directions-key");
}

TEST_F(MapScreenTest, TappingAMarkersWindowOpensThatStop) {
    buildWith({cityStop("A", 43.731, 7.411), cityStop("B", 43.732, 7.412)}, nlohmann::json::array(),
              directionsAnswer(shortPath));
    mapView().setHidden(false);
    auto& shown = mapView();
    const auto last = shown.markers().at(1);
    // The first click selects the marker and opens its window; the screen changes only with the
    // second, inside that window.
    QTest::mouseClick(&shown, Qt::LeftButton, {}, shown.markerFrame(*last).center().toPoint());
    ASSERT_EQ(shown.selectedMarker(), last.get());
    // The frame is optional and is dereferenced for the next click, so the test must stop here if
    // no window is open.
    ASSERT_TRUE(shown.infoWindowFrame().has_value());
    QTest::mouseClick(&shown, Qt::LeftButton, {}, shown.infoWindowFrame()->center().toPoint());
    drainEvents();
    auto* stack = map->navigationController();
    // The map screen stays at the bottom of the stack with the description above it, at index 1.
    ASSERT_EQ(stack->viewControllers().size(), 2U);
    auto* description = dynamic_cast<PlaceDescriptionViewController*>(stack->viewControllers()[1].get());
    ASSERT_NE(description, nullptr);
    ASSERT_NE(description->placeRoute, nullptr);
    EXPECT_EQ(description->placeRoute->title, "B");
    // The map and the description refer to the same stop object, not to two equal ones.
    EXPECT_EQ(map->selectedPlace, description->placeRoute);
}

}  // namespace
}  // namespace peregra::test
