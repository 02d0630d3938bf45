#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "LatLng.h"
#include "WalkingGraph.h"
#include "platform/foundation/Result.h"

namespace peregra::geo {

// The two preferences of a route. Rating priority 10–100: how much a tag stop's place may cost
// in detour for a better rating. Angle priority 1–100: how much sharp turns and back-tracking
// at a stop count against a route.
struct Priorities {
    int rating = 50;
    int angle = 20;
};

// Used when a route comes without priorities.
inline constexpr Priorities kDefaultPriorities{50, 20};

// One stop as composed, in the composed order.
struct OrderingStop {
    // A place: where it stands. Empty for a tag stop.
    std::optional<LatLng> position;
    // A tag stop: the tag's id as routes carry it (the catalogue's key). Empty for a place.
    std::string tag;
    // A place known to the server: its id, so that no tag stop is resolved to it again.
    std::optional<std::string> placeId;
    // Keeps its composed position. The first and last stops always keep theirs; a server may
    // pin a stop that its answer cannot name (a place it does not know), so that a positional
    // answer without an id for it stays right.
    bool pinned = false;
};

// A place a tag stop may be resolved to.
struct CandidatePlace {
    std::string id;
    LatLng position;
    double rating = 0;              // 0–10
    std::vector<std::string> tags;  // the tag ids it carries
};

// One position of the ordered route.
struct OrderedStop {
    std::size_t stop = 0;              // index into the composed stops
    std::optional<std::size_t> place;  // a tag stop: index into the candidates of its place
};

struct OrderedRoute {
    // Positional: element i is the stop that comes i-th; as many elements as stops.
    std::vector<OrderedStop> order;
    double metres = 0;   // walking distance of the ordered route, by the distance function
    double cost = 0;     // metres plus the turn penalties: what the ordering minimised
    bool exact = false;  // proven optimal (few stops) rather than found by the heuristic
};

// The greatest number of free (not pinned) stops between the ends that is ordered exactly, in a
// route of at most 30 stops; more are ordered by the heuristic.
inline constexpr std::size_t kExactStopsBetweenEnds = 13;

// Orders a route:
//  - the first and last stops stay where they are, as do pinned stops;
//  - each tag stop (never an end) is resolved, in composed order, to a candidate carrying its
//    tag that is neither a place of the route nor chosen for an earlier tag stop, the one with
//    the least  detour − ratingWeight · rating, where detour is the cheapest insertion of the
//    candidate into the route ordered so far and ratingWeight = rating priority / 100 · 100 m
//    per rating point (ties to the smaller id);
//  - the stops between the ends are then ordered to minimise
//    cost = Σ walking metres of the legs + Σ over every inner stop of
//           angle priority / 100 · 400 m · (1 − cos θ) / 2,
//    θ the change of heading at the stop (straight on 0, a full turn back π), headings taken
//    along the straight lines between the stops;
//  - exactly (dynamic programming over subsets) with up to kExactStopsBetweenEnds free stops
//    between the ends, otherwise by local search (2-opt, or-opt and swap moves until none
//    improves) from three starts — cheapest insertion, nearest next stop, the composed order —
//    keeping the best, then improved further by rounds of small seeded rearrangements.
//    Deterministic: the same input gives the same answer.
// Fails when there are fewer than two stops, an end is a tag stop, a place stop has no
// position, a priority lies outside its range, or a tag stop has no candidate left.
platform::foundation::Result<OrderedRoute> orderRoute(const std::vector<OrderingStop>& stops,
                                                      const std::vector<CandidatePlace>& candidates,
                                                      const std::optional<Priorities>& priorities,
                                                      const DistanceFn& distance);

// The cost above of visiting `points` in the given order; for tests and benchmarks.
double routeCost(const std::vector<LatLng>& points, const Priorities& priorities, const DistanceFn& distance);

// Straight-line metres; a distance function for tests and for callers without a graph.
DistanceFn straightLineDistance();

}  // namespace peregra::geo
