// Route ordering and the directions and navigation-link stand-ins: the calls that walk the city.
#include <httplib.h>

#include <algorithm>

#include "core/Answers.h"
#include "core/PlaceCatalogue.h"
#include "core/Router.h"
#include "core/ServerContext.h"
#include "core/SharedDistances.h"
#include "geo/Directions.h"
#include "geo/RouteOrdering.h"
#include "geo/WalkingGraph.h"
#include "model/DBPlace.h"
#include "model/DBPlaceRouteRequest.h"
#include "model/Json.h"

namespace peregra::server {

namespace {

using nlohmann::json;

// Counts both ends of the route. The refusal in readStops spells the number out, so the two must
// change together.
constexpr std::size_t maxRouteStops = 50;

using Stops = std::vector<std::shared_ptr<DBPlaceRouteRequest>>;

// The priorities of "api/route/{rating}/{angle}", none for "api/route"; false when answered.
bool readPriorities(const PathValues& values, httplib::Response& response,
                    std::optional<geo::Priorities>& priorities) {
    // Leaves `priorities` empty, and the ordering then receives no priorities at all rather than
    // default numbers.
    if (values.empty()) return true;
    const auto rating = pathNumber(values[0], 10, 100);
    const auto angle = pathNumber(values[1], 1, 100);
    if (!rating || !angle) {
        answerError(response, 400, "The rating priority is 10 to 100 and the angle priority 1 to 100.");
        return false;
    }
    // Assigned after both numbers have passed, so a refused request never leaves half a pair
    // behind.
    priorities = geo::Priorities{static_cast<int>(*rating), static_cast<int>(*angle)};
    return true;
}

// The body's stops sorted by position, which must run from 1 without a gap; none when answered.
std::optional<Stops> readStops(const httplib::Request& request, httplib::Response& response) {
    auto body = readJsonBody(request, response);
    if (!body) return std::nullopt;
    auto sent = decodeArray<DBPlaceRouteRequest>(*body);
    if (!sent.ok()) {
        answerError(response, 400, "The body is not a list of stops: " + sent.error() + ".");
        return std::nullopt;
    }
    auto stops = std::move(sent).value();
    if (stops.size() < 2 || stops.size() > maxRouteStops) {
        answerError(response, 400, "A route has 2 to 50 stops.");
        return std::nullopt;
    }
    std::sort(stops.begin(), stops.end(),
              [](const auto& a, const auto& b) { return a->position < b->position; });
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // After the sort one comparison catches every fault: positions 1, 2, 2 fail at i = 2 (2 is
        // not 3), positions 2, 3 fail at i = 0, and 1, 3 fail at i = 1.
        if (stops[i]->position != static_cast<std::int64_t>(i) + 1) {
            answerError(response, 400,
                        "The stops' positions must run from 1 to the number of stops, each once.");
            return std::nullopt;
        }
    }
    return stops;
}

// The stops as the ordering takes them, with the catalogue's place of each (null for a tag and
// for a place the server does not know); false when answered.
bool orderingStops(const Stops& stops, const PlaceCatalogue& catalogue, httplib::Response& response,
                   std::vector<geo::OrderingStop>& ordering,
                   std::vector<const PlaceCatalogue::Entry*>& known) {
    // `ordering` and `known` grow together, one entry per stop, so index i means stop i in both.
    // routeAnswer relies on this when it looks up a stop by its index; a `continue` that skipped
    // one of the two pushes would shift later answers. On a refusal both may be left partly
    // filled, and the caller drops them.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const auto& stop = *stops[i];
        geo::OrderingStop entry;
        const PlaceCatalogue::Entry* place = nullptr;
        if (stop.type == "category") {
            // A tag stop carries no position, so a route starting or ending with one would have no
            // fixed point there. Of three stops, only the middle one may be a tag.
            if (i == 0 || i + 1 == stops.size()) {
                answerError(response, 400, "A tag stop may sit between the ends, never at them.");
                return false;
            }
            entry.tag = stop.id;
        } else if (stop.type == "unknown") {
            // For this type the stop's id is its coordinates as text. The same text serves as the
            // key for the catalogue lookup below.
            entry.position = geo::parseCoordinatesText(stop.id);
            if (!entry.position) {
                answerError(response, 400, "Stop " + std::to_string(i + 1) + " has no readable coordinates.");
                return false;
            }
            place = catalogue.byCoordinates(stop.id);
            if (place) {
                entry.placeId = *place->place->id;
            } else {
                // A place the server does not know is answered without an id, which the app
                // reads as "leave this stop as composed": so it must stay where it was.
                entry.pinned = true;
            }
        } else {
            answerError(response, 400, "A stop's type is \"unknown\" or \"category\".");
            return false;
        }
        ordering.push_back(std::move(entry));
        known.push_back(place);
    }
    return true;
}

// The catalogue's places that a tag stop can become: those with a position and a tag.
std::vector<geo::CandidatePlace> candidatePlaces(const PlaceCatalogue& catalogue) {
    // The ordering names a chosen place by its index in this list, not in the catalogue: if the
    // first entry has no tag and is skipped, the second becomes candidate 0. The same unchanged
    // list must therefore reach both geo::orderRoute and routeAnswer.
    std::vector<geo::CandidatePlace> candidates;
    candidates.reserve(catalogue.size());
    for (const auto& entry : catalogue.entries()) {
        auto position = geo::parseCoordinatesText(entry.place->coordinates->text());
        if (!position || entry.tagIds.empty()) continue;
        candidates.push_back(
            geo::CandidatePlace{*entry.place->id, *position, entry.place->rating.value_or(0), entry.tagIds});
    }
    return candidates;
}

// The ordered route as the app reads it: the catalogue's answer for a place it knows, the sent
// coordinates alone for one it does not.
json routeAnswer(const geo::OrderedRoute& ordered, const std::vector<geo::CandidatePlace>& candidates,
                 const std::vector<const PlaceCatalogue::Entry*>& known, const Stops& stops,
                 const PlaceCatalogue& catalogue) {
    auto answer = json::array();
    for (const auto& position : ordered.order) {
        // A place chosen by the ordering comes first, since it is what a tag stop turned into;
        // such a stop has a null in `known`.
        if (position.place) {
            // The id was copied from this same catalogue by candidatePlaces, so the result is
            // dereferenced without a null check.
            answer.push_back(catalogue.byId(candidates[*position.place].id)->responseJson);
        } else if (known[position.stop]) {
            answer.push_back(known[position.stop]->responseJson);
        } else {
            answer.push_back(json{{"coordinates", stops[position.stop]->id}});
        }
    }
    return answer;
}

// Runs the whole request: path, body, stops, ordering, answer. Each helper that refuses has
// already written the response, so a bare return is enough here, and writing anything after it
// would replace the helper's message.
void orderRoute(ServerContext& context, const httplib::Request& request, httplib::Response& response,
                const PathValues& values) {
    std::optional<geo::Priorities> priorities;
    if (!readPriorities(values, response, priorities)) return;
    const auto stops = readStops(request, response);
    if (!stops) return;
    const auto& catalogue = *context.catalogue;
    std::vector<geo::OrderingStop> ordering;
    std::vector<const PlaceCatalogue::Entry*> known;
    if (!orderingStops(*stops, catalogue, response, ordering, known)) return;
    const auto candidates = candidatePlaces(catalogue);
    auto ordered = geo::orderRoute(ordering, candidates, priorities,
                                   context.distances->forRequest(context.graph->distanceFunction()));
    if (!ordered.ok()) {
        // 422 rather than 400: the request was read and understood, but the ordering found no
        // route for it.
        answerError(response, 422, "The route cannot be ordered: " + ordered.error() + ".");
        return;
    }
    answerJson(response, 200, routeAnswer(ordered.value(), candidates, known, *stops, catalogue));
}

geo::QueryParams queryOf(const httplib::Request& request) {
    // The geo functions take plain parameters instead of an HTTP request, so the pairs are copied
    // over.
    geo::QueryParams query;
    for (const auto& [name, value] : request.params) query.emplace(name, value);
    return query;
}

void send(httplib::Response& response, const geo::HttpAnswer& answer) {
    response.status = answer.status;
    response.set_content(
        answer.body, answer.contentType == "application/json" ? jsonContentType : answer.contentType.c_str());
}

}  // namespace

// Call this once the catalogue is loaded, because positions and titles are read here and not again
// per request. The handlers hold `context` by reference, so it must outlive the router.
void addWalkingRoutes(Router& router, ServerContext& context) {
    std::vector<geo::LatLng> positions;
    // Shared, because the maps/dir handler keeps its own reference after this function has
    // returned.
    auto named = std::make_shared<std::vector<geo::NamedPlace>>();
    for (const auto& entry : context.catalogue->entries()) {
        if (auto position = geo::parseCoordinatesText(entry.place->coordinates->text())) {
            positions.push_back(*position);
            // A place without a title still counts for the distances; it just cannot name a stop
            // on the navigation page.
            if (entry.place->title) named->push_back({*position, *entry.place->title});
        }
    }
    // Set before the routes are added, since orderRoute dereferences it on each request that
    // reaches the ordering.
    context.distances = std::make_shared<SharedDistances>(std::move(positions));
    router.add("POST", "api/route", [&context](auto& request, auto& response, const PathValues& values) {
        orderRoute(context, request, response, values);
    });
    router.add("POST", "api/route/{}/{}",
               [&context](auto& request, auto& response, const PathValues& values) {
                   orderRoute(context, request, response, values);
               });
    router.add("GET", "maps/api/directions/json", [&context](auto& request, auto& response, auto&) {
        // Handled apart from a wrong key so that the message tells the operator the cause. The
        // HTTP status stays 200 and the refusal sits in the body, the same shape directionsAnswer
        // gives its own failures.
        if (context.directionsKey.empty()) {
            answerJson(response, 200,
                       json{{"status", "REQUEST_DENIED"},
                            {"error_message", "This server was started without a directions key."},
                            {"routes", json::array()}});
            return;
        }
        send(response, geo::directionsAnswer(*context.graph, context.directionsKey, queryOf(request)));
    });
    router.add("GET", "maps/dir", [&context, named](auto& request, auto& response, auto&) {
        send(response, geo::navigationPage(*context.graph, queryOf(request), *named));
    });
}

}  // namespace peregra::server
