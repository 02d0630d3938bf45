/*
 * Checks the directions answers and the navigation page on a small grid of nine nodes, numbered in
 * rows from the south-west corner (1) to the north-east one (9). Most tests call directionsAnswer
 * or navigationPage directly; one goes through a real HTTP server to cover routing and
 * percent-encoding. Expected lengths are computed from the grid's own nodes.
 */
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "GeoFixtures.h"
#include "geo/Directions.h"
#include "geo/Polyline.h"

namespace peregra::geo {
namespace {

using test::gridGraph;
using test::gridNode;

const std::string kKey = "test-directions-key";

// Writes six decimals, which puts the text at most about 6 cm from the node in latitude. The page
// tests look for this same text, since a stop without a name is shown as it was given.
std::string comma(const LatLng& p) { return std::to_string(p.lat) + "," + std::to_string(p.lng); }

// Expects HTTP 200 even for a failure, because the outcome is in the body's status field.
// Searching from position 0 only makes rfind a prefix test, so a charset may follow the content
// type.
nlohmann::json answer(const QueryParams& query) {
    const auto reply = directionsAnswer(gridGraph(), kKey, query);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType.rfind("application/json", 0), 0u);
    return nlohmann::json::parse(reply.body);
}

TEST(DirectionsTest, AnswersEachFailureWithItsStatusAndNoRoute) {
    const std::string a = comma(gridNode(1)), b = comma(gridNode(9));
    std::string many;
    // Each of the 26 waypoints is valid by itself, so only their number can be the reason for the
    // refusal.
    for (int i = 0; i < 26; ++i) many += (i ? "|" : "") + comma(gridNode(5));
    struct Case {
        QueryParams query;
        const char* status;
    };
    // Three groups: a key that is missing, differs in one letter, is too long or is empty; a
    // request that is incomplete or malformed; and a well-formed point too far from the network to
    // be reached. Apart from its one defect each request is complete, so the status points at that
    // defect.
    const Case cases[] = {
        {{{"origin", a}, {"destination", b}, {"mode", "walking"}}, "REQUEST_DENIED"},
        {{{"origin", a}, {"destination", b}, {"key", "test-directions-kez"}}, "REQUEST_DENIED"},
        {{{"origin", a}, {"destination", b}, {"key", kKey + "x"}}, "REQUEST_DENIED"},
        {{{"origin", a}, {"destination", b}, {"key", ""}}, "REQUEST_DENIED"},
        {{{"destination", b}, {"key", kKey}}, "INVALID_REQUEST"},
        {{{"origin", a}, {"key", kKey}}, "INVALID_REQUEST"},
        {{{"origin", "43.73;7.42"}, {"destination", b}, {"key", kKey}}, "INVALID_REQUEST"},
        {{{"origin", a}, {"destination", b}, {"waypoints", a + "|x"}, {"key", kKey}}, "INVALID_REQUEST"},
        {{{"origin", a}, {"destination", b}, {"waypoints", many}, {"key", kKey}}, "INVALID_REQUEST"},
        {{{"origin", a}, {"destination", b}, {"mode", "driving"}, {"key", kKey}}, "INVALID_REQUEST"},
        {{{"origin", "43.60,7.42"}, {"destination", b}, {"key", kKey}}, "ZERO_RESULTS"},
        {{{"origin", a}, {"destination", b}, {"waypoints", "43.60,7.42"}, {"key", kKey}}, "ZERO_RESULTS"},
    };
    for (const auto& c : cases) {
        const auto body = answer(c.query);
        EXPECT_EQ(body["status"], c.status) << body.dump();
        // The routes array has to be there even on failure, so a client can read it without
        // checking first.
        EXPECT_TRUE(body["routes"].is_array() && body["routes"].empty()) << body.dump();
    }
}

TEST(DirectionsTest, AnswersTheWalkingPathItsBoundsAndEachLeg) {
    const auto body = answer({{"origin", comma(gridNode(1))},
                              {"destination", comma(gridNode(7))},
                              {"waypoints", comma(gridNode(9))},
                              {"mode", "walking"},
                              {"key", kKey}});
    // Stops the test here on failure, since the lines below index into the first route.
    ASSERT_EQ(body["status"], "OK");
    ASSERT_EQ(body["routes"].size(), 1u);
    const auto& route = body["routes"][0];

    const auto path = decodePolyline(route["overview_polyline"]["points"].get<std::string>());
    ASSERT_TRUE(path);
    // 1 → 2 → 3 → 6 → 9, then 9 → 8 → 7, each node once.
    const std::vector<int> expected{1, 2, 3, 6, 9, 8, 7};
    // Seven points, not eight: node 9 ends the first leg and starts the second but may appear only
    // once.
    ASSERT_EQ(path->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_LT(straightLineMetres((*path)[i], gridNode(expected[i])), 1.0);

    const auto& bounds = route["bounds"];
    // The path touches both opposite corners of the grid, so its bounds are nodes 9 and 1 even
    // though it ends at node 7.
    EXPECT_NEAR(bounds["northeast"]["lat"].get<double>(), gridNode(9).lat, 1e-9);
    EXPECT_NEAR(bounds["northeast"]["lng"].get<double>(), gridNode(9).lng, 1e-9);
    EXPECT_NEAR(bounds["southwest"]["lat"].get<double>(), gridNode(1).lat, 1e-9);
    EXPECT_NEAR(bounds["southwest"]["lng"].get<double>(), gridNode(1).lng, 1e-9);

    ASSERT_EQ(route["legs"].size(), 2u);
    // The first leg follows two sides of the grid, along the bottom to node 3 and up to node 9,
    // not the diagonal.
    const double first =
        straightLineMetres(gridNode(1), gridNode(3)) + straightLineMetres(gridNode(3), gridNode(9));
    const double second = straightLineMetres(gridNode(9), gridNode(7));
    EXPECT_EQ(route["legs"][0]["distance"]["value"], std::lround(first));
    EXPECT_EQ(route["legs"][1]["distance"]["value"], std::lround(second));
    // 5 km/h: 400 m take 288 s.
    EXPECT_EQ(route["legs"][0]["duration"]["value"], std::lround(first * 3.6 / 5));
    EXPECT_EQ(route["legs"][0]["distance"]["text"], std::to_string(std::lround(first)) + " m");
    // 288 s is 4.8 minutes, shown as 5.
    EXPECT_EQ(route["legs"][0]["duration"]["text"], "5 mins");
}

TEST(DirectionsTest, ServesBothPathsOverHttpWithTheWaypointsSeparatorEncoded) {
    // The grid graph belongs to the fixture, so the shared pointer gets a deleter that does
    // nothing.
    auto graph = std::shared_ptr<const WalkingGraph>(&gridGraph(), [](const WalkingGraph*) {});
    httplib::Server server;
    registerDirectionsRoutes(server, graph, kKey);
    // The system picks a free port, so parallel runs do not clash. Binding comes before the thread
    // starts, so the port is known to the client.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Listening blocks until the server is stopped, so it needs its own thread; the loop below
    // waits until requests can be answered.
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    httplib::Client client("127.0.0.1", port);
    const std::string a = comma(gridNode(1)), b = comma(gridNode(7)), w1 = comma(gridNode(3)),
                      w2 = comma(gridNode(9));
    // As the app sends it: the query percent-encoded, "|" as %7C.
    auto directions = client.Get("/maps/api/directions/json?origin=" + a + "&destination=" + b +
                                 "&waypoints=" + w1 + "%7C" + w2 + "&mode=walking&key=" + kKey);
    ASSERT_TRUE(directions);
    EXPECT_EQ(directions->status, 200);
    const auto body = nlohmann::json::parse(directions->body);
    EXPECT_EQ(body["status"], "OK");
    // Two waypoints between origin and destination make four stops and so three legs.
    EXPECT_EQ(body["routes"][0]["legs"].size(), 3u);

    auto page = client.Get("/maps/dir/?api=1&origin=" + a + "&destination=" + b + "&waypoints=" + w1 + "%7C" +
                           w2 + "&mode=walking&dir_action=navigate");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    const auto& html = page->body;
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("<polyline"), std::string::npos);
    // The stops in order, three legs and the total.
    std::size_t at = 0;
    // Each search starts where the last stop was found, so the stops must appear in this order and
    // not just somewhere on the page.
    for (const auto& stop : {a, w1, w2, b}) {
        at = html.find("<li>" + stop + "</li>", at);
        EXPECT_NE(at, std::string::npos) << stop;
    }
    EXPECT_NE(html.find("3 → 4"), std::string::npos);
    EXPECT_NE(html.find("Total"), std::string::npos);
    EXPECT_NE(html.find("OpenStreetMap contributors"), std::string::npos);

    // Nothing from the request reaches the page unescaped, even in a refusal.
    auto bad = client.Get("/maps/dir/?api=1&origin=%3Cscript%3Ealert(1)%3C/script%3E&destination=" + b);
    ASSERT_TRUE(bad);
    // Unlike the JSON answer, the page reports a bad request through the HTTP status itself.
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(bad->body.find("<script"), std::string::npos);

    // Stopping makes the listening call return; only then can the thread be joined.
    server.stop();
    thread.join();
}

// Where the JSON answer would be ZERO_RESULTS, the page is still served, with the unreachable leg
// dashed and labelled. Spaces around the coordinates are accepted, and the stop is shown exactly
// as given.
TEST(DirectionsTest, NavigationPageDrawsAnOffNetworkLegDashedAndEscapesTheStops) {
    const auto page = navigationPage(gridGraph(), {{"origin", comma(gridNode(1))},
                                                   {"destination", " 43.60, 7.42"},
                                                   {"waypoints", comma(gridNode(9)) + " "}});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(page.body.find("no walking path"), std::string::npos);
    EXPECT_NE(page.body.find("<li> 43.60, 7.42</li>"), std::string::npos);
}

TEST(DirectionsTest, NavigationPageNamesEachStopByAPlaceWithinThirtyMetres) {
    // About 11 m of latitude per 0.0001°.
    const LatLng a = gridNode(1), b = gridNode(5), c = gridNode(9);
    // Farther is listed before Nearer, so taking the first place within range instead of the
    // closest would fail. The last two both belong to node 9: one is out of range, the other has
    // no title.
    const std::vector<NamedPlace> places{
        {{a.lat + 0.0001, a.lng}, "Caf\u00e9 <Casino> & Co"},  // 11 m
        {{b.lat + 0.0002, b.lng}, "Farther"},                     // 22 m
        {{b.lat, b.lng + 0.00006}, "Nearer"},                     // 5 m
        {{c.lat + 0.0004, c.lng}, "Too far"},                     // 44 m
        {{c.lat, c.lng}, ""},                                     // no title: no name
    };
    const auto page = navigationPage(
        gridGraph(), {{"origin", comma(a)}, {"waypoints", comma(b)}, {"destination", comma(c)}}, places);
    ASSERT_EQ(page.status, 200);
    const auto items = [&] {
        std::vector<std::string> found;
        // Searches for the opening without its closing bracket, so that items with a title
        // attribute are found too.
        for (std::size_t at = page.body.find("<li"); at != std::string::npos; at = page.body.find("<li", at + 1)) {
            const std::size_t open = page.body.find('>', at) + 1;
            found.push_back(page.body.substr(open, page.body.find("</li>", open) - open));
        }
        return found;
    }();
    // The first name is escaped, the second is the closer of two candidates, and the third stop
    // keeps its coordinates because neither place near it can name it.
    EXPECT_EQ(items, (std::vector<std::string>{"Caf\u00e9 &lt;Casino&gt; &amp; Co", "Nearer", comma(c)}));
    // A named stop keeps its position as the link gave it, for a pointer to rest on.
    EXPECT_NE(page.body.find("<li title=\"" + comma(a) + "\">"), std::string::npos);
    // Without places every stop keeps its position, as before.
    const auto plain = navigationPage(gridGraph(), {{"origin", comma(a)}, {"destination", comma(c)}});
    EXPECT_NE(plain.body.find("<li>" + comma(a) + "</li>"), std::string::npos);
}

}  // namespace
}  // namespace peregra::geo
