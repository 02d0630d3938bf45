/*
 * Answers walking directions in two forms from one WalkingGraph: JSON for programs and an HTML
 * page with a drawing for people. Both read origin, waypoints and destination through readStops
 * and walk each neighbouring pair of stops as one leg. They part ways when a leg has no path: the
 * JSON answer gives up the whole route, while the page keeps the empty leg and draws it dashed.
 * Only the JSON answer asks for a key. The last function binds both to an HTTP server, and nothing
 * is remembered between requests.
 */
#include "Directions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Polyline.h"
#include "WalkingGraph.h"

namespace peregra::geo {

namespace {

// Counts the stops between origin and destination, so a request holds at most 27 positions. The
// message in readStops repeats the number.
constexpr std::size_t kMaxWaypoints = 25;
constexpr const char* kCopyrights = "Map data © OpenStreetMap contributors";

// A parameter sent with an empty value comes back as an empty string, not as nothing, so callers
// test for both where it matters.
std::optional<std::string> first(const QueryParams& query, const std::string& name) {
    const auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

// Both keys are compared in full whatever their contents, so the time taken says nothing about
// how much of a guess was right.
bool sameKey(const std::string& given, const std::string& expected) {
    // The length bit is needed because the index below wraps around: "abab" against "ab" shows no
    // differing byte, and only this 1 makes it fail. Bits are only ever added, so a difference
    // cannot be cancelled later.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // `expected` must not be empty, since its size is the divisor; directionsAnswer rules that
        // out before calling.
        difference |= static_cast<unsigned char>(given[i] ^ expected[i % expected.size()]);
    }
    return difference == 0;
}

// The stops of a request in order, with their text as given; or the problem with it.
struct Stops {
    // Both lists have the same length and order, and both are empty when `problem` is set. Callers
    // must look at `problem` first, as they go on to index the lists.
    std::vector<LatLng> positions;
    std::vector<std::string> texts;
    std::string problem;
};

Stops readStops(const QueryParams& query) {
    Stops stops;
    const auto origin = first(query, "origin");
    const auto destination = first(query, "destination");
    if (!origin || origin->empty()) return {{}, {}, "origin is missing"};
    if (!destination || destination->empty()) return {{}, {}, "destination is missing"};
    std::vector<std::string> texts{*origin};
    if (const auto waypoints = first(query, "waypoints"); waypoints && !waypoints->empty()) {
        std::size_t start = 0;
        // For "a|b" the first pass takes "a" and moves `start` to 2; the second finds no bar,
        // takes the rest and stops. Empty pieces are kept, so "a|" gives two texts, and each must
        // still parse as a position.
        while (true) {
            const auto bar = waypoints->find('|', start);
            texts.push_back(
                waypoints->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // The list already holds the origin, hence the minus one; the destination is added after
        // this check.
        if (texts.size() - 1 > kMaxWaypoints) return {{}, {}, "more than 25 waypoints"};
    }
    texts.push_back(*destination);
    for (const auto& text : texts) {
        const auto position = parseCommaPosition(text);
        if (!position) return {{}, {}, "a position is not latitude,longitude"};
        stops.positions.push_back(*position);
    }
    stops.texts = std::move(texts);
    return stops;
}

// 450 metres reads "450 m" and 1234 metres "1.2 km".
std::string distanceText(double metres) {
    char text[32];
    if (metres < 1000) {
        std::snprintf(text, sizeof text, "%.0f m", std::round(metres));
    } else {
        std::snprintf(text, sizeof text, "%.1f km", metres / 1000);
    }
    return text;
}

std::string durationText(double seconds) {
    // At least one minute, so a walk of 20 seconds reads "1 min" and not "0 mins". 3900 seconds
    // are 65 minutes and read "1 h 5 min".
    const long minutes = std::max(1L, std::lround(seconds / 60));
    char text[48];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "%ld min%s", minutes, minutes == 1 ? "" : "s");
    } else {
        std::snprintf(text, sizeof text, "%ld h %ld min", minutes / 60, minutes % 60);
    }
    return text;
}

nlohmann::json location(const LatLng& p) { return {{"lat", p.lat}, {"lng", p.lng}}; }

HttpAnswer json(const nlohmann::json& body) {
    return {200, "application/json; charset=utf-8",
            body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

// The HTTP status stays 200 and the outcome is told by `status` in the body, with an empty
// `routes` so that readers find the same fields as on success.
HttpAnswer failed(const char* status, const std::string& message) {
    nlohmann::json body{{"status", status}, {"routes", nlohmann::json::array()}};
    if (!message.empty()) body["error_message"] = message;
    return json(body);
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. Quotes are
// covered too, because navigationPage puts the result inside an attribute.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

const char* kPageStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222}h1{font-size:1.3em}"
    "ol li{margin:.2em 0}table{border-collapse:collapse}td,th{padding:.2em .8em;border-bottom:1px solid #ddd;"
    "text-align:left}svg{border:1px solid "
    "#ccc;background:#f6f4ef;max-width:100%}.note{color:#777;font-size:.85em}";

// The title is escaped here, but `content` is inserted as it stands: callers must escape whatever
// text they put into it.
HttpAnswer page(int status, const std::string& title, const std::string& content) {
    return {status, "text/html; charset=utf-8",
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
                "</title><style>" + kPageStyle + "</style></head><body>\n<h1>" + escapeHtml(title) +
                "</h1>\n" + content + "</body></html>\n"};
}

// One leg's walk, or nothing when a stop lies off the network.
using Leg = std::optional<WalkingGraph::Walk>;

// The legs' paths as one SVG picture: north up, east right, scaled to fit.
std::string svgPicture(const std::vector<LatLng>& stops, const std::vector<Leg>& legs) {
    // The size is written out again in the svg tag below. `stops` must not be empty, and `legs`
    // holds one entry fewer than `stops`.
    constexpr double kWidth = 640, kHeight = 440, kMargin = 24;
    // The stops are measured along with the paths, so one lying off the network still falls inside
    // the picture.
    std::vector<LatLng> all = stops;
    for (const auto& leg : legs) {
        if (leg) all.insert(all.end(), leg->points.begin(), leg->points.end());
    }
    double minLat = all[0].lat, maxLat = minLat, minLng = all[0].lng, maxLng = minLng;
    for (const auto& p : all) {
        minLat = std::min(minLat, p.lat);
        maxLat = std::max(maxLat, p.lat);
        minLng = std::min(minLng, p.lng);
        maxLng = std::max(maxLng, p.lng);
    }
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as
    // long as one of latitude. Without this factor the map would look stretched sideways.
    const double cosLat = std::cos((minLat + maxLat) / 2 * std::numbers::pi / 180);
    // The floor keeps the divisions below from meeting zero when all points share a latitude or a
    // longitude.
    const double spanX = std::max((maxLng - minLng) * cosLat, 1e-6), spanY = std::max(maxLat - minLat, 1e-6);
    // The tighter side decides. Spans of 0.02 across and 0.01 up allow 592 / 0.02 = 29600 and 392
    // / 0.01 = 39200; taking 29600 fills the width and leaves a drawing 296 high, with 72 free
    // above and below.
    const double scale = std::min((kWidth - 2 * kMargin) / spanX, (kHeight - 2 * kMargin) / spanY);
    // Centred on the side the scale leaves room on.
    const double left = (kWidth - spanX * scale) / 2, bottom = (kHeight - spanY * scale) / 2;
    auto x = [&](const LatLng& p) { return left + (p.lng - minLng) * cosLat * scale; };
    // SVG counts y downwards from the top, so the latitude is subtracted to keep north up.
    auto y = [&](const LatLng& p) { return kHeight - bottom - (p.lat - minLat) * scale; };
    auto point = [&](const LatLng& p) {
        char text[48];
        std::snprintf(text, sizeof text, "%.1f,%.1f ", x(p), y(p));
        return std::string(text);
    };

    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640 440\" width=\"640\" height=\"440\">\n";
    for (std::size_t i = 0; i < legs.size(); ++i) {
        std::string points;
        if (legs[i]) {
            for (const auto& p : legs[i]->points) points += point(p);
            svg +=
                "<polyline fill=\"none\" stroke=\"#1a4fd6\" stroke-width=\"4\" stroke-opacity=\"0.7\" "
                "points=\"" +
                points + "\"/>\n";
        } else {
            // Without a path, the leg is a straight line between the two stops themselves.
            points = point(stops[i]) + point(stops[i + 1]);
            svg +=
                "<polyline fill=\"none\" stroke=\"#888\" stroke-width=\"2\" stroke-dasharray=\"6 4\" "
                "points=\"" +
                points + "\"/>\n";
        }
    }
    // Drawn after the lines, because SVG paints in document order and the numbered circles must
    // lie on top.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const char* colour = i == 0 ? "#1b8a2e" : i + 1 == stops.size() ? "#111" : "#c62828";
        char circle[200];
        std::snprintf(circle, sizeof circle,
                      "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"9\" fill=\"%s\"/><text x=\"%.1f\" y=\"%.1f\" "
                      "font-size=\"11\" text-anchor=\"middle\" fill=\"#fff\">%zu</text>\n",
                      x(stops[i]), y(stops[i]), colour, x(stops[i]), y(stops[i]) + 4, i + 1);
        svg += circle;
    }
    return svg + "</svg>\n";
}

}  // namespace

HttpAnswer directionsAnswer(const WalkingGraph& graph, const std::string& apiKey, const QueryParams& query) {
    const auto key = first(query, "key");
    // The key is judged before anything else is read, so a caller without it learns nothing about
    // the rest of the request. The empty test must stand before sameKey, which divides by the
    // key's size.
    if (!key || apiKey.empty() || !sameKey(*key, apiKey))
        return failed("REQUEST_DENIED", "The provided API key is invalid.");
    // A request that names no mode is taken as walking.
    if (const auto mode = first(query, "mode"); mode && *mode != "walking") {
        return failed("INVALID_REQUEST", "Only walking directions are offered.");
    }
    const auto stops = readStops(query);
    if (!stops.problem.empty()) return failed("INVALID_REQUEST", "Invalid request: " + stops.problem + ".");

    std::vector<LatLng> path;
    nlohmann::json legs = nlohmann::json::array();
    for (std::size_t i = 0; i + 1 < stops.positions.size(); ++i) {
        const auto walk = graph.walk(stops.positions[i], stops.positions[i + 1]);
        // One leg without a path drops the legs already built, since a route with a hole could not
        // be followed.
        if (!walk) return failed("ZERO_RESULTS", "");
        for (const auto& p : walk->points) {
            // Where one leg ends at the point the next begins with, that point enters the overview
            // line once.
            if (path.empty() || !(path.back() == p)) path.push_back(p);
        }
        const double seconds = WalkingGraph::walkingSeconds(walk->metres);
        legs.push_back(
            {{"distance", {{"text", distanceText(walk->metres)}, {"value", std::lround(walk->metres)}}},
             {"duration", {{"text", durationText(seconds)}, {"value", std::lround(seconds)}}},
             {"start_location", location(walk->points.front())},
             {"end_location", location(walk->points.back())},
             {"steps", nlohmann::json::array()}});
    }
    // readStops yields at least two positions, so at least one leg has filled `path` by now. The
    // two corners then widen point by point.
    LatLng northeast = path.front(), southwest = path.front();
    for (const auto& p : path) {
        northeast = {std::max(northeast.lat, p.lat), std::max(northeast.lng, p.lng)};
        southwest = {std::min(southwest.lat, p.lat), std::min(southwest.lng, p.lng)};
    }
    nlohmann::json order = nlohmann::json::array();
    // Waypoints stay in the order sent: four positions give 0, 1. Writing i + 2 on the left avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 2 < stops.positions.size(); ++i) order.push_back(i);
    nlohmann::json route{{"summary", "Walking"},
                         {"copyrights", kCopyrights},
                         {"legs", legs},
                         {"overview_polyline", {{"points", encodePolyline(path)}}},
                         {"bounds", {{"northeast", location(northeast)}, {"southwest", location(southwest)}}},
                         {"warnings", nlohmann::json::array()},
                         {"waypoint_order", order}};
    return json({{"status", "OK"}, {"routes", nlohmann::json::array({route})}});
}

namespace {

// The title of the place nearest `stop` within kStopNamingMetres, or nothing.
const std::string* nameOf(const LatLng& stop, const std::vector<NamedPlace>& places) {
    const std::string* best = nullptr;
    // Starting at the limit makes one variable serve as both the cut-off and the best so far. A
    // place exactly at the limit counts, and of two equally near places the later one wins.
    double nearest = kStopNamingMetres;
    for (const NamedPlace& place : places) {
        if (place.title.empty()) continue;
        const double metres = straightLineMetres(stop, place.position);
        if (metres <= nearest) {
            nearest = metres;
            // Points into `places`, so the result is usable only as long as that list lives
            // unchanged.
            best = &place.title;
        }
    }
    return best;
}

}  // namespace

HttpAnswer navigationPage(const WalkingGraph& graph, const QueryParams& query,
                          const std::vector<NamedPlace>& places) {
    const auto stops = readStops(query);
    if (!stops.problem.empty()) {
        // Unlike the JSON answer, the page reports an unreadable request through the HTTP status
        // as well.
        return page(400, "Cannot show this route",
                    "<p>The link cannot be read: " + escapeHtml(stops.problem) + ".</p>\n");
    }
    std::vector<Leg> legs;
    for (std::size_t i = 0; i + 1 < stops.positions.size(); ++i) {
        // An empty result is stored too, so that leg i stays the one between stops i and i + 1 in
        // the picture and the table.
        legs.push_back(graph.walk(stops.positions[i], stops.positions[i + 1]));
    }

    std::string content = "<ol>\n";
    for (std::size_t i = 0; i < stops.texts.size(); ++i) {
        if (const std::string* name = nameOf(stops.positions[i], places)) {
            // The place's title is shown, and the position as it was sent stays readable on
            // hovering.
            content += "<li title=\"" + escapeHtml(stops.texts[i]) + "\">" + escapeHtml(*name) + "</li>\n";
        } else {
            content += "<li>" + escapeHtml(stops.texts[i]) + "</li>\n";
        }
    }
    content += "</ol>\n" + svgPicture(stops.positions, legs);
    content += "<table><tr><th>Leg</th><th>Distance</th><th>Walking time</th></tr>\n";
    double totalMetres = 0;
    bool complete = true;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        // Leg 0 reads "1 → 2", matching the numbers in the circles and the list.
        content += "<tr><td>" + std::to_string(i + 1) + " → " + std::to_string(i + 2) + "</td>";
        if (legs[i]) {
            totalMetres += legs[i]->metres;
            content += "<td>" + distanceText(legs[i]->metres) + "</td><td>" +
                       durationText(WalkingGraph::walkingSeconds(legs[i]->metres)) + "</td></tr>\n";
        } else {
            complete = false;
            content += "<td colspan=\"2\">no walking path: a stop lies off the network</td></tr>\n";
        }
    }
    // Sums the legs that have a path; dashed ones add nothing to either figure.
    content += "<tr><th>Total</th><th>" + distanceText(totalMetres) + "</th><th>" +
               durationText(WalkingGraph::walkingSeconds(totalMetres)) + "</th></tr>\n</table>\n";
    if (!complete) content += "<p class=\"note\">Dashed lines join stops without a walking path.</p>\n";
    content += "<p class=\"note\">Walking at 5 km/h. " + std::string(kCopyrights) + ".</p>\n";
    return page(200, "Walking route", content);
}

void registerDirectionsRoutes(httplib::Server& server, std::shared_ptr<const WalkingGraph> graph,
                              std::string apiKey, std::shared_ptr<const std::vector<NamedPlace>> places) {
    // The page handler dereferences this pointer, so a null becomes an empty list and the stops
    // appear by their coordinates.
    if (!places) places = std::make_shared<const std::vector<NamedPlace>>();
    auto send = [](httplib::Response& response, const HttpAnswer& answer) {
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType.c_str());
    };
    server.Get("/maps/api/directions/json",
               [graph, apiKey, send](const httplib::Request& request, httplib::Response& response) {
                   send(response, directionsAnswer(*graph, apiKey, request.params));
               });
    auto navigate = [graph, places, send](const httplib::Request& request, httplib::Response& response) {
        send(response, navigationPage(*graph, request.params, *places));
    };
    // A pattern has to match the whole path, so the form with the closing slash needs its own
    // registration.
    server.Get("/maps/dir/", navigate);
    server.Get("/maps/dir", navigate);
}

}  // namespace peregra::geo
