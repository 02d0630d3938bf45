#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/CoordinateBounds.h"
#include "model/RouteLeg.h"
#include "platform/foundation/Result.h"

namespace peregra::platform::mapview {
class MapView;
}
namespace peregra::platform::net {
struct HttpResponse;
}

namespace peregra {

struct AppServices;
struct DBRoute;
struct PlaceRoute;

using Stops = std::vector<std::shared_ptr<PlaceRoute>>;

// How both route screens draw a route.
namespace routeStyle {
constexpr double pathWidth = 4;
inline QColor pathColor() { return QColor::fromRgbF(0, 0, 1, 0.6F); }
inline QColor firstStopColor() { return QColor(0, 255, 0); }
inline QColor lastStopColor() { return QColor(0, 0, 0); }
inline QColor middleStopColor() { return QColor(255, 0, 0); }
// The colour of stop `index` (from 0) of `count`: the first green, the last black, others red.
inline QColor stopColor(std::size_t index, std::size_t count) {
    return index == 0 ? firstStopColor() : index + 1 == count ? lastStopColor() : middleStopColor();
}
}  // namespace routeStyle

// A stop's position as the directions service and the navigation link take it: its two numbers
// written back as decimal text, "latitude,longitude". Built from the numbers rather than the raw
// text, so nothing in a coordinates text can add a parameter or cut the query. Nothing when the
// stop's coordinates do not give two numbers.
std::optional<std::string> coordinateParameter(const PlaceRoute& stop);

// Drops every line feed, then percent-encodes what a URL query does not allow as it is: letters,
// digits and - . _ ~ ! $ & ' ( ) * + , ; = : @ / ? stay ("|" becomes %7C, a space %20).
std::string encodeQueryText(std::string_view text);

// Whether there are two stops or more and each gives two numbers.
bool canBeWalked(const Stops& stops);

// The walking directions address from the first stop through the others to the last; nothing
// when a stop has no coordinates or there are fewer than two.
std::optional<std::string> directionsAddress(const Stops& stops, const std::string& baseURL,
                                             const std::string& key);
// The navigation link that starts walking guidance along the stops; same conditions.
std::optional<std::string> navigationLink(const Stops& stops, const std::string& baseURL);

// One marker per stop, carrying the stop's number (1 … n) in white: the first green, the last
// black (a single stop gets both), the others red; each titled with its number and the stop's
// title ("2. Casino") over its address and referring to the stop. Stops without coordinates
// get none.
void addRouteMarkers(platform::mapview::MapView& map, const Stops& stops);
// Draws the encoded path with the route stroke; false (and nothing drawn) for a malformed text.
bool drawPath(platform::mapview::MapView& map, const std::string& encoded);
// Moves the camera at once so that the rectangle and the stops fill the map, with the markers'
// own size as the only margin (a marker's height above, half its width at the sides, a few
// points below): no marker is cut at the edge.
void fitCamera(platform::mapview::MapView& map, const CoordinateBounds& bounds, const Stops& stops);
// A stored route, with no request: camera on its bounds (on its path when it has none), its
// path, its markers.
void drawStoredRoute(platform::mapview::MapView& map, const DBRoute& route);

// What a directions answer gives for one of its routes.
struct DirectionsRoute {
    std::optional<std::string> points;
    std::optional<CoordinateBounds> bounds;
    // Nothing when "legs" is missing or malformed: the route is drawn all the same.
    std::optional<std::vector<RouteLeg>> legs;
};
// Reads a directions answer: a JSON object whose "routes" is an array of objects, each with an
// optional "overview_polyline" object of strings holding "points" and optional "bounds" whose
// "northeast" and "southwest" corners are objects of the numbers "lat" and "lng" (a missing or
// incomplete corner is (0, 0)), and optional "legs" with each leg's "distance" and "duration"
// (RouteLeg). Fails for another shape, for a malformed path and when no route has bounds (no
// walking path), with the words of the route error alert.
platform::foundation::Result<std::vector<DirectionsRoute>> readDirections(const nlohmann::json& answer);

// Reads a directions service's response: a failure says, in the words of the route error alert,
// whether the service could not be reached, refused the request (its "status", else its HTTP
// status), found no walking path ("ZERO_RESULTS", "NOT_FOUND", no route with bounds) or sent an
// answer that cannot be read.
platform::foundation::Result<std::vector<DirectionsRoute>> readDirectionsResponse(
    const platform::net::HttpResponse& response);

// Asks the directions service of `services` (its address and key in the settings, sent through
// its HTTP client) for the walking path through `stops` and reads the response. Fails at once,
// sending nothing, when a stop has no coordinates.
void requestDirections(
    const AppServices& services, const Stops& stops,
    std::function<void(platform::foundation::Result<std::vector<DirectionsRoute>>)> completion);

}  // namespace peregra
