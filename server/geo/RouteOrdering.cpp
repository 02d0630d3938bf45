#include "RouteOrdering.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace peregra::geo {

using platform::foundation::Failure;
using platform::foundation::Result;

namespace {

constexpr double kFullTurnMetres = 400;     // a full turn back at angle priority 100
constexpr double kRatingPointMetres = 100;  // detour one rating point is worth at rating priority 100
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Metres that a full turn back costs at these priorities.
double turnWeight(const Priorities& priorities) { return priorities.angle / 100.0 * kFullTurnMetres; }

// How sharply the heading changes at a stop, from the headings of the legs in and out: 0
// straight on, 1 straight back.
double turnBetween(double headingIn, double headingOut) { return (1 - std::cos(headingOut - headingIn)) / 2; }

double turn(const LatLng& a, const LatLng& b, const LatLng& c) {
    if (a == b || b == c) return 0;
    return turnBetween(bearingRadians(a, b), bearingRadians(b, c));
}

// Distances and turn penalties between the stops of one ordering problem.
class Costs {
public:
    Costs(const std::vector<LatLng>& points, const Priorities& priorities, const DistanceFn& distance)
        : m_(points.size()), legs_(m_ * m_, 0), turns_(m_ * m_ * m_, 0) {
        std::vector<double> headings(m_ * m_, 0);
        for (std::size_t i = 0; i < m_; ++i) {
            for (std::size_t j = 0; j < m_; ++j) {
                if (i < j) legs_[i * m_ + j] = legs_[j * m_ + i] = distance(points[i], points[j]);
                headings[i * m_ + j] = bearingRadians(points[i], points[j]);
            }
        }
        const double weight = turnWeight(priorities);
        for (std::size_t a = 0; a < m_; ++a) {
            for (std::size_t b = 0; b < m_; ++b) {
                if (points[a] == points[b]) continue;
                for (std::size_t c = 0; c < m_; ++c) {
                    if (points[b] == points[c]) continue;
                    turns_[(a * m_ + b) * m_ + c] =
                        weight * turnBetween(headings[a * m_ + b], headings[b * m_ + c]);
                }
            }
        }
    }

    std::size_t size() const { return m_; }
    double leg(std::size_t a, std::size_t b) const { return legs_[a * m_ + b]; }
    double turnAt(std::size_t a, std::size_t b, std::size_t c) const { return turns_[(a * m_ + b) * m_ + c]; }

    double metres(const std::vector<std::size_t>& order) const {
        double total = 0;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) total += leg(order[i], order[i + 1]);
        return total;
    }

    double cost(const std::vector<std::size_t>& order) const {
        double total = metres(order);
        for (std::size_t i = 1; i + 1 < order.size(); ++i)
            total += turnAt(order[i - 1], order[i], order[i + 1]);
        return total;
    }

private:
    std::size_t m_;
    std::vector<double> legs_;
    std::vector<double> turns_;
};

// Stops 0 and m−1 and the pinned ones stay at their own index; the others ("free") are placed
// in the remaining positions.
struct Problem {
    const Costs& costs;
    std::vector<bool> pinned;

    std::vector<std::size_t> freeStops() const {
        std::vector<std::size_t> free;
        for (std::size_t i = 0; i < pinned.size(); ++i) {
            if (!pinned[i]) free.push_back(i);
        }
        return free;
    }

    // The whole order with the free stops laid into the free positions in the given order.
    std::vector<std::size_t> layOut(const std::vector<std::size_t>& freeOrder) const {
        std::vector<std::size_t> order(pinned.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < pinned.size(); ++i) order[i] = pinned[i] ? i : freeOrder[next++];
        return order;
    }
};

// Dynamic programming over (set of free stops placed, last stop, the stop before it).
std::vector<std::size_t> solveExact(const Problem& problem) {
    const auto& costs = problem.costs;
    const std::size_t m = costs.size();
    const auto free = problem.freeStops();
    const std::size_t k = free.size();
    if (k == 0) return problem.layOut({});
    const std::size_t none = m;  // "no stop before": the first stop
    const std::size_t width = m + 1;
    const std::size_t masks = std::size_t{1} << k;
    auto index = [&](std::size_t mask, std::size_t last, std::size_t prev) {
        return (mask * m + last) * width + prev;
    };
    std::vector<double> best(masks * m * width, kInfinity);
    std::vector<std::uint32_t> from(best.size(), 0);  // previous state's `prev`, the mask and last follow

    // Positions 0..p filled: p − popcount(mask) pinned positions among 1..p.
    best[index(0, 0, none)] = 0;
    std::vector<std::size_t> states{index(0, 0, none)};
    for (std::size_t position = 1; position < m; ++position) {
        std::vector<std::size_t> nextStates;
        for (const auto state : states) {
            const std::size_t prev = state % width;
            const std::size_t last = (state / width) % m;
            const std::size_t mask = state / width / m;
            auto relax = [&](std::size_t stop, std::size_t newMask) {
                double value = best[state] + costs.leg(last, stop);
                if (prev != none) value += costs.turnAt(prev, last, stop);
                const auto target = index(newMask, stop, last);
                if (best[target] == kInfinity) nextStates.push_back(target);
                if (value < best[target]) {
                    best[target] = value;
                    from[target] = static_cast<std::uint32_t>(prev);
                }
            };
            if (problem.pinned[position]) {
                relax(position, mask);
            } else {
                for (std::size_t f = 0; f < k; ++f) {
                    if (!(mask & (std::size_t{1} << f))) relax(free[f], mask | (std::size_t{1} << f));
                }
            }
        }
        std::sort(nextStates.begin(), nextStates.end());
        states = std::move(nextStates);
    }

    // The final state with the least cost; ties to the smallest state index, for determinism.
    std::size_t bestState = states.front();
    for (const auto state : states) {
        if (best[state] < best[bestState]) bestState = state;
    }
    std::vector<std::size_t> order(m);
    std::size_t state = bestState;
    for (std::size_t position = m; position-- > 0;) {
        const std::size_t prev = state % width;
        const std::size_t last = (state / width) % m;
        std::size_t mask = state / width / m;
        order[position] = last;
        if (position == 0) break;
        const auto f = std::find(free.begin(), free.end(), last);
        if (f != free.end() && !problem.pinned[position]) mask &= ~(std::size_t{1} << (f - free.begin()));
        state = index(mask, prev, from[state]);
    }
    return order;
}

// The free stops by cheapest insertion between the ends, walking distance only.
std::vector<std::size_t> insertionOrder(const Problem& problem) {
    const auto& costs = problem.costs;
    const std::size_t m = costs.size();
    const auto free = problem.freeStops();
    std::vector<std::size_t> tour{0, m - 1};
    std::vector<bool> placed(m, false);
    for (std::size_t round = 0; round < free.size(); ++round) {
        double bestDelta = kInfinity;
        std::size_t bestStop = 0, bestAt = 0;
        for (const auto stop : free) {
            if (placed[stop]) continue;
            for (std::size_t at = 1; at < tour.size(); ++at) {
                const double delta = costs.leg(tour[at - 1], stop) + costs.leg(stop, tour[at]) -
                                     costs.leg(tour[at - 1], tour[at]);
                if (delta < bestDelta) {
                    bestDelta = delta;
                    bestStop = stop;
                    bestAt = at;
                }
            }
        }
        placed[bestStop] = true;
        tour.insert(tour.begin() + static_cast<std::ptrdiff_t>(bestAt), bestStop);
    }
    return {tour.begin() + 1, tour.end() - 1};
}

// The free stops from the first stop on, each time to the nearest one left, turns counted.
std::vector<std::size_t> nearestOrder(const Problem& problem) {
    const auto& costs = problem.costs;
    auto left = problem.freeStops();
    std::vector<std::size_t> order;
    std::size_t prev = 0, last = 0;
    while (!left.empty()) {
        auto best = left.begin();
        double bestCost = kInfinity;
        for (auto it = left.begin(); it != left.end(); ++it) {
            const double value = costs.leg(last, *it) + (order.empty() ? 0 : costs.turnAt(prev, last, *it));
            if (value < bestCost) {
                bestCost = value;
                best = it;
            }
        }
        prev = last;
        last = *best;
        order.push_back(*best);
        left.erase(best);
    }
    return order;
}

// 2-opt (reverse a run), or-opt (move a run of 1 to 3 stops elsewhere, either way round) and
// swaps of two stops on the order of the free stops, each move kept when it lowers the cost,
// sweep after sweep until one changes nothing.
std::vector<std::size_t> improved(const Problem& problem, std::vector<std::size_t> freeOrder, double& cost) {
    const auto& costs = problem.costs;
    const std::size_t m = costs.size();
    // The cost of the whole route with `order` laid into the free positions, without building it.
    auto costOf = [&](const std::vector<std::size_t>& order) {
        double total = 0;
        std::size_t next = 0, prev = 0, last = 0;
        for (std::size_t position = 0; position < m; ++position) {
            const std::size_t stop = problem.pinned[position] ? position : order[next++];
            if (position > 0) total += costs.leg(last, stop);
            if (position > 1) total += costs.turnAt(prev, last, stop);
            prev = last;
            last = stop;
        }
        return total;
    };
    cost = costOf(freeOrder);
    auto keeps = [&](const std::vector<std::size_t>& order) {
        const double value = costOf(order);
        if (value >= cost - 1e-9) return false;
        cost = value;
        return true;
    };
    const std::size_t k = freeOrder.size();
    std::vector<std::size_t> candidate;
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i + 1 < k; ++i) {
            for (std::size_t j = i + 1; j < k; ++j) {
                const auto first = freeOrder.begin() + static_cast<std::ptrdiff_t>(i);
                const auto end = freeOrder.begin() + static_cast<std::ptrdiff_t>(j) + 1;
                std::reverse(first, end);
                if (keeps(freeOrder)) {
                    changed = true;
                } else {
                    std::reverse(first, end);
                }
            }
        }
        for (std::size_t length = 1; length <= 3; ++length) {
            for (std::size_t i = 0; i + length <= k; ++i) {
                for (std::size_t at = 0; at + length <= k; ++at) {
                    for (const bool reversed : {false, true}) {
                        if (at == i && !reversed) continue;
                        // freeOrder without the run [i, i + length), the run put back at `at`.
                        candidate.clear();
                        for (std::size_t p = 0, kept = 0; p < k; ++p) {
                            if (p >= i && p < i + length) continue;
                            if (kept++ == at) {
                                for (std::size_t r = 0; r < length; ++r) {
                                    candidate.push_back(freeOrder[reversed ? i + length - 1 - r : i + r]);
                                }
                            }
                            candidate.push_back(freeOrder[p]);
                        }
                        if (candidate.size() < k) {
                            for (std::size_t r = 0; r < length; ++r) {
                                candidate.push_back(freeOrder[reversed ? i + length - 1 - r : i + r]);
                            }
                        }
                        if (keeps(candidate)) {
                            freeOrder.swap(candidate);
                            changed = true;
                        }
                    }
                }
            }
        }
        for (std::size_t i = 0; i + 1 < k; ++i) {
            for (std::size_t j = i + 2; j < k; ++j) {
                std::swap(freeOrder[i], freeOrder[j]);
                if (keeps(freeOrder)) {
                    changed = true;
                } else {
                    std::swap(freeOrder[i], freeOrder[j]);
                }
            }
        }
    }
    return freeOrder;
}

// Local search from three starts — cheapest insertion, nearest next stop, and the composed
// order — keeping the cheapest result (the earlier start on a tie).
std::vector<std::size_t> solveHeuristic(const Problem& problem) {
    std::vector<std::size_t> best;
    double bestCost = kInfinity;
    for (auto start : {insertionOrder(problem), nearestOrder(problem), problem.freeStops()}) {
        double cost = 0;
        auto order = improved(problem, std::move(start), cost);
        if (cost < bestCost - 1e-9) {
            bestCost = cost;
            best = std::move(order);
        }
    }
    return problem.layOut(best);
}

// The exact tables grow with the square of all stops, pinned ones included; past this many the
// heuristic serves even with few free stops.
constexpr std::size_t kExactMaxStops = 30;

bool solvedExactly(const Problem& problem) {
    return problem.freeStops().size() <= kExactStopsBetweenEnds && problem.pinned.size() <= kExactMaxStops;
}

std::vector<std::size_t> solve(const Problem& problem) {
    return solvedExactly(problem) ? solveExact(problem) : solveHeuristic(problem);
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

    // The places of the route, first and last at the ends, ordered without the tag stops.
    std::vector<std::size_t> placeStops;
    for (std::size_t i = 0; i < m; ++i) {
        if (stops[i].position) placeStops.push_back(i);
    }
    std::vector<LatLng> placePoints;
    for (const auto i : placeStops) placePoints.push_back(*stops[i].position);
    Costs placeCosts(placePoints, chosen, distance);
    std::vector<bool> endsOnly(placeStops.size(), false);
    endsOnly.front() = endsOnly.back() = true;
    std::vector<LatLng> sequence;
    for (const auto i : solve(Problem{placeCosts, endsOnly})) sequence.push_back(placePoints[i]);

    // Each tag stop, in composed order, to the candidate of least detour − weight · rating,
    // inserted where it costs least so that later tag stops see it.
    std::vector<std::string> taken;
    for (const auto& stop : stops) {
        if (stop.placeId) taken.push_back(*stop.placeId);
    }
    const double ratingWeight = chosen.rating / 100.0 * kRatingPointMetres;
    std::vector<LatLng> points(m);
    std::vector<std::optional<std::size_t>> resolved(m);
    for (std::size_t i = 0; i < m; ++i) {
        if (stops[i].position) {
            points[i] = *stops[i].position;
            continue;
        }
        double bestScore = kInfinity;
        std::optional<std::size_t> best;
        std::size_t bestAt = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const auto& candidate = candidates[c];
            if (std::find(candidate.tags.begin(), candidate.tags.end(), stops[i].tag) == candidate.tags.end())
                continue;
            if (std::find(taken.begin(), taken.end(), candidate.id) != taken.end()) continue;
            double detour = kInfinity;
            std::size_t at = 1;
            for (std::size_t s = 1; s < sequence.size(); ++s) {
                const double delta = distance(sequence[s - 1], candidate.position) +
                                     distance(sequence[s], candidate.position) -
                                     distance(sequence[s - 1], sequence[s]);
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

    Costs costs(points, chosen, distance);
    std::vector<bool> pinned(m);
    for (std::size_t i = 0; i < m; ++i) pinned[i] = stops[i].pinned || i == 0 || i == m - 1;
    const Problem problem{costs, pinned};
    const auto order = solve(problem);

    OrderedRoute route;
    route.exact = solvedExactly(problem);
    route.metres = costs.metres(order);
    route.cost = costs.cost(order);
    for (const auto stop : order) route.order.push_back({stop, resolved[stop]});
    return route;
}

double routeCost(const std::vector<LatLng>& points, const Priorities& priorities,
                 const DistanceFn& distance) {
    const double weight = turnWeight(priorities);
    double total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        total += distance(points[i], points[i + 1]);
        if (i > 0) total += weight * turn(points[i - 1], points[i], points[i + 1]);
    }
    return total;
}

DistanceFn straightLineDistance() { return straightLineMetres; }

}  // namespace peregra::geo
