/*
 * Turns a list of stops into a walking directions request or a navigation link, reads the
 * service's answer, and draws routes on a map. Both addresses come from stopsQuery and then pass
 * whole through encodeQueryText. A request runs from requestDirections through
 * readDirectionsResponse, which sorts out failures of transport and service, to readDirections,
 * which checks the JSON; failures travel as texts for the error alert. Drawing is separate and
 * sends nothing: camera, path and markers work from the stops and stored values handed in.
 */
#include "routing/RouteComputation.h"

#include <nlohmann/json.hpp>

#include "model/CodableCoord.h"
#include "model/CoordinateText.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/MainQueue.h"
#include "platform/maps/CoordinateRect.h"
#include "platform/maps/EncodedPath.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/Marker.h"
#include "platform/mapview/Polyline.h"
#include "platform/net/HttpClient.h"
#include "routing/RouteBuildFailure.h"
#include "shell/AppServices.h"

namespace peregra {

namespace mapview = platform::mapview;
namespace maps = platform::maps;
using platform::foundation::Result;

std::optional<std::string> coordinateParameter(const PlaceRoute& stop) {
    const auto pair = stop.coordinatePair();
    if (!pair) return std::nullopt;
    return coordinateNumberText(pair->latitude) + "," + coordinateNumberText(pair->longitude);
}

// Works byte by byte, so "é" in UTF-8 becomes %C3%A9. The percent sign is not in the allowed set:
// text that is already encoded would be encoded again, "%20" to "%2520", so pass plain text.
std::string encodeQueryText(std::string_view text) {
    static const std::string_view allowed = "-._~!$&'()*+,;=:@/?";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') continue;
        // Unsigned, because the shift below indexes `hex`: a negative char shifted right would
        // give an index below zero.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || allowed.find(c) != std::string_view::npos;
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0f]);
        }
    }
    return out;
}

namespace {

// "origin=...&destination=...[&waypoints=a|b...]" in route order, or nothing.
std::optional<std::string> stopsQuery(const Stops& stops) {
    if (stops.size() < 2) return std::nullopt;
    std::vector<std::string> positions;
    for (const auto& stop : stops) {
        // A single null or unplaced stop voids the whole query; leaving it out would quietly give
        // a path that misses a stop.
        if (!stop) return std::nullopt;
        auto parameter = coordinateParameter(*stop);
        if (!parameter) return std::nullopt;
        positions.push_back(std::move(*parameter));
    }
    if (positions.size() < 2) return std::nullopt;
    std::string query = "origin=" + positions.front() + "&destination=" + positions.back();
    if (positions.size() > 2) {
        query += "&waypoints=";
        // First and last are already origin and destination. For stops A, B, C, D the loop runs
        // over 1 and 2 and gives "B|C"; the bar is percent-encoded later.
        for (std::size_t i = 1; i + 1 < positions.size(); ++i) {
            if (i > 1) query += "|";
            query += positions[i];
        }
    }
    return query;
}

// The member `name` of an object, or null.
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
    // The pointer leads into `object` and holds only while that lives. A member that is JSON null
    // gives a pointer to it, not nullptr, so callers still check the type.
    return object.is_object() && object.contains(name) ? &object.at(name) : nullptr;
}

CodableCoord corner(const nlohmann::json& bounds, const char* name) {
    const nlohmann::json* found = member(bounds, name);
    if (found == nullptr || !found->is_object()) return {};
    // Each value of the corner must be a number, not just "lat" and "lng": one stray text member
    // makes the whole corner (0, 0).
    for (const auto& value : *found) {
        if (!value.is_number()) return {};
    }
    const nlohmann::json* lat = member(*found, "lat");
    const nlohmann::json* lng = member(*found, "lng");
    if (lat == nullptr || lng == nullptr) return {};
    return CodableCoord{lat->get<double>(), lng->get<double>()};
}

}  // namespace

bool canBeWalked(const Stops& stops) { return stopsQuery(stops).has_value(); }

std::optional<std::string> directionsAddress(const Stops& stops, const std::string& baseURL,
                                             const std::string& key) {
    const auto query = stopsQuery(stops);
    if (!query) return std::nullopt;
    return encodeQueryText(baseURL + "/maps/api/directions/json?" + *query + "&mode=walking&key=" + key);
}

std::optional<std::string> navigationLink(const Stops& stops, const std::string& baseURL) {
    const auto query = stopsQuery(stops);
    if (!query) return std::nullopt;
    return encodeQueryText(baseURL + "/maps/dir/?api=1&" + *query + "&mode=walking&dir_action=navigate");
}

void addRouteMarkers(mapview::MapView& map, const Stops& stops) {
    const auto place = [&](std::size_t index, const QColor& color) {
        const std::shared_ptr<PlaceRoute>& stop = stops[index];
        if (!stop) return;
        const auto pair = stop->coordinatePair();
        if (!pair) return;
        // The number is the stop's place in the route, not a count of markers: if the second of
        // three stops has no coordinates, the map shows 1 and 3.
        const std::string number = std::to_string(index + 1);
        auto marker = std::make_shared<mapview::Marker>(*pair);
        marker->title = stop->title && !stop->title->empty() ? number + ". " + *stop->title : number;
        marker->snippet = stop->address.value_or("");
        marker->icon = mapview::Marker::markerImage(color, QString::fromStdString(number));
        marker->userData = stop;
        map.addMarker(std::move(marker));
    };
    // stopColor(0, 1) is green only, as it tests for the first stop before the last, so a single
    // stop is placed twice to get both colours.
    if (stops.size() == 1) {
        place(0, routeStyle::firstStopColor());
        place(0, routeStyle::lastStopColor());
        return;
    }
    for (std::size_t i = 0; i < stops.size(); ++i) place(i, routeStyle::stopColor(i, stops.size()));
}

bool drawPath(mapview::MapView& map, const std::string& encoded) {
    auto path = maps::EncodedPath::decode(encoded);
    if (!path.ok()) return false;
    auto line = std::make_shared<mapview::Polyline>(std::move(path).value());
    line->strokeWidth = routeStyle::pathWidth;
    line->strokeColor = routeStyle::pathColor();
    map.addPolyline(std::move(line));
    return true;
}

namespace {

// What a marker takes beyond its point: its height above, half its width at the sides, and a
// little below for the tip's shadow of antialiasing.
QMarginsF markerMargins() {
    constexpr double below = 4;
    // Qt takes margins as left, top, right, bottom; the pin's height goes on top because the pin
    // stands above its point.
    return QMarginsF(mapview::Marker::pinWidth / 2, mapview::Marker::pinHeight, mapview::Marker::pinWidth / 2, below);
}

// `rect` grown to hold every stop that has coordinates.
maps::CoordinateRect withStops(maps::CoordinateRect rect, const Stops& stops) {
    for (const auto& stop : stops) {
        const auto pair = stop ? stop->coordinatePair() : std::nullopt;
        if (!pair) continue;
        // The rectangle is rebuilt from its own two corners and the stop, so what earlier stops
        // added stays in. Without a placed stop it comes back unchanged.
        rect = maps::CoordinateRect::enclosing(
            std::vector<maps::Coordinate>{rect.northEast, rect.southWest, *pair});
    }
    return rect;
}

}  // namespace

void fitCamera(mapview::MapView& map, const CoordinateBounds& bounds, const Stops& stops) {
    const CodableCoord northeast = bounds.northeast ? *bounds.northeast : CodableCoord{};
    const CodableCoord southwest = bounds.southwest ? *bounds.southwest : CodableCoord{};
    const maps::CoordinateRect rect({northeast.latitude, northeast.longitude},
                                    {southwest.latitude, southwest.longitude});
    map.fitBounds(withStops(rect, stops), markerMargins());
}

void drawStoredRoute(mapview::MapView& map, const DBRoute& route) {
    // Bounds win over the path. With no bounds and no usable path the camera stays where it is,
    // and the markers are still added below.
    if (route.coordBounds) {
        fitCamera(map, *route.coordBounds, route.route);
    } else if (route.polylinePoints) {
        // Without bounds the path itself says where the route lies.
        if (auto path = maps::EncodedPath::decode(*route.polylinePoints); path.ok() && !path->empty()) {
            map.fitBounds(withStops(maps::CoordinateRect::enclosing(path.value()), route.route), markerMargins());
        }
    }
    if (route.polylinePoints) drawPath(map, *route.polylinePoints);
    addRouteMarkers(map, route.route);
}

Result<std::vector<DirectionsRoute>> readDirections(const nlohmann::json& answer) {
    using Outcome = Result<std::vector<DirectionsRoute>>;
    const auto unreadable = [](const char* detail) {
        return Outcome::failure(routeBuildFailure::directionsUnreadable(detail));
    };
    if (!answer.is_object())
        return unreadable(QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "it is not a JSON object"));
    const nlohmann::json* routes = member(answer, "routes");
    if (routes == nullptr || !routes->is_array())
        return unreadable(QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "it has no list of routes"));
    std::vector<DirectionsRoute> read;
    bool anyBounds = false;
    // One element that is not an object, or one malformed path, fails the whole answer; a route
    // that lacks a path, bounds or legs is kept with that field empty.
    for (const auto& element : *routes) {
        if (!element.is_object())
            return unreadable(QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "a route is not an object"));
        DirectionsRoute route;
        if (const nlohmann::json* overview = member(element, "overview_polyline");
            overview != nullptr && overview->is_object()) {
            // A value that is not a string anywhere in the overview leaves the route without a
            // path but does not fail the answer.
            bool ofStrings = true;
            for (const auto& value : *overview) ofStrings = ofStrings && value.is_string();
            if (const nlohmann::json* points = member(*overview, "points"); ofStrings && points != nullptr) {
                route.points = points->get<std::string>();
                // Decoded only as a check: the text is stored still encoded, and drawPath decodes
                // it again when the route is drawn.
                if (!maps::EncodedPath::decode(*route.points).ok()) {
                    return unreadable(
                        QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "it holds a malformed path"));
                }
            }
        }
        if (const nlohmann::json* bounds = member(element, "bounds");
            bounds != nullptr && bounds->is_object()) {
            // A "bounds" object without usable corners still counts: it gives two corners at (0,
            // 0) and sets anyBounds.
            route.bounds = CoordinateBounds{std::make_shared<CodableCoord>(corner(*bounds, "northeast")),
                                            std::make_shared<CodableCoord>(corner(*bounds, "southwest"))};
            anyBounds = true;
        }
        route.legs = RouteLeg::listFromDirections(member(element, "legs"));
        read.push_back(std::move(route));
    }
    // An empty "routes" list ends here too, since no element could set anyBounds.
    if (!anyBounds) return Outcome::failure(routeBuildFailure::noWalkingPath());
    return read;
}

Result<std::vector<DirectionsRoute>> readDirectionsResponse(const platform::net::HttpResponse& response) {
    using Outcome = Result<std::vector<DirectionsRoute>>;
    // The order of the checks picks the message. The JSON status is read before the HTTP code, so
    // a 403 with "REQUEST_DENIED" reports that word, while a 500 with a body that is not JSON
    // reports "HTTP 500" and not an unreadable answer.
    if (response.transportError) {
        return Outcome::failure(routeBuildFailure::directionsUnreachable(*response.transportError));
    }
    // Kept in a local, as `status` points into it.
    const auto parsed = platform::foundation::parseJsonText(response.body);
    // The service says in "status" why a request gave no routes.
    const nlohmann::json* status = parsed.ok() ? member(parsed.value(), "status") : nullptr;
    if (status != nullptr && status->is_string()) {
        const auto text = status->get<std::string>();
        if (text == "ZERO_RESULTS" || text == "NOT_FOUND")
            return Outcome::failure(routeBuildFailure::noWalkingPath());
        if (text != "OK") return Outcome::failure(routeBuildFailure::directionsRefused(text));
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        return Outcome::failure(
            routeBuildFailure::directionsRefused("HTTP " + std::to_string(response.statusCode)));
    }
    if (!parsed.ok())
        return Outcome::failure(routeBuildFailure::directionsUnreadable(
            QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "it is not JSON")));
    return readDirections(parsed.value());
}

void requestDirections(const AppServices& services, const Stops& stops,
                       std::function<void(Result<std::vector<DirectionsRoute>>)> completion) {
    const AppSettings& settings = services.settings;
    const auto address =
        directionsAddress(stops, settings.directionsServiceBaseURL, settings.googleDirectionAPIKey);
    if (!address) {
        // This failure also reaches the caller through `completion`, by way of the main queue and
        // not as a direct call from here.
        platform::foundation::dispatchMain([completion = std::move(completion)] {
            completion(Result<std::vector<DirectionsRoute>>::failure(
                QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "a stop of the route has no coordinates")));
        });
        return;
    }
    platform::net::HttpRequest request;
    request.url = *address;
    // The callback holds only `completion`, so it does not depend on `services` or `stops` still
    // being there when the response comes.
    services.http.send(std::move(request),
                       [completion = std::move(completion)](const platform::net::HttpResponse& response) {
                           completion(readDirectionsResponse(response));
                       });
}

}  // namespace peregra
