#include "RouteOrdering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "OrderingProblem.h"

namespace peregra::geo {

using platform::foundation::Failure;
using platform::foundation::Result;

namespace {

constexpr double kRatingPointMetres = 100;  // detour one rating point is worth at rating priority 100
constexpr double kInfinity = std::numeric_limits<double>::infinity();

static_assert(kExactStopsBetweenEnds == OrderingProblem::kMaxExactFree);

double turn(const LatLng& a, const LatLng& b, const LatLng& c) {
    if (a == b || b == c) return 0;
    return turnShare(bearingRadians(a, b), bearingRadians(b, c));
}

// Routes of more than this many stops, pinned ones included, are ordered by the heuristic
// whatever their number of free stops, as `exact` has always promised callers.
constexpr std::size_t kExactMaxStops = 30;

// The places alone are ordered only to see where each tag stop's place fits best, exactly up to
// this many free stops as always; beyond, the heuristic gives the same order in all but a few
// routes (ordering_gap) at a fraction of the exact tables' time.
constexpr std::size_t kExactPlacesBetweenEnds = 10;

bool solvedExactly(const OrderingProblem& problem) {
    return problem.freeStops().size() <= kExactStopsBetweenEnds && problem.size() <= kExactMaxStops;
}

std::vector<std::size_t> solve(const OrderingProblem& problem) {
    return solvedExactly(problem) ? problem.exact() : problem.heuristic();
}

}  // namespace

Result<OrderedRoute> orderRoute(const std::vector<OrderingStop>& stops,
                                const std::vector<CandidatePlace>& candidates,
                                const std::optional<Priorities>& priorities, const DistanceFn& distance) {
    const Priorities chosen = priorities.value_or(kDefaultPriorities);
    if (chosen.rating < 10 || chosen.rating > 100) return Failure{"rating priority must lie within 10–100"};
    if (chosen.angle < 1 || chosen.angle > 100) return Failure{"angle priority must lie within 1–100"};
    if (stops.size() < 2) return Failure{"a route needs at least two stops"};
    const std::size_t m = stops.size();
    for (std::size_t i = 0; i < m; ++i) {
        const bool isTag = !stops[i].position;
        if (isTag && (i == 0 || i == m - 1)) return Failure{"a route may neither start nor end with a tag"};
        if (isTag && stops[i].tag.empty())
            return Failure{"stop " + std::to_string(i + 1) + " is neither a place nor a tag"};
    }

    // The places of the route, first and last at the ends, ordered without the tag stops: the
    // route the tag stops' places are fitted into (nothing to fit without tag stops).
    std::vector<LatLng> placePoints;
    for (const auto& stop : stops) {
        if (stop.position) placePoints.push_back(*stop.position);
    }
    std::vector<LatLng> sequence;
    if (placePoints.size() < m) {
        const OrderingProblem places(placePoints, std::vector<bool>(placePoints.size(), false), chosen, distance);
        const bool exactly = places.freeStops().size() <= kExactPlacesBetweenEnds;
        for (const auto i : exactly ? places.exact() : places.heuristic()) sequence.push_back(placePoints[i]);
    }

    // Each tag stop, in composed order, to the candidate of least detour − weight · rating,
    // inserted where it costs least so that later tag stops see it.
    std::vector<std::string> taken;
    for (const auto& stop : stops) {
        if (stop.placeId) taken.push_back(*stop.placeId);
    }
    const double ratingWeight = chosen.rating / 100.0 * kRatingPointMetres;
    std::vector<LatLng> points(m);
    std::vector<std::optional<std::size_t>> resolved(m);
    std::vector<double> legs, toCandidate;
    for (std::size_t i = 0; i < m; ++i) {
        if (stops[i].position) {
            points[i] = *stops[i].position;
            continue;
        }
        double bestScore = kInfinity;
        std::optional<std::size_t> best;
        std::size_t bestAt = 0;
        // Each distance once: the legs of the route so far, then the candidate's to every stop.
        legs.assign(sequence.size(), 0);
        for (std::size_t s = 1; s < sequence.size(); ++s) legs[s] = distance(sequence[s - 1], sequence[s]);
        toCandidate.resize(sequence.size());
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const auto& candidate = candidates[c];
            if (std::find(candidate.tags.begin(), candidate.tags.end(), stops[i].tag) == candidate.tags.end())
                continue;
            if (std::find(taken.begin(), taken.end(), candidate.id) != taken.end()) continue;
            for (std::size_t s = 0; s < sequence.size(); ++s) toCandidate[s] = distance(sequence[s], candidate.position);
            double detour = kInfinity;
            std::size_t at = 1;
            for (std::size_t s = 1; s < sequence.size(); ++s) {
                const double delta = toCandidate[s - 1] + toCandidate[s] - legs[s];
                if (delta < detour) {
                    detour = delta;
                    at = s;
                }
            }
            const double score = detour - ratingWeight * candidate.rating;
            if (score < bestScore || (score == bestScore && best && candidate.id < candidates[*best].id)) {
                bestScore = score;
                best = c;
                bestAt = at;
            }
        }
        if (!best) return Failure{"no place left for the tag " + stops[i].tag};
        resolved[i] = best;
        taken.push_back(candidates[*best].id);
        points[i] = candidates[*best].position;
        sequence.insert(sequence.begin() + static_cast<std::ptrdiff_t>(bestAt), points[i]);
    }

    std::vector<bool> pinned(m);
    for (std::size_t i = 0; i < m; ++i) pinned[i] = stops[i].pinned || i == 0 || i == m - 1;
    const OrderingProblem problem(points, pinned, chosen, distance);
    const auto order = solve(problem);

    OrderedRoute route;
    route.exact = solvedExactly(problem);
    route.metres = problem.metres(order);
    route.cost = problem.cost(order);
    for (const auto stop : order) route.order.push_back({stop, resolved[stop]});
    return route;
}

double routeCost(const std::vector<LatLng>& points, const Priorities& priorities,
                 const DistanceFn& distance) {
    const double weight = fullTurnMetres(priorities);
    double total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        total += distance(points[i], points[i + 1]);
        if (i > 0) total += weight * turn(points[i - 1], points[i], points[i + 1]);
    }
    return total;
}

DistanceFn straightLineDistance() { return straightLineMetres; }

}  // namespace peregra::geo
