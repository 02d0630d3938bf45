#pragma once

#include <cstddef>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "geo/WalkingGraph.h"

namespace peregra::server {

// Walking distances between the city's places, kept across requests: every route ordering asks
// for distances among the same few hundred places (its stops and the candidates of its tags), and
// each one first costs a shortest-path tree over the whole graph. Positions that are not places of
// the city (a place picked on the map) are not kept. Thread-safe; bounded.
class SharedDistances {
public:
    SharedDistances(std::vector<geo::LatLng> cityPlaces, std::size_t maxEntries = 200'000);

    // A distance function for one request: kept distances where both ends are places of the city,
    // otherwise (and to fill the store) `perRequest`.
    geo::DistanceFn forRequest(geo::DistanceFn perRequest);

private:
    struct PositionHash {
        std::size_t operator()(const geo::LatLng& p) const;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<geo::LatLng, geo::LatLng>& pair) const;
    };

    std::unordered_set<geo::LatLng, PositionHash> places_;
    std::size_t maxEntries_;
    std::shared_mutex mutex_;
    std::unordered_map<std::pair<geo::LatLng, geo::LatLng>, double, PairHash> metres_;
};

}  // namespace peregra::server
