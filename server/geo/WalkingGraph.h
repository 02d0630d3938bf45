#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LatLng.h"
#include "platform/foundation/Result.h"

namespace peregra::geo {

// Walking distance in metres between two positions. Symmetric; never negative.
using DistanceFn = std::function<double(const LatLng& from, const LatLng& to)>;

// The walking network of a city, built from an OpenStreetMap extract (.osm.pbf, or .osm XML for
// small fixtures). A way is walkable when its highway value is one a pedestrian may use
// (footway, pedestrian, steps, path, living_street, residential, service, track, corridor,
// cycleway, bridleway, unclassified, road, elevator, tertiary, secondary, primary and their
// links) and neither foot=no/private/use_sidepath nor access=no/private (without
// foot=yes/designated/permissive) bars it. Trunk roads are walkable only with such a foot
// value, motorways and every other highway value never. Every way is walked in both directions:
// one-way rules bind vehicles, not walkers. Only the largest connected part of the network is
// kept, so that every snapped position reaches every other one.
//
// Immutable once loaded; every const member may be called from several threads at once.
class WalkingGraph {
public:
    // A position snapped to the nearest point of a walkable segment.
    struct Snap {
        LatLng point;         // the nearest point on the segment
        double offsetMetres;  // from the asked position to `point`
        std::uint32_t from;   // the segment's end nodes
        std::uint32_t to;
        double along;  // metres from `from` to `point` along the segment
    };

    // A walk between two positions: the path from the first snapped point to the second, the
    // asked positions themselves not included, and its length along the path.
    struct Walk {
        std::vector<LatLng> points;
        double metres = 0;
    };

    // Snaps farther than this are refused: the position is not in the city.
    static constexpr double kMaxSnapMetres = 300;

    // Reads the extract; fails with one line naming the file when it cannot be read or holds
    // no walkable way.
    static platform::foundation::Result<std::shared_ptr<const WalkingGraph>> load(const std::string& path);

    std::size_t nodeCount() const { return positions_.size(); }
    // Undirected segments between consecutive nodes of walkable ways.
    std::size_t edgeCount() const { return edgeTargets_.size() / 2; }

    // The nearest point of the network, or nothing beyond kMaxSnapMetres.
    std::optional<Snap> snap(const LatLng& position) const;

    // The shortest walk (A*) between the snapped positions, or nothing when either does not
    // snap.
    std::optional<Walk> walk(const LatLng& from, const LatLng& to) const;

    // Walking distances for one request (route ordering): one shortest-path tree per source
    // position, kept as long as the returned function lives. Where a position does not snap,
    // the distance falls back to 1.5 times the straight line, so ordering still works for a stop
    // off the network. Not for use by two threads at once; make one per request.
    DistanceFn distanceFunction() const;

    // Seconds to walk `metres` at 5 km/h.
    static double walkingSeconds(double metres) { return metres / (5000.0 / 3600.0); }

    WalkingGraph() = default;

private:
    friend class WalkingGraphBuilder;

    std::vector<LatLng> positions_;
    // Adjacency in compressed rows: edges of node n are [edgeStart_[n], edgeStart_[n + 1]).
    std::vector<std::uint32_t> edgeStart_;
    std::vector<std::uint32_t> edgeTargets_;
    std::vector<float> edgeMetres_;
    // Uniform grid over segments (each undirected segment once) for snapping.
    struct Grid;
    std::shared_ptr<const Grid> grid_;

    std::vector<double> distancesFrom(const Snap& source) const;
};

}  // namespace peregra::geo
