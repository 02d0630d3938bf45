// Route ordering for 10, 12, 25 and 50 stops (two of them tag stops), with straight-line distances (the
// algorithm alone) and with walking distances from the city's graph (as the server runs it, the
// shortest-path trees included); loading the graph; one walk.
#include <random>

#include <benchmark/benchmark.h>

#include "geo/RouteOrdering.h"
#include "geo/WalkingGraph.h"

namespace {

using namespace peregra::geo;

const WalkingGraph& city() {
    static const auto graph = WalkingGraph::load(PEREGRA_CITY_EXTRACT).value();
    return *graph;
}

struct Instance {
    std::vector<OrderingStop> stops;
    std::vector<CandidatePlace> candidates;
};

Instance instance(std::size_t count) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_real_distribution<double> lat(43.728, 43.748), lng(7.414, 7.436), rating(0, 10);
    const std::vector<std::string> tags{
        "популярное", "достопримечательности", "искусство", "еда", "музей", "кофе", "напитки"};
    Instance made;
    for (std::size_t i = 0; i < 100; ++i) {
        made.candidates.push_back(
            {"c" + std::to_string(i), {lat(random), lng(random)}, rating(random), {tags[i % tags.size()]}});
    }
    for (std::size_t i = 0; i < count; ++i) {
        const bool tag = i == count / 3 || i == 2 * count / 3;
        made.stops.push_back(tag ? OrderingStop{std::nullopt, tags[i % tags.size()], std::nullopt, false}
                                 : OrderingStop{LatLng{lat(random), lng(random)}, "", std::nullopt, false});
    }
    return made;
}

void orderStraight(benchmark::State& state) {
    const auto made = instance(static_cast<std::size_t>(state.range(0)));
    const auto distance = straightLineDistance();
    for (auto _ : state)
        benchmark::DoNotOptimize(orderRoute(made.stops, made.candidates, std::nullopt, distance));
}
BENCHMARK(orderStraight)->Arg(10)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void orderWalking(benchmark::State& state) {
    const auto made = instance(static_cast<std::size_t>(state.range(0)));
    city();
    for (auto _ : state) {
        // One distance function per request, as the server makes it.
        benchmark::DoNotOptimize(
            orderRoute(made.stops, made.candidates, std::nullopt, city().distanceFunction()));
    }
}
BENCHMARK(orderWalking)->Arg(10)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void loadGraph(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(WalkingGraph::load(PEREGRA_CITY_EXTRACT));
    state.counters["nodes"] = static_cast<double>(city().nodeCount());
    state.counters["edges"] = static_cast<double>(city().edgeCount());
}
BENCHMARK(loadGraph)->Unit(benchmark::kMillisecond);

void walkAcrossTheCentre(benchmark::State& state) {
    city();
    for (auto _ : state) benchmark::DoNotOptimize(city().walk({43.7314, 7.4200}, {43.7480, 7.4360}));
}
BENCHMARK(walkAcrossTheCentre)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
