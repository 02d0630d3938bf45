#include "OrderingProblem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <limits>
#include <utility>

#include "RouteOrdering.h"

namespace peregra::geo {

namespace {

constexpr double kFullTurnMetres = 400;  // a full turn back at angle priority 100
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A move must save more than this many metres to count: well above the rounding of sums of a
// few hundred legs, far below anything a walker would notice.
constexpr double kImprovement = 1e-7;
// Seeds the heuristic's own search, so that its answers are reproducible.
constexpr std::uint64_t kHeuristicSeed = 0x9e3779b97f4a7c15ull;
constexpr std::uint8_t kPinnedBefore = 0xff;  // "the stop before is the pinned one" in the exact tables

// By value, so that running minima stay in registers.
inline double lesser(double a, double b) { return b < a ? b : a; }

// A small generator of our own (splitmix64), so that a seed gives the same draws everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform enough in [0, n) for n far below 2^32.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// The local search over one problem's free order. Moves are described as runs of the current
// free order ("slots") laid one after another over the slots lo..hi; everything outside stays.
// Costs of a candidate come from prefix sums over the current order: in constant time when no
// pinned stop sits among the positions the move touches, else by walking that stretch.
class LocalSearch {
public:
    struct Run {
        std::size_t first = 0, last = 0;  // slots of the current free order, first ≤ last
        bool reversed = false;
    };

    explicit LocalSearch(const OrderingProblem& problem)
        : p_(problem),
          m_(problem.size()),
          k_(problem.freeStops().size()),
          tour_(m_),
          slotOf_(m_, 0),
          legPre_(m_, 0),
          forwardPre_(m_ + 1, 0),
          backwardPre_(m_ + 1, 0),
          queued_(m_, false) {
        for (std::size_t i = 0; i < m_; ++i) tour_[i] = i;
    }

    void load(const std::vector<std::size_t>& freeOrder) {
        clearQueue();
        slots_ = freeOrder;
        for (std::size_t s = 0; s < k_; ++s) {
            tour_[position(s)] = slots_[s];
            slotOf_[slots_[s]] = s;
        }
        rebuild(0);
    }

    double cost() const { return cost_; }
    const std::vector<std::size_t>& freeOrder() const { return slots_; }

    // Every stop queued, then descend().
    void descendFromAll() {
        for (const auto stop : slots_) enqueue(stop);
        descend();
    }

    // The best improving move of each queued stop until the queue is empty; a stop whose
    // neighbours change is queued again, the others are left alone.
    void descend() {
        while (!queue_.empty()) {
            const std::size_t stop = queue_.front();
            queue_.pop_front();
            queued_[stop] = false;
            if (improveAround(slotOf_[stop])) enqueue(stop);
        }
    }

    // Swaps two short neighbouring runs (a double bridge kept local), changing three legs at once,
    // which no single move of the descent does; queues the stops around the change.
    void kick(Random& random) {
        clearQueue();
        if (k_ < 3) return;
        const std::size_t longest = std::max<std::size_t>(1, std::min<std::size_t>(k_ / 3, 6));
        const std::size_t lengthB = 1 + random.below(longest);
        const std::size_t lengthC = 1 + random.below(longest);
        if (lengthB + lengthC > k_) return;
        const std::size_t start = random.below(k_ - lengthB - lengthC + 1);
        const Run runs[] = {{start + lengthB, start + lengthB + lengthC - 1, false},
                            {start, start + lengthB - 1, false}};
        apply(start, start + lengthB + lengthC - 1, runs, 2);
        enqueueAround(start, start + lengthB + lengthC - 1, runs, 2);
    }

    // The largest difference, over every move from the current order, between the cost the
    // search reckons for the move and the cost of the order it makes.
    double largestMoveError() {
        double largest = 0;
        for (std::size_t slot = 0; slot < k_; ++slot) {
            forEachMove(slot, kInfinity, [&](double value, std::size_t lo, std::size_t, const Run* runs, std::size_t count) {
                lay(runs, count);
                auto order = slots_;
                std::copy(laid_.begin(), laid_.end(), order.begin() + static_cast<std::ptrdiff_t>(lo));
                largest = std::max(largest, std::abs(value - p_.cost(p_.layOut(order))));
            });
        }
        return largest;
    }

private:
    std::size_t position(std::size_t slot) const { return p_.freeStops()[slot]; }

    void clearQueue() {
        for (const auto stop : queue_) queued_[stop] = false;
        queue_.clear();
    }

    void enqueue(std::size_t stop) {
        if (queued_[stop]) return;
        queued_[stop] = true;
        queue_.push_back(stop);
    }

    double forwardTurn(std::size_t at) const {
        return at == 0 || at + 1 >= m_ ? 0 : p_.turnAt(tour_[at - 1], tour_[at], tour_[at + 1]);
    }
    double backwardTurn(std::size_t at) const {
        return at == 0 || at + 1 >= m_ ? 0 : p_.turnAt(tour_[at + 1], tour_[at], tour_[at - 1]);
    }

    // Prefix sums from position `from` on (the ones before it are still right).
    void rebuild(std::size_t from) {
        from = std::max<std::size_t>(from, 1);
        for (std::size_t i = from; i < m_; ++i) legPre_[i] = legPre_[i - 1] + p_.leg(tour_[i - 1], tour_[i]);
        for (std::size_t i = from - 1; i < m_; ++i) {
            forwardPre_[i + 1] = forwardPre_[i] + forwardTurn(i);
            backwardPre_[i + 1] = backwardPre_[i] + backwardTurn(i);
        }
        cost_ = legPre_[m_ - 1] + forwardPre_[m_];
    }

    // Slots lo..hi hold consecutive positions: no pinned stop between them.
    bool contiguous(std::size_t lo, std::size_t hi) const { return position(hi) - position(lo) == hi - lo; }

    // The costs of moves over consecutive positions (no pinned stop among them): each move
    // changes a few legs, the turns next to them, and for a reversed stretch its inner turns,
    // which the backward sums hold. Each gives the total cost after the move.
    std::size_t at(std::size_t position) const { return tour_[position]; }
    double legOf(std::size_t a, std::size_t b) const { return p_.leg(tour_[a], tour_[b]); }
    // The turn at the stop at position `where` had it the stops `from` and `to` around it (stops).
    double turnOf(std::size_t from, std::size_t where, std::size_t to) const {
        return where == 0 || where + 1 >= m_ ? 0 : p_.turnAt(from, tour_[where], to);
    }
    double turnHere(std::size_t where) const { return forwardPre_[where + 1] - forwardPre_[where]; }
    // The inner turns of positions r..e (those strictly inside), as they are or reversed.
    double innerTurns(std::size_t r, std::size_t e, bool reversed) const {
        if (e < r + 2) return 0;
        const auto& sums = reversed ? backwardPre_ : forwardPre_;
        return sums[e] - sums[r + 1];
    }

    // Positions a..b reversed, 1 ≤ a < b ≤ m − 2.
    double reversal(std::size_t a, std::size_t b) const {
        double d = legOf(a - 1, b) + legOf(a, b + 1) - legOf(a - 1, a) - legOf(b, b + 1);
        d -= turnHere(a - 1) + turnHere(a) + turnHere(b) + turnHere(b + 1) + innerTurns(a, b, false);
        d += (a >= 2 ? turnOf(at(a - 2), a - 1, at(b)) : 0) + turnOf(at(a - 1), b, at(b - 1)) +
             turnOf(at(a + 1), a, at(b + 1)) + (b + 2 < m_ ? turnOf(at(a), b + 1, at(b + 2)) : 0) +
             innerTurns(a, b, true);
        return cost_ + d;
    }

    // Positions r..e moved behind position y (e < y ≤ m − 2), reversed or not.
    double moveForward(std::size_t r, std::size_t e, std::size_t y, bool reversed) const {
        const std::size_t p = r - 1, n = e + 1, q = y + 1;
        const std::size_t first = reversed ? e : r, last = reversed ? r : e;  // positions, in the new order
        const bool single = r == e;
        double d = legOf(p, n) + legOf(y, first) + legOf(last, q) - legOf(p, r) - legOf(e, n) - legOf(y, q);
        d -= turnHere(p) + turnHere(r) + (single ? 0 : turnHere(e)) + turnHere(n) + (y != n ? turnHere(y) : 0) +
             turnHere(q) + innerTurns(r, e, false);
        d += (p >= 1 ? turnOf(at(p - 1), p, at(n)) : 0) + turnOf(at(p), n, at(n < y ? n + 1 : first)) +
             (y != n ? turnOf(at(y - 1), y, at(first)) : 0) +
             turnOf(at(y), first, at(single ? q : (reversed ? e - 1 : r + 1))) +
             (single ? 0 : turnOf(at(reversed ? r + 1 : e - 1), last, at(q))) +
             (q + 1 < m_ ? turnOf(at(last), q, at(q + 1)) : 0) + innerTurns(r, e, reversed);
        return cost_ + d;
    }

    // Positions r..e moved before position x (1 ≤ x < r), reversed or not.
    double moveBackward(std::size_t r, std::size_t e, std::size_t x, bool reversed) const {
        const std::size_t w = x - 1, p = r - 1, n = e + 1;
        const std::size_t first = reversed ? e : r, last = reversed ? r : e;
        const bool single = r == e;
        double d = legOf(w, first) + legOf(last, x) + legOf(p, n) - legOf(w, x) - legOf(p, r) - legOf(e, n);
        d -= turnHere(w) + turnHere(x) + (p != x ? turnHere(p) : 0) + turnHere(r) + (single ? 0 : turnHere(e)) +
             turnHere(n) + innerTurns(r, e, false);
        d += (w >= 1 ? turnOf(at(w - 1), w, at(first)) : 0) +
             turnOf(at(w), first, at(single ? x : (reversed ? e - 1 : r + 1))) +
             (single ? 0 : turnOf(at(reversed ? r + 1 : e - 1), last, at(x))) +
             turnOf(at(last), x, at(x < p ? x + 1 : n)) + (p != x ? turnOf(at(p - 1), p, at(n)) : 0) +
             (n + 1 < m_ ? turnOf(at(p), n, at(n + 1)) : 0) + innerTurns(r, e, reversed);
        return cost_ + d;
    }

    // What taking positions r..e out (and closing the gap) changes, when the run is then put
    // back reversed or not somewhere that leaves its neighbours' other neighbours alone.
    double takenOut(std::size_t r, std::size_t e, bool reversed) const {
        const std::size_t p = r - 1, n = e + 1;
        double d = legOf(p, n) - legOf(p, r) - legOf(e, n);
        d -= turnHere(p) + turnHere(r) + (r == e ? 0 : turnHere(e)) + turnHere(n) + innerTurns(r, e, false);
        d += (p >= 1 ? turnOf(at(p - 1), p, at(n)) : 0) + (n + 1 < m_ ? turnOf(at(p), n, at(n + 1)) : 0) +
             innerTurns(r, e, reversed);
        return d;
    }

    // What putting the run r..e (reversed or not) between positions u and u + 1 changes; the two
    // are neither in the run nor next to it. In two parts: the legs and the turns lost, which
    // is the least it can change as turns cost nothing or more, and then the turns made.
    double putInAtLeast(std::size_t r, std::size_t e, bool reversed, std::size_t u) const {
        const std::size_t v = u + 1;
        const std::size_t first = reversed ? e : r, last = reversed ? r : e;
        return legOf(u, first) + legOf(last, v) - legOf(u, v) - turnHere(u) - turnHere(v);
    }
    double putInTurns(std::size_t r, std::size_t e, bool reversed, std::size_t u) const {
        const std::size_t v = u + 1;
        const std::size_t first = reversed ? e : r, last = reversed ? r : e;
        const bool single = r == e;
        return (u >= 1 ? turnOf(at(u - 1), u, at(first)) : 0) +
             turnOf(at(u), first, at(single ? v : (reversed ? e - 1 : r + 1))) +
             (single ? 0 : turnOf(at(reversed ? r + 1 : e - 1), last, at(v))) +
             (v + 1 < m_ ? turnOf(at(last), v, at(v + 1)) : 0);
    }

    // The stops at positions i and j swapped, j ≥ i + 2.
    double exchange(std::size_t i, std::size_t j) const {
        const bool oneBetween = j == i + 2;
        double d = legOf(i - 1, j) + legOf(j, i + 1) + legOf(j - 1, i) + legOf(i, j + 1) - legOf(i - 1, i) -
                   legOf(i, i + 1) - legOf(j - 1, j) - legOf(j, j + 1);
        d -= turnHere(i - 1) + turnHere(i) + turnHere(i + 1) + (oneBetween ? 0 : turnHere(j - 1)) + turnHere(j) +
             turnHere(j + 1);
        d += (i >= 2 ? turnOf(at(i - 2), i - 1, at(j)) : 0) + turnOf(at(i - 1), j, at(i + 1)) +
             turnOf(at(j), i + 1, at(oneBetween ? i : i + 2)) + (oneBetween ? 0 : turnOf(at(j - 2), j - 1, at(i))) +
             turnOf(at(j - 1), i, at(j + 1)) + (j + 2 < m_ ? turnOf(at(i), j + 1, at(j + 2)) : 0);
        return cost_ + d;
    }

    // With pinned stops among the free ones a run does not keep its neighbours, so the stretch of
    // positions the move touches is walked stop by stop.
    double evaluateAcrossPins(std::size_t lo, std::size_t hi, const Run* runs, std::size_t count) {
        // The positions from..to change their legs or turns; the window holds them as they
        // would be, with one unchanged stop more on either side where there is one.
        const std::size_t from = position(lo) - 1, to = position(hi) + 1;
        const std::size_t first = from > 0 ? from - 1 : 0, last = std::min(to + 1, m_ - 1);
        window_.assign(tour_.begin() + static_cast<std::ptrdiff_t>(first),
                       tour_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        std::size_t slot = lo;
        for (std::size_t r = 0; r < count; ++r) {
            const Run& run = runs[r];
            for (std::size_t i = 0; i <= run.last - run.first; ++i)
                window_[position(slot++) - first] = slots_[run.reversed ? run.last - i : run.first + i];
        }
        auto stop = [&](std::size_t where) { return window_[where - first]; };
        double fresh = 0;
        for (std::size_t i = from; i < to; ++i) fresh += p_.leg(stop(i), stop(i + 1));
        for (std::size_t i = std::max<std::size_t>(from, 1); i <= to && i + 1 < m_; ++i)
            fresh += p_.turnAt(stop(i - 1), stop(i), stop(i + 1));
        const double old = legPre_[to] - legPre_[from] + forwardPre_[to + 1] - forwardPre_[from];
        return cost_ - old + fresh;
    }

    // The stops of `runs` one after another, into laid_.
    void lay(const Run* runs, std::size_t count) {
        laid_.clear();
        for (std::size_t r = 0; r < count; ++r) {
            const Run& run = runs[r];
            for (std::size_t i = 0; i <= run.last - run.first; ++i)
                laid_.push_back(slots_[run.reversed ? run.last - i : run.first + i]);
        }
    }

    void apply(std::size_t lo, std::size_t hi, const Run* runs, std::size_t count) {
        lay(runs, count);
        for (std::size_t s = lo; s <= hi; ++s) {
            slots_[s] = laid_[s - lo];
            slotOf_[slots_[s]] = s;
            tour_[position(s)] = slots_[s];
        }
        rebuild(position(lo));
    }

    // Queues the stops whose neighbours `runs` laid over lo..hi changed: they may move again.
    void enqueueAround(std::size_t lo, std::size_t hi, const Run* runs, std::size_t count) {
        if (lo > 0) enqueue(slots_[lo - 1]);
        if (hi + 1 < k_) enqueue(slots_[hi + 1]);
        std::size_t slot = lo;
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t length = runs[r].last - runs[r].first + 1;
            enqueue(slots_[slot]);
            enqueue(slots_[slot + length - 1]);
            slot += length;
        }
    }

    // Every move that has the stop at `slot` at one of its ends, with the total cost it would give:
    // visit(cost, lo, hi, runs, count); moves that cannot cost less than `bound` may be left out.
    template <class Visit>
    void forEachMove(std::size_t slot, const double& bound, Visit&& visit) {
        // Where no pinned stop sits among the positions a move touches, each kind of move has
        // its own few terms; across pinned stops the general walk serves.
        // 2-opt: reverse the stretch from this stop to another.
        for (std::size_t other = 0; other < k_; ++other) {
            if (other == slot) continue;
            const std::size_t lo = std::min(slot, other), hi = std::max(slot, other);
            const Run runs[] = {{lo, hi, true}};
            visit(contiguous(lo, hi) ? reversal(position(lo), position(hi)) : evaluateAcrossPins(lo, hi, runs, 1),
                  lo, hi, runs, 1);
        }
        // Or-opt: a run of 1–3 stops beginning or ending here, moved elsewhere either way round.
        for (std::size_t length = 1; length <= 3 && length <= k_; ++length) {
            for (const bool endsHere : {false, true}) {
                if (length == 1 && endsHere) continue;
                if (endsHere ? slot + 1 < length : slot + length > k_) continue;
                const std::size_t first = endsHere ? slot + 1 - length : slot, last = first + length - 1;
                const std::size_t r = position(first), e = position(last);
                for (const bool reversed : {false, true}) {
                    if (length == 1 && reversed) continue;
                    // Away from the run's own neighbours, taking it out and putting it in add up.
                    const double out = contiguous(first, last) ? takenOut(r, e, reversed) : 0;
                    for (std::size_t to = last + 1; to < k_; ++to) {  // behind the stop at slot `to`
                        const Run runs[] = {{last + 1, to, false}, {first, last, reversed}};
                        const std::size_t y = position(to);
                        double value = 0;
                        if (!contiguous(first, to)) {
                            value = evaluateAcrossPins(first, to, runs, 2);
                        } else if (to == last + 1) {
                            value = moveForward(r, e, y, reversed);
                        } else {
                            const double least = out + putInAtLeast(r, e, reversed, y);
                            if (cost_ + least >= bound) continue;
                            value = cost_ + (least + putInTurns(r, e, reversed, y));
                        }
                        visit(value, first, to, runs, 2);
                    }
                    for (std::size_t to = 0; to < first; ++to) {  // before the stop at slot `to`
                        const Run runs[] = {{first, last, reversed}, {to, first - 1, false}};
                        const std::size_t x = position(to);
                        double value = 0;
                        if (!contiguous(to, last)) {
                            value = evaluateAcrossPins(to, last, runs, 2);
                        } else if (to + 1 == first) {
                            value = moveBackward(r, e, x, reversed);
                        } else {
                            const double least = out + putInAtLeast(r, e, reversed, x - 1);
                            if (cost_ + least >= bound) continue;
                            value = cost_ + (least + putInTurns(r, e, reversed, x - 1));
                        }
                        visit(value, to, last, runs, 2);
                    }
                }
            }
        }
        // Swap this stop with another that is not its neighbour.
        for (std::size_t other = 0; other < k_; ++other) {
            if (other + 1 >= slot && other <= slot + 1) continue;
            const std::size_t lo = std::min(slot, other), hi = std::max(slot, other);
            const Run runs[] = {{hi, hi, false}, {lo + 1, hi - 1, false}, {lo, lo, false}};
            visit(contiguous(lo, hi) ? exchange(position(lo), position(hi)) : evaluateAcrossPins(lo, hi, runs, 3),
                  lo, hi, runs, 3);
        }
    }

    // Tries every move that has the stop at `slot` at one of its ends and makes the cheapest one
    // that saves anything; says whether it made one.
    bool improveAround(std::size_t slot) {
        double best = cost_ - kImprovement;
        Run bestRuns[3];
        std::size_t bestCount = 0, bestLo = 0, bestHi = 0;
        forEachMove(slot, best, [&](double value, std::size_t lo, std::size_t hi, const Run* runs, std::size_t count) {
            if (value >= best) return;
            best = value;
            std::copy(runs, runs + count, bestRuns);
            bestCount = count;
            bestLo = lo;
            bestHi = hi;
        });
        if (bestCount == 0) return false;
        const double before = cost_;
        const std::vector<std::size_t> kept(slots_.begin() + static_cast<std::ptrdiff_t>(bestLo),
                                            slots_.begin() + static_cast<std::ptrdiff_t>(bestHi) + 1);
        apply(bestLo, bestHi, bestRuns, bestCount);
        if (cost_ < before) {
            enqueueAround(bestLo, bestHi, bestRuns, bestCount);
            return true;
        }
        // Rounding made the move look better than it is: take it back, queueing nothing, so
        // that no stop tries it again.
        for (std::size_t s = bestLo; s <= bestHi; ++s) {
            slots_[s] = kept[s - bestLo];
            slotOf_[slots_[s]] = s;
            tour_[position(s)] = slots_[s];
        }
        rebuild(position(bestLo));
        return false;
    }

    const OrderingProblem& p_;
    std::size_t m_, k_;
    std::vector<std::size_t> slots_;   // slot → stop
    std::vector<std::size_t> tour_;    // position → stop
    std::vector<std::size_t> slotOf_;  // free stop → slot
    // Over positions: legs before position i; turns at positions before i, forward and backward.
    std::vector<double> legPre_, forwardPre_, backwardPre_;
    double cost_ = 0;
    std::deque<std::size_t> queue_;
    std::vector<bool> queued_;
    std::vector<std::size_t> laid_, window_;
};

// Rounds of rearrangement and descent from the local optimum in `search`, the cheapest kept.
void iterate(LocalSearch& search, std::size_t rounds, std::uint64_t seed) {
    Random random(seed);
    auto best = search.freeOrder();
    double bestCost = search.cost();
    for (std::size_t round = 0; round < rounds; ++round) {
        search.kick(random);
        search.descend();
        if (search.cost() < bestCost - kImprovement) {
            best = search.freeOrder();
            bestCost = search.cost();
        } else {
            search.load(best);
        }
    }
}

}  // namespace

double fullTurnMetres(const Priorities& priorities) { return priorities.angle / 100.0 * kFullTurnMetres; }

double turnShare(double headingIn, double headingOut) { return (1 - std::cos(headingOut - headingIn)) / 2; }

OrderingProblem::OrderingProblem(const std::vector<LatLng>& points, std::vector<bool> pinned,
                                 const Priorities& priorities, const DistanceFn& distance)
    : m_(points.size()), pinned_(std::move(pinned)), legs_(m_ * m_, 0), turns_(m_ * m_ * m_, 0) {
    pinned_.resize(m_, false);
    if (m_ > 0) pinned_.front() = pinned_.back() = true;
    for (std::size_t i = 0; i < m_; ++i) {
        if (!pinned_[i]) free_.push_back(i);
    }
    std::vector<double> headings(m_ * m_, 0);
    for (std::size_t i = 0; i < m_; ++i) {
        for (std::size_t j = 0; j < m_; ++j) {
            if (i < j) legs_[i * m_ + j] = legs_[j * m_ + i] = distance(points[i], points[j]);
            headings[i * m_ + j] = bearingRadians(points[i], points[j]);
        }
    }
    const double weight = fullTurnMetres(priorities);
    for (std::size_t a = 0; a < m_; ++a) {
        for (std::size_t b = 0; b < m_; ++b) {
            if (points[a] == points[b]) continue;
            for (std::size_t c = 0; c < m_; ++c) {
                if (points[b] == points[c]) continue;
                turns_[(a * m_ + b) * m_ + c] = weight * turnShare(headings[a * m_ + b], headings[b * m_ + c]);
            }
        }
    }
}

double OrderingProblem::metres(const std::vector<std::size_t>& order) const {
    double total = 0;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) total += leg(order[i], order[i + 1]);
    return total;
}

double OrderingProblem::cost(const std::vector<std::size_t>& order) const {
    double total = metres(order);
    for (std::size_t i = 1; i + 1 < order.size(); ++i) total += turnAt(order[i - 1], order[i], order[i + 1]);
    return total;
}

std::vector<std::size_t> OrderingProblem::layOut(const std::vector<std::size_t>& freeOrder) const {
    std::vector<std::size_t> order(m_);
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_; ++i) order[i] = pinned_[i] ? i : freeOrder[next++];
    return order;
}

// Slot c is the c-th free position, free_[c]. A state is "slots 0..c filled": the set of free
// stops placed (bit f for free_[f]), the last one and the one before it. When the position
// before slot c is pinned, the stop before is that pinned stop and one entry per last stop
// serves; otherwise the one before is a free stop of the set. Entries are packed by the ranks of
// the stops among the set's bits, so the tables hold about 2^k · k² / 2 values. Only costs are
// kept: the way back is found again from them, taking the first stop (by composed index) whose
// way in gives the least cost, as the scan forward would have.
std::vector<std::size_t> OrderingProblem::exact() const {
    const std::size_t k = free_.size();
    if (k == 0) return layOut({});
    if (k > kMaxExactFree) return {};
    using Mask = std::uint32_t;
    const Mask full = (Mask{1} << k) - 1;
    auto bit = [](std::size_t f) { return Mask{1} << f; };
    auto bitsOf = [](Mask mask, std::size_t* out) {
        std::size_t n = 0;
        for (; mask; mask &= mask - 1) out[n++] = static_cast<std::size_t>(std::countr_zero(mask));
        return n;
    };
    std::vector<bool> pinnedBefore(k);
    for (std::size_t c = 0; c < k; ++c) pinnedBefore[c] = c == 0 || free_[c - 1] + 1 != free_[c];
    auto width = [&](std::size_t c) { return pinnedBefore[c] ? std::size_t{1} : c + 1; };

    // The fixed cost of the pinned positions from..to: their legs and the turns strictly inside.
    auto chain = [&](std::size_t from, std::size_t to) {
        double total = 0;
        for (std::size_t i = from; i < to; ++i) total += leg(i, i + 1);
        for (std::size_t i = from + 1; i < to; ++i) total += turnAt(i - 1, i, i + 1);
        return total;
    };
    std::vector<double> gapCost(k, 0);  // the pinned positions between slot c − 1 and slot c
    for (std::size_t c = 1; c < k; ++c) {
        if (free_[c - 1] + 1 < free_[c]) gapCost[c] = chain(free_[c - 1] + 1, free_[c] - 1);
    }
    std::vector<double> legFree(k * k), turnFree(k * k * k);  // turnFree[(a·k + s)·k + b]: b, a, s
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t s = 0; s < k; ++s) {
            legFree[a * k + s] = leg(free_[a], free_[s]);
            for (std::size_t b = 0; b < k; ++b) turnFree[(a * k + s) * k + b] = turnAt(free_[b], free_[a], free_[s]);
        }
    }

    thread_local std::vector<std::uint32_t> base;
    thread_local std::vector<double> best;
    base.assign(std::size_t{full} + 1, 0);
    std::size_t entries = 0;
    for (Mask mask = 1; mask <= full; ++mask) {
        const auto n = static_cast<std::size_t>(std::popcount(mask));
        base[mask] = static_cast<std::uint32_t>(entries);
        entries += n * width(n - 1);
    }
    if (best.size() < entries) best.resize(entries);

    // Into slot c after the set `earlier` (listed in `others`), from its state whose last stop
    // is others[ia], going on to `next`: the least cost and the stop before others[ia] it takes.
    auto wayIn = [&](std::size_t c, Mask earlier, const std::size_t* others, std::size_t count, std::size_t ia,
                     std::size_t next) {
        const double* row = &best[base[earlier] + ia * width(c - 1)];
        const std::size_t a = free_[others[ia]];
        if (pinnedBefore[c - 1]) return std::pair(row[0] + turnAt(free_[c - 1] - 1, a, next), kPinnedBefore);
        double least = kInfinity;
        std::size_t leastB = 0;
        for (std::size_t ib = 0; ib < count; ++ib) {
            if (ib == ia) continue;
            const double v = row[ib] + turnAt(free_[others[ib]], a, next);
            if (v < least) {
                least = v;
                leastB = others[ib];
            }
        }
        return std::pair(least, static_cast<std::uint8_t>(leastB));
    };
    // Slot c with stop s after pinned stops: the cost of reaching them from others[ia] and the
    // turn at the first of them.
    auto overPins = [&](std::size_t c, Mask earlier, const std::size_t* others, std::size_t count, std::size_t ia,
                        std::size_t s) {
        const std::size_t gapFrom = free_[c - 1] + 1, gapTo = free_[c] - 1;
        const std::size_t a = free_[others[ia]];
        return wayIn(c, earlier, others, count, ia, gapFrom).first + leg(a, gapFrom) +
               turnAt(a, gapFrom, gapFrom < gapTo ? gapFrom + 1 : free_[s]);
    };

    const std::size_t head = free_[0] - 1;  // the last pinned position before slot 0
    const double headCost = chain(0, head);
    std::size_t bits[kMaxExactFree];    // the free stops of the set, ascending
    std::size_t others[kMaxExactFree];  // the same without the last stop
    for (Mask mask = 1; mask <= full; ++mask) {
        const std::size_t n = bitsOf(mask, bits);
        const std::size_t c = n - 1, w = width(c);
        if (n == 1) {
            best[base[mask]] = headCost + leg(head, free_[bits[0]]) + (head > 0 ? turnAt(head - 1, head, free_[bits[0]]) : 0);
            continue;
        }
        const std::size_t count = n - 1;
        for (std::size_t is = 0; is < n; ++is) {
            const std::size_t s = bits[is];
            const Mask earlier = mask ^ bit(s);
            for (std::size_t j = 0, o = 0; j < n; ++j) {
                if (j != is) others[o++] = bits[j];
            }
            if (pinnedBefore[c]) {
                // Pinned stops between slot c − 1 and s: one entry, the stop before s pinned.
                double value = kInfinity;
                for (std::size_t ia = 0; ia < count; ++ia) value = std::min(value, overPins(c, earlier, others, count, ia, s));
                const std::size_t gapTo = free_[c] - 1;
                best[base[mask] + is] = value +
                                        (free_[c - 1] + 1 < gapTo ? gapCost[c] + turnAt(gapTo - 1, gapTo, free_[s]) : 0) +
                                        leg(gapTo, free_[s]);
                continue;
            }
            // Slot c follows slot c − 1 directly: an entry for each a before s.
            double* out = &best[base[mask] + is * w];
            out[is] = kInfinity;  // a stop is never its own predecessor; read as "no way"
            const double* rows = &best[base[earlier]];
            const std::size_t widthBefore = width(c - 1);
            for (std::size_t ia = 0; ia < count; ++ia) {
                const std::size_t a = others[ia];
                double least;
                if (pinnedBefore[c - 1]) {
                    least = wayIn(c, earlier, others, count, ia, free_[s]).first;
                } else {
                    // The hot loop: row[ia] is the infinite entry, so no stop needs skipping,
                    // and four running minima keep the additions independent.
                    const double* row = rows + ia * widthBefore;
                    const double* turns = &turnFree[(a * k + s) * k];
                    double m0 = kInfinity, m1 = kInfinity, m2 = kInfinity, m3 = kInfinity;
                    std::size_t ib = 0;
                    for (; ib + 4 <= count; ib += 4) {
                        m0 = lesser(m0, row[ib] + turns[others[ib]]);
                        m1 = lesser(m1, row[ib + 1] + turns[others[ib + 1]]);
                        m2 = lesser(m2, row[ib + 2] + turns[others[ib + 2]]);
                        m3 = lesser(m3, row[ib + 3] + turns[others[ib + 3]]);
                    }
                    for (; ib < count; ++ib) m0 = lesser(m0, row[ib] + turns[others[ib]]);
                    least = lesser(lesser(m0, m1), lesser(m2, m3));
                }
                out[ia < is ? ia : ia + 1] = least + legFree[a * k + s];
            }
        }
    }

    // On from the last slot over the pinned positions to the end.
    const std::size_t tail = free_[k - 1] + 1;
    const double tailCost = chain(tail, m_ - 1);
    const std::size_t lastWidth = width(k - 1);
    const std::size_t n = bitsOf(full, bits);
    double least = kInfinity;
    std::size_t lastS = 0;
    std::uint8_t lastB = kPinnedBefore;
    for (std::size_t is = 0; is < n; ++is) {
        const std::size_t s = bits[is];
        const double onward = leg(free_[s], tail) + (tail + 1 < m_ ? turnAt(free_[s], tail, tail + 1) + tailCost : 0);
        const double* row = &best[base[full] + is * lastWidth];
        if (pinnedBefore[k - 1]) {
            const double v = row[0] + turnAt(free_[k - 1] - 1, free_[s], tail) + onward;
            if (v < least) {
                least = v;
                lastS = s;
                lastB = kPinnedBefore;
            }
            continue;
        }
        for (std::size_t ib = 0; ib < n; ++ib) {
            if (ib == is) continue;
            const double v = row[ib] + turnAt(free_[bits[ib]], free_[s], tail) + onward;
            if (v < least) {
                least = v;
                lastS = s;
                lastB = static_cast<std::uint8_t>(bits[ib]);
            }
        }
    }

    // Back from the best final state, slot by slot.
    std::vector<std::size_t> freeOrder(k);
    Mask mask = full;
    std::size_t s = lastS;
    std::uint8_t before = lastB;
    for (std::size_t c = k; c-- > 0;) {
        freeOrder[c] = free_[s];
        if (c == 0) break;
        const Mask earlier = mask ^ bit(s);
        const std::size_t count = bitsOf(earlier, others);
        std::size_t ia = 0;
        if (pinnedBefore[c]) {
            double value = kInfinity;
            for (std::size_t i = 0; i < count; ++i) {
                const double v = overPins(c, earlier, others, count, i, s);
                if (v < value) {
                    value = v;
                    ia = i;
                }
            }
            before = wayIn(c, earlier, others, count, ia, free_[c - 1] + 1).second;
        } else {
            while (others[ia] != before) ++ia;
            before = wayIn(c, earlier, others, count, ia, free_[s]).second;
        }
        mask = earlier;
        s = others[ia];
    }
    return layOut(freeOrder);
}

std::vector<std::size_t> OrderingProblem::insertionStart() const {
    std::vector<std::size_t> tour{0, m_ - 1};
    std::vector<bool> placed(m_, false);
    for (std::size_t round = 0; round < free_.size(); ++round) {
        double bestDelta = kInfinity;
        std::size_t bestStop = 0, bestAt = 0;
        for (const auto stop : free_) {
            if (placed[stop]) continue;
            for (std::size_t at = 1; at < tour.size(); ++at) {
                const double delta = leg(tour[at - 1], stop) + leg(stop, tour[at]) - leg(tour[at - 1], tour[at]);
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

std::vector<std::size_t> OrderingProblem::nearestStart() const {
    auto left = free_;
    std::vector<std::size_t> order;
    std::size_t prev = 0, last = 0;
    while (!left.empty()) {
        auto best = left.begin();
        double bestCost = kInfinity;
        for (auto it = left.begin(); it != left.end(); ++it) {
            const double value = leg(last, *it) + (order.empty() ? 0 : turnAt(prev, last, *it));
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

// One round per free stop: more find next to nothing on the city's routes (ordering_gap).
std::size_t OrderingProblem::searchRounds() const { return free_.size(); }

std::vector<std::size_t> OrderingProblem::heuristic() const {
    LocalSearch search(*this);
    std::vector<std::size_t> best;
    double bestCost = kInfinity;
    for (const auto& start : {insertionStart(), nearestStart(), free_}) {
        search.load(start);
        search.descendFromAll();
        if (search.cost() < bestCost - kImprovement) {
            bestCost = search.cost();
            best = search.freeOrder();
        }
    }
    search.load(best);
    iterate(search, searchRounds(), kHeuristicSeed);
    return layOut(search.freeOrder());
}

double OrderingProblem::moveCostError(const std::vector<std::size_t>& freeOrder) const {
    LocalSearch search(*this);
    search.load(freeOrder);
    return search.largestMoveError();
}

std::vector<std::size_t> OrderingProblem::search(std::vector<std::size_t> freeStart, std::uint64_t seed) const {
    LocalSearch search(*this);
    search.load(freeStart);
    search.descendFromAll();
    iterate(search, searchRounds(), seed);
    return layOut(search.freeOrder());
}

}  // namespace peregra::geo
