#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LatLng.h"
#include "WalkingGraph.h"

namespace peregra::geo {

struct Priorities;

// Metres that a full turn back at a stop costs at these priorities.
double fullTurnMetres(const Priorities& priorities);

// How sharply the heading changes at a stop, from the headings (radians) of the legs in and out:
// 0 straight on, 1 straight back.
double turnShare(double headingIn, double headingOut);

// The order of one route's stops, over costs computed once: stop i keeps position i when it is
// pinned (the first and the last always are), the others ("free") fill the remaining positions.
// An order costs
//   Σ leg metres + Σ over inner stops  angle priority / 100 · 400 m · (1 − cos θ) / 2,
// θ the change of heading at the stop along the straight lines between the stops.
// Orders are whole: element i is the stop at position i.
//
// Immutable once made; the solvers may run on several threads at once.
class OrderingProblem {
public:
    // The most free stops ordered exactly: the tables hold about 2^k · k² / 2 costs (3 MB at 13).
    static constexpr std::size_t kMaxExactFree = 13;

    OrderingProblem(const std::vector<LatLng>& points, std::vector<bool> pinned, const Priorities& priorities,
                    const DistanceFn& distance);

    std::size_t size() const { return m_; }
    bool pinned(std::size_t stop) const { return pinned_[stop]; }
    // The free stops in composed order; also the positions they may take.
    const std::vector<std::size_t>& freeStops() const { return free_; }

    double leg(std::size_t a, std::size_t b) const { return legs_[a * m_ + b]; }
    // What the turn at b costs coming from a and going on to c.
    double turnAt(std::size_t a, std::size_t b, std::size_t c) const { return turns_[(a * m_ + b) * m_ + c]; }
    double metres(const std::vector<std::size_t>& order) const;
    double cost(const std::vector<std::size_t>& order) const;

    // The whole order with the free stops laid into the free positions in the given order.
    std::vector<std::size_t> layOut(const std::vector<std::size_t>& freeOrder) const;

    // The least-cost order by dynamic programming over (set of free stops placed, last stop, the
    // stop before it); up to kMaxExactFree free stops (with more, an empty order). Among orders
    // of equal cost the first found wins, scanning stops by their composed index, so the answer
    // is reproducible.
    std::vector<std::size_t> exact() const;

    // Local search from three starts — cheapest insertion (walking distance only), the nearest
    // next stop (turns counted) and the composed order — the cheapest result (the earlier start
    // on a tie) then given search()'s rounds of rearrangement with a fixed seed. Deterministic.
    std::vector<std::size_t> heuristic() const;

    // The search itself from the free stops in `freeStart` order: 2-opt (reverse a run), or-opt
    // (move a run of 1–3 stops, either way round) and swaps of two stops until none improves,
    // then rounds of a small random rearrangement (seeded by `seed`) followed by the same
    // improvement, kept when cheaper. The same arguments give the same answer.
    std::vector<std::size_t> search(std::vector<std::size_t> freeStart, std::uint64_t seed) const;

    // Random rearrangements that search() tries for this problem.
    std::size_t searchRounds() const;

    // How far the search's reckoning of a move's cost strays, at most, from the cost of the order
    // the move makes, over every move it would try from `freeOrder`: rounding only, unless its
    // sums are wrong. For tests.
    double moveCostError(const std::vector<std::size_t>& freeOrder) const;

private:
    std::vector<std::size_t> insertionStart() const;
    std::vector<std::size_t> nearestStart() const;

    std::size_t m_;
    std::vector<bool> pinned_;
    std::vector<std::size_t> free_;
    std::vector<double> legs_;
    std::vector<double> turns_;
};

}  // namespace peregra::geo
