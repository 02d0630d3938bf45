// How close the ordering heuristic comes to the best order, on random routes through the city's
// seed places with walking distances from the city's graph:
//  - 14 to 30 free stops (no pins, random angle priority): the heuristic's answer against the
//    best of 50 runs of the same search, each from a random order with its own seed;
//  - 10 to 13 free stops: the heuristic's answer against the exact order.
// Prints the mean and the worst gap, how often the heuristic's answer is the best one, and the
// time each solver takes. Figures are reported, never asserted.
//
// Usage: ordering_gap [--instances N (300)] [--restarts R (50)] [--seed S (1)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "geo/OrderingProblem.h"
#include "geo/RouteOrdering.h"
#include "geo/WalkingGraph.h"

namespace {

using namespace peregra::geo;
using Clock = std::chrono::steady_clock;

std::vector<LatLng> cityPlaces() {
    std::ifstream file(PEREGRA_SEED_PLACES_FILE);
    const auto places = nlohmann::json::parse(file);
    std::vector<LatLng> positions;
    for (const auto& place : places) {
        if (auto position = parseCoordinatesText(place.at("coordinates").get<std::string>()))
            positions.push_back(*position);
    }
    return positions;
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Tally {
    std::vector<double> gaps;
    std::vector<double> heuristicMs, referenceMs;
    int best = 0;  // the heuristic's answer is no costlier than the reference

    void add(double heuristic, double reference, double ms, double referenceMs_) {
        const double gap = heuristic / reference - 1;
        gaps.push_back(gap);
        if (gap <= 1e-12) ++best;
        heuristicMs.push_back(ms);
        referenceMs.push_back(referenceMs_);
    }

    static double mean(const std::vector<double>& values) {
        return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    }
    static double worst(const std::vector<double>& values) {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }

    void print(const char* label, const char* reference) const {
        std::printf("%-22s %4zu routes  gap mean %6.3f %%  worst %6.3f %%  best found %3d  heuristic %6.2f ms "
                    "(worst %6.2f)  %s %8.2f ms\n",
                    label, gaps.size(), 100 * mean(gaps), 100 * worst(gaps), best, mean(heuristicMs),
                    worst(heuristicMs), reference, mean(referenceMs));
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::size_t instances = 300, restarts = 50;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto value = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--instances") == 0) {
            instances = value;
        } else if (std::strcmp(argv[i], "--restarts") == 0) {
            restarts = value;
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<unsigned>(value);
        } else {
            std::fprintf(stderr, "ordering_gap: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const auto graph = WalkingGraph::load(PEREGRA_CITY_EXTRACT);
    if (!graph.ok()) {
        std::fprintf(stderr, "ordering_gap: %s\n", graph.error().c_str());
        return 1;
    }
    const auto places = cityPlaces();
    // One distance function for the whole run: a shortest-path tree per place, computed once.
    const auto distance = graph.value()->distanceFunction();
    std::mt19937 random(seed);

    auto route = [&](std::size_t free) {
        std::vector<LatLng> chosen = places;
        std::shuffle(chosen.begin(), chosen.end(), random);
        chosen.resize(free + 2);
        const Priorities priorities{50, std::uniform_int_distribution<int>(1, 100)(random)};
        return OrderingProblem(chosen, std::vector<bool>(chosen.size(), false), priorities, distance);
    };

    std::printf("%zu random routes of the city's %zu places, walking distances; heuristic seeded as in "
                "production\n",
                instances, places.size());
    Tally longRoutes, bands[4];
    const char* bandNames[] = {"  14-17 free", "  18-21 free", "  22-25 free", "  26-30 free"};
    for (std::size_t n = 0; n < instances; ++n) {
        const auto free = static_cast<std::size_t>(std::uniform_int_distribution<int>(14, 30)(random));
        const auto problem = route(free);
        auto started = Clock::now();
        const double heuristic = problem.cost(problem.heuristic());
        const double heuristicMs = milliseconds(Clock::now() - started);
        started = Clock::now();
        double reference = std::numeric_limits<double>::infinity();
        for (std::size_t r = 0; r < restarts; ++r) {
            auto start = problem.freeStops();
            std::shuffle(start.begin(), start.end(), random);
            reference = std::min(reference, problem.cost(problem.search(start, 1000 + r)));
        }
        const double referenceMs = milliseconds(Clock::now() - started) / static_cast<double>(restarts);
        longRoutes.add(heuristic, reference, heuristicMs, referenceMs);
        bands[std::min<std::size_t>((free - 14) / 4, 3)].add(heuristic, reference, heuristicMs, referenceMs);
    }
    std::printf("against the best of %zu random restarts of the same search (time: one restart)\n", restarts);
    longRoutes.print("14-30 free stops", "a restart");
    for (std::size_t b = 0; b < 4; ++b) bands[b].print(bandNames[b], "a restart");

    Tally shortRoutes;
    for (std::size_t n = 0; n < instances; ++n) {
        const auto free = static_cast<std::size_t>(std::uniform_int_distribution<int>(10, 13)(random));
        const auto problem = route(free);
        auto started = Clock::now();
        const double heuristic = problem.cost(problem.heuristic());
        const double heuristicMs = milliseconds(Clock::now() - started);
        started = Clock::now();
        const double exact = problem.cost(problem.exact());
        shortRoutes.add(heuristic, exact, heuristicMs, milliseconds(Clock::now() - started));
    }
    std::printf("against the exact order\n");
    shortRoutes.print("10-13 free stops", "exact");
    return 0;
}
