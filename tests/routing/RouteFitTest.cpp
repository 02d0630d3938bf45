// A drawn route's camera shows every marker whole: on the map screen and on the route
// description's preview, for routes whose stops lie along each edge of their bounds.
#include "RouteScreenTestSupport.h"

namespace peregra::test {
namespace {

using platform::maps::Coordinate;

// The answer's bounds; the stops lie on their edges.
constexpr double north = 43.745, south = 43.725, east = 7.435, west = 7.405;

struct Edge {
    const char* name;
    std::vector<Coordinate> stops;
};

std::vector<Edge> edges() {
    return {
        {"north", {{north, west}, {north, (west + east) / 2}, {north, east}}},
        {"south", {{south, west}, {south, (west + east) / 2}, {south, east}}},
        {"west", {{north, west}, {(north + south) / 2, west}, {south, west}}},
        {"east", {{north, east}, {(north + south) / 2, east}, {south, east}}},
        {"corners", {{north, west}, {south, east}, {north, east}, {south, west}}},
        // A stop the bounds leave out (a service's bounds need not hold the stops).
        {"a stop beyond the bounds", {{north, west}, {north + 0.004, east + 0.003}, {south, east}}},
    };
}

std::vector<std::shared_ptr<PlaceRoute>> stopsAt(const std::vector<Coordinate>& positions) {
    std::vector<std::shared_ptr<PlaceRoute>> stops;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        stops.push_back(cityStop("Stop " + std::to_string(i + 1), positions[i].latitude, positions[i].longitude));
    }
    return stops;
}

// Every marker inside the map, and the outermost ones right at the edge they lie along.
void expectMarkersWhollyInside(const platform::mapview::MapView& map) {
    const QRectF inside = QRectF(map.rect());
    QRectF all;
    ASSERT_FALSE(map.markers().empty());
    for (const auto& marker : map.markers()) {
        const QRectF frame = map.markerFrame(*marker);
        EXPECT_TRUE(inside.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(frame))
            << marker->title << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " in " << inside.width() << "x" << inside.height();
        all = all.united(frame);
    }
    // Not a loose fit either: the markers reach an edge within a few points.
    const bool atAnEdge = all.left() < 6 || all.top() < 6 || all.right() > inside.right() - 6 ||
                          all.bottom() > inside.bottom() - 6;
    EXPECT_TRUE(atAnEdge) << all.x() << "," << all.y() << " " << all.width() << "x" << all.height();
}

class RouteFitTest : public RouteScreenTest {};

TEST_F(RouteFitTest, TheMapScreenShowsEveryMarkerWhole) {
    const std::string path = pathThrough({{south, west}, {north, east}});
    for (const Edge& edge : edges()) {
        SCOPED_TRACE(edge.name);
        tabs->routePlaces->route = stopsAt(edge.stops);
        routeServer.enqueue(StubAnswer::json("[]"));
        directions.enqueue(StubAnswer::json(directionsAnswer(path, north, east, south, west)));
        tapGo();
        ASSERT_TRUE(waitUntil([&] { return map->coordinateBounds.has_value(); }));
        drainEvents();
        expectMarkersWhollyInside(mapView());
        map->route->polylinePoints = "stored";
        tapGo();
        map->coordinateBounds.reset();
        drainEvents();
    }
}

TEST_F(RouteFitTest, ThePreviewShowsEveryMarkerWhole) {
    const std::string path = pathThrough({{south, west}, {north, east}});
    for (const Edge& edge : edges()) {
        for (const bool stored : {true, false}) {
            SCOPED_TRACE(std::string(edge.name) + (stored ? ", stored path" : ", asked for"));
            auto kept = std::make_shared<DBRoute>();
            kept->route = stopsAt(edge.stops);
            if (stored) {
                kept->polylinePoints = path;
                kept->coordBounds = std::make_shared<CoordinateBounds>(
                    CoordinateBounds{std::make_shared<CodableCoord>(CodableCoord{north, east}),
                                     std::make_shared<CodableCoord>(CodableCoord{south, west})});
            } else {
                directions.enqueue(StubAnswer::json(directionsAnswer(path, north, east, south, west)));
            }
            auto* screen = new RouteDescriptionViewController(services);
            screen->route = kept;
            tabs->setSelectedIndex(PeregraTabBarViewController::profileTab);
            profileStack->pushViewController(screen, false);
            ASSERT_TRUE(waitUntil([&] { return kept->coordBounds != nullptr; }));
            drainEvents();
            auto* preview = screen->mapView.data();
            ASSERT_NE(preview, nullptr);
            expectMarkersWhollyInside(*preview);
            profileStack->popViewController(false);
            drainEvents();
        }
    }
}

}  // namespace
}  // namespace peregra::test
