// Route ordering for 10 to 50 stops (two of them tag stops; 12 and 15 stops are the largest with 10 and 13
// free stops between the ends, 16 the smallest past them, 32 has 30 free), with straight-line distances (the
// algorithm alone) and with walking distances from the city's graph (as the server runs it, the
// shortest-path trees included), and with walking distances kept from earlier requests (as the server keeps
// them between the city's places, so the ordering itself is what is timed); loading the graph; one walk.
#include <array>
#include <map>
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
BENCHMARK(orderStraight)->Arg(10)->Arg(12)->Arg(15)->Arg(16)->Arg(20)->Arg(25)->Arg(32)->Arg(50)->Unit(benchmark::kMillisecond);

void orderWalking(benchmark::State& state) {
    const auto made = instance(static_cast<std::size_t>(state.range(0)));
    city();
    for (auto _ : state) {
        // One distance function per request, as the server makes it.
        benchmark::DoNotOptimize(
            orderRoute(made.stops, made.candidates, std::nullopt, city().distanceFunction()));
    }
}
BENCHMARK(orderWalking)->Arg(10)->Arg(12)->Arg(15)->Arg(16)->Arg(20)->Arg(25)->Arg(32)->Arg(50)->Unit(benchmark::kMillisecond);

// Every third stop between the ends pinned (places the server does not know), straight lines.
void orderStraightPinned(benchmark::State& state) {
    auto made = instance(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 3; i + 1 < made.stops.size(); i += 3) {
        if (made.stops[i].position) made.stops[i].pinned = true;
    }
    const auto distance = straightLineDistance();
    for (auto _ : state)
        benchmark::DoNotOptimize(orderRoute(made.stops, made.candidates, std::nullopt, distance));
}
BENCHMARK(orderStraightPinned)->Arg(20)->Arg(32)->Arg(50)->Unit(benchmark::kMillisecond);

// Walking distances among the instance's stops and candidates, computed before the timing starts and
// looked up by position, as the server's shared store of distances between the city's places serves them.
DistanceFn keptWalkingDistances(const Instance& made) {
    std::vector<LatLng> points;
    for (const auto& stop : made.stops) {
        if (stop.position) points.push_back(*stop.position);
    }
    for (const auto& candidate : made.candidates) points.push_back(candidate.position);
    auto walking = city().distanceFunction();
    using Key = std::array<double, 4>;
    auto kept = std::make_shared<std::map<Key, double>>();
    for (const auto& from : points) {
        for (const auto& to : points) kept->emplace(Key{from.lat, from.lng, to.lat, to.lng}, walking(from, to));
    }
    return [kept](const LatLng& from, const LatLng& to) { return kept->at(Key{from.lat, from.lng, to.lat, to.lng}); };
}

void orderWalkingKept(benchmark::State& state) {
    const auto made = instance(static_cast<std::size_t>(state.range(0)));
    const auto distance = keptWalkingDistances(made);
    for (auto _ : state)
        benchmark::DoNotOptimize(orderRoute(made.stops, made.candidates, std::nullopt, distance));
}
BENCHMARK(orderWalkingKept)->Arg(10)->Arg(12)->Arg(15)->Arg(16)->Arg(20)->Arg(25)->Arg(32)->Arg(50)->Unit(benchmark::kMillisecond);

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
