/*
 * Wraps a request's own distance function with a store shared across requests. Lookups run under a
 * shared lock; a miss is computed with no lock held and then inserted under an exclusive one.
 */
#include "core/SharedDistances.h"

#include <functional>
#include <memory>
#include <mutex>

namespace peregra::server {

std::size_t SharedDistances::PositionHash::operator()(const geo::LatLng& p) const {
    const auto a = std::hash<double>{}(p.lat);
    return a ^ (std::hash<double>{}(p.lng) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

std::size_t SharedDistances::PairHash::operator()(const std::pair<geo::LatLng, geo::LatLng>& pair) const {
    const auto a = PositionHash{}(pair.first);
    return a ^ (PositionHash{}(pair.second) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

SharedDistances::SharedDistances(std::vector<geo::LatLng> cityPlaces, std::size_t maxEntries)
    : places_(cityPlaces.begin(), cityPlaces.end()), maxEntries_(maxEntries) {}

geo::DistanceFn SharedDistances::forRequest(geo::DistanceFn perRequest) {
    auto compute = std::make_shared<geo::DistanceFn>(std::move(perRequest));
    // The closure captures this, so the SharedDistances must outlive every function it hands out.
    return [this, compute](const geo::LatLng& from, const geo::LatLng& to) {
        if (places_.count(from) == 0 || places_.count(to) == 0) return (*compute)(from, to);
        // Distances are symmetric: one entry serves both directions.
        const bool ordered = std::tie(from.lat, from.lng) <= std::tie(to.lat, to.lng);
        const auto key = ordered ? std::pair(from, to) : std::pair(to, from);
        {
            std::shared_lock lock(mutex_);
            if (const auto found = metres_.find(key); found != metres_.end()) return found->second;
        }
        const double metres = (*compute)(key.first, key.second);
        std::unique_lock lock(mutex_);
        // At the limit the whole store is dropped and refills from later misses. If another thread
        // stored the same pair in the meantime, emplace leaves that entry as it is.
        if (metres_.size() >= maxEntries_) metres_.clear();
        metres_.emplace(key, metres);
        return metres;
    };
}

}  // namespace peregra::server
