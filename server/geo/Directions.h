#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LatLng.h"

namespace httplib {
class Server;
}

namespace peregra::geo {

class WalkingGraph;

// Query parameters as the HTTP server hands them over (percent-decoded; a name may repeat,
// the first value counts).
using QueryParams = std::multimap<std::string, std::string>;

// A complete HTTP answer, ready to send.
struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

// GET /maps/api/directions/json?origin=LAT,LNG&destination=LAT,LNG[&waypoints=LAT,LNG|…]
//     &mode=walking&key=KEY
// Answers 200 with a JSON object whose "status" is
//  - "OK": "routes" holds one route with "overview_polyline" {"points": encoded path},
//    "bounds" {"northeast"/"southwest": {"lat", "lng"}} around the path and the stops, and
//    "legs", one per pair of consecutive stops, each with "distance" and "duration"
//    ({"text", "value"} in metres and whole seconds at 5 km/h), "start_location" and
//    "end_location"; plus "summary", "warnings" and "waypoint_order" (the stops' own order);
//  - "REQUEST_DENIED" when the key is missing or not `apiKey` (with "error_message");
//  - "INVALID_REQUEST" when origin or destination is missing, a position does not read as
//    LAT,LNG, there are more than 25 waypoints, or mode is given and is not "walking";
//  - "ZERO_RESULTS" when a stop lies off the walking network;
// and "routes" empty in every case but "OK". `apiKey` must not be empty.
HttpAnswer directionsAnswer(const WalkingGraph& graph, const std::string& apiKey, const QueryParams& query);

// A place of the city by its title, for naming the stops of a navigation link.
struct NamedPlace {
    LatLng position;
    std::string title;
};

// How near a place must lie to a stop to give the stop its name.
constexpr double kStopNamingMetres = 30;

// GET /maps/dir/?api=1&origin=LAT,LNG&destination=LAT,LNG[&waypoints=…]&mode=walking
//     &dir_action=navigate
// A small self-contained HTML page: the stops in order, each named by the title of the nearest
// of `places` within kStopNamingMetres of it (else by its position as the link gave it), the
// walking path drawn as inline SVG, each leg's distance and walking time and the total. Text
// taken from the request or the places is escaped. 400 with an HTML page naming the problem
// when origin or destination is missing or a position does not read; the path of a leg off
// the network is drawn as a straight dashed line and says so.
HttpAnswer navigationPage(const WalkingGraph& graph, const QueryParams& query,
                          const std::vector<NamedPlace>& places = {});

// Registers both handlers above on `server` (GET only; the paths "/maps/api/directions/json",
// "/maps/dir/" and "/maps/dir"). `graph` and `places` are shared by the handler threads.
void registerDirectionsRoutes(httplib::Server& server, std::shared_ptr<const WalkingGraph> graph,
                              std::string apiKey,
                              std::shared_ptr<const std::vector<NamedPlace>> places = nullptr);

}  // namespace peregra::geo
