/*
 * Turns an OpenStreetMap extract into a compact walking network, then answers nearest-point, route
 * and distance queries on it. Loading streams walkable ways into a builder, which keeps the
 * largest connected component, renumbers its nodes, lays the edges out in compressed rows and
 * indexes the segments in a grid of small cells. Queries start by snapping a position to a segment
 * through that grid, then search the rows from both ends of the segment, since a snapped point
 * usually lies between two nodes. Node indices are shared by positions, rows and grid, so all
 * three must come from the same renumbering. Queries leave the network unchanged; mutable search
 * state is local to a call or held in the cache of a returned distance function.
 */
#include "WalkingGraph.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <numbers>
#include <queue>
#include <string_view>
#include <unordered_map>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>

namespace peregra::geo {

using platform::foundation::Failure;
using platform::foundation::Result;

namespace {

// Arc length of one degree on a sphere of mean Earth radius, about 111,195 m.
constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180.0;
// A cell is about 111 m north to south, and narrower east to west by the cosine of the latitude:
// about 80 m where that cosine is 0.72.
constexpr double kCellDegrees = 0.001;
// Stands for "no node" wherever an index is expected: a broken way, a dropped node, an unvisited
// component, a path without a parent.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A missing tag arrives as null and matches no list, so it neither bars nor permits walking. The
// string_view makes the search compare text rather than pointers.
bool isOneOf(const char* value, std::initializer_list<std::string_view> values) {
    if (!value) return false;
    return std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

bool footAllowed(const char* foot) { return isOneOf(foot, {"yes", "designated", "permissive"}); }

// The order of the tests sets the precedence: a barring foot value wins over everything, while a
// permitting one overrides a closed access value. For example, highway=service with access=private
// and foot=permissive is walkable, but foot=private is refused whatever access says.
bool isWalkableWay(const osmium::TagList& tags) {
    const char* highway = tags["highway"];
    if (!highway) return false;
    const char* foot = tags["foot"];
    if (isOneOf(foot, {"no", "private", "use_sidepath"})) return false;
    if (isOneOf(tags["access"], {"no", "private"}) && !footAllowed(foot)) return false;
    // Has to return here, because trunk values are absent from the list below and would be refused
    // even with a permitting foot value.
    if (isOneOf(highway, {"trunk", "trunk_link"})) return footAllowed(foot);
    return isOneOf(highway, {"footway",       "pedestrian",   "steps",          "path",     "living_street",
                             "residential",   "service",      "track",          "corridor", "cycleway",
                             "bridleway",     "unclassified", "road",           "elevator", "tertiary",
                             "tertiary_link", "secondary",    "secondary_link", "primary",  "primary_link"});
}

}  // namespace

// Local planar metres around the city: x east, y north, good to a fraction of a percent over a
// few kilometres.
struct Plane {
    // Holds the neutral value 1 until buildGrid sets it from the middle latitude of the network.
    double cosLat = 1;
    double x(const LatLng& p) const { return p.lng * cosLat * kMetresPerDegree; }
    double y(const LatLng& p) const { return p.lat * kMetresPerDegree; }
};

// Row 0 and column 0 lie at the south-west corner of the network. A segment is listed under each
// cell its bounding box touches, so the same pair may occur in several cells.
struct WalkingGraph::Grid {
    Plane plane;
    double minLat = 0;
    double minLng = 0;
    int rows = 0;
    int columns = 0;
    // Segments per cell, cells in row-major order: segments of cell c are
    // [cellStart[c], cellStart[c + 1]) of `segments` (pairs of node indices).
    std::vector<std::uint32_t> cellStart;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;

    // Floor, not truncation: with minLat 43.728, latitude 43.7275 gives -0.5 and so row -1,
    // outside the grid, where a plain cast would put it in row 0.
    int row(double lat) const { return static_cast<int>(std::floor((lat - minLat) / kCellDegrees)); }
    int column(double lng) const { return static_cast<int>(std::floor((lng - minLng) / kCellDegrees)); }
};

// Collects raw edges while the extract is streamed, then build() cleans them and fills the graph's
// private fields as its friend. Until then edges_ may hold duplicates, opposite directions and
// disconnected pieces.
class WalkingGraphBuilder : public osmium::handler::Handler {
public:
    // Links consecutive nodes of a walkable way. A node without a valid location breaks the chain,
    // so A, B, missing, C, D yields A-B and C-D but no invented B-C.
    void way(const osmium::Way& way) {
        if (!isWalkableWay(way.tags())) return;
        std::uint32_t previous = kNone;
        for (const auto& ref : way.nodes()) {
            if (!ref.location().valid()) {
                previous = kNone;
                continue;
            }
            const std::uint32_t current = nodeIndex(ref.ref(), ref.location());
            // A node repeated in succession gives no edge, which keeps self-loops out of the
            // graph.
            if (previous != kNone && previous != current) edges_.emplace_back(previous, current);
            previous = current;
        }
    }

    // Works in an order that later steps depend on: choose nodes, renumber them, normalise the
    // edges, then build rows and grid from the new indices only.
    std::shared_ptr<WalkingGraph> build() {
        const auto keep = largestComponent();
        std::vector<std::uint32_t> remap(positions_.size(), kNone);
        auto graph = std::make_shared<WalkingGraph>();
        for (std::uint32_t n = 0; n < positions_.size(); ++n) {
            if (!keep[n]) continue;
            // New indices are dense and keep the old relative order; dropped nodes stay at kNone.
            remap[n] = static_cast<std::uint32_t>(graph->positions_.size());
            graph->positions_.push_back(positions_[n]);
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (const auto& [a, b] : edges_) {
            // Testing one end is enough, since both ends of an edge are in the same component.
            if (remap[a] == kNone) continue;
            auto u = remap[a], v = remap[b];
            // Putting the smaller index first makes A-B and B-A the same pair, so the sort and
            // unique below remove streets shared by several ways or walked back along.
            edges.emplace_back(std::min(u, v), std::max(u, v));
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

        const std::size_t n = graph->positions_.size();
        // Degrees are counted one slot late so that the running sum turns them into row starts.
        // With three nodes and edges (0,1) and (0,2), the counts are 0,2,1,1 and the sums 0,2,3,4:
        // node 0 owns slots 0 and 1, node 1 slot 2, node 2 slot 3.
        graph->edgeStart_.assign(n + 1, 0);
        for (const auto& [u, v] : edges) {
            ++graph->edgeStart_[u + 1];
            ++graph->edgeStart_[v + 1];
        }
        for (std::size_t i = 0; i < n; ++i) graph->edgeStart_[i + 1] += graph->edgeStart_[i];
        graph->edgeTargets_.resize(edges.size() * 2);
        graph->edgeMetres_.resize(edges.size() * 2);
        // Next free slot of each node, kept apart so that edgeStart_ survives the filling. In the
        // example above, the targets come out as 1,2,0,0.
        std::vector<std::uint32_t> fill(graph->edgeStart_.begin(), graph->edgeStart_.end() - 1);
        for (const auto& [u, v] : edges) {
            const auto metres =
                static_cast<float>(straightLineMetres(graph->positions_[u], graph->positions_[v]));
            graph->edgeTargets_[fill[u]] = v;
            // The slot advances only here, after the target has been written to the same index;
            // swapping the two lines would misalign targets and lengths.
            graph->edgeMetres_[fill[u]++] = metres;
            graph->edgeTargets_[fill[v]] = u;
            graph->edgeMetres_[fill[v]++] = metres;
        }
        graph->grid_ = buildGrid(graph->positions_, edges);
        return graph;
    }

    // Also true when walkable ways exist but none yields two usable consecutive nodes. load()
    // checks it before calling build().
    bool empty() const { return edges_.empty(); }

private:
    // Maps OSM node ids to indices in positions_. Ways that share a node id get the same index,
    // and this is what joins them at a crossing.
    std::unordered_map<osmium::object_id_type, std::uint32_t> indexOf_;
    std::vector<LatLng> positions_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges_;

    std::uint32_t nodeIndex(osmium::object_id_type id, const osmium::Location& location) {
        // The current size is the index a new node will occupy, so the push below must happen
        // exactly when the insertion did.
        auto [it, inserted] = indexOf_.try_emplace(id, static_cast<std::uint32_t>(positions_.size()));
        if (inserted) positions_.push_back({location.lat(), location.lon()});
        return it->second;
    }

    // Flood-fills from each unvisited node and marks the nodes of the biggest component. Size
    // counts nodes, not metres, and the strict comparison keeps the first of equals: sizes 3, 5, 5
    // select the second component. An explicit stack avoids recursion as deep as a long street.
    std::vector<bool> largestComponent() const {
        const std::size_t n = positions_.size();
        std::vector<std::vector<std::uint32_t>> adjacent(n);
        for (const auto& [a, b] : edges_) {
            adjacent[a].push_back(b);
            adjacent[b].push_back(a);
        }
        std::vector<std::uint32_t> component(n, kNone);
        std::uint32_t best = kNone;
        std::size_t bestSize = 0;
        for (std::uint32_t start = 0; start < n; ++start) {
            if (component[start] != kNone) continue;
            std::vector<std::uint32_t> stack{start};
            component[start] = start;
            std::size_t size = 0;
            while (!stack.empty()) {
                const auto node = stack.back();
                stack.pop_back();
                ++size;
                for (auto next : adjacent[node]) {
                    if (component[next] == kNone) {
                        // Marked when pushed rather than when popped, so a node reached from two
                        // neighbours enters the stack once and the size is exact.
                        component[next] = start;
                        stack.push_back(next);
                    }
                }
            }
            if (size > bestSize) {
                bestSize = size;
                best = start;
            }
        }
        std::vector<bool> keep(n);
        for (std::size_t i = 0; i < n; ++i) keep[i] = component[i] == best;
        return keep;
    }

    static std::shared_ptr<const WalkingGraph::Grid> buildGrid(
        const std::vector<LatLng>& positions,
        const std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges) {
        auto grid = std::make_shared<WalkingGraph::Grid>();
        // Leaves a grid without segments, which snap() answers with nothing.
        if (positions.empty()) return grid;
        double minLat = 90, maxLat = -90, minLng = 180, maxLng = -180;
        for (const auto& p : positions) {
            minLat = std::min(minLat, p.lat);
            maxLat = std::max(maxLat, p.lat);
            minLng = std::min(minLng, p.lng);
            maxLng = std::max(maxLng, p.lng);
        }
        // One cosine serves the whole network, taken midway between its southern and northern
        // limits to spread the distortion evenly.
        grid->plane.cosLat = std::cos((minLat + maxLat) / 2 * std::numbers::pi / 180.0);
        grid->minLat = minLat;
        grid->minLng = minLng;
        // Needs minLat already set, since row() measures from it. The 1 turns the last index into
        // a count: a span of 0.0175 degrees ends in row 17 and needs 18 rows.
        grid->rows = grid->row(maxLat) + 1;
        grid->columns = grid->column(maxLng) + 1;
        const std::size_t cells =
            static_cast<std::size_t>(grid->rows) * static_cast<std::size_t>(grid->columns);
        std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> perCell(cells);
        for (const auto& edge : edges) {
            const auto& a = positions[edge.first];
            const auto& b = positions[edge.second];
            // Registers the edge in its whole bounding box, a superset of the cells it crosses. An
            // edge from cell (2,3) to (4,4) goes into six cells, so a long segment is found even
            // from a cell containing neither end.
            for (int r = grid->row(std::min(a.lat, b.lat)); r <= grid->row(std::max(a.lat, b.lat)); ++r) {
                for (int c = grid->column(std::min(a.lng, b.lng)); c <= grid->column(std::max(a.lng, b.lng));
                     ++c) {
                    perCell[static_cast<std::size_t>(r * grid->columns + c)].push_back(edge);
                }
            }
        }
        grid->cellStart.reserve(cells + 1);
        // The leading zero plus one end per cell makes cells + 1 entries, so cellStart[c + 1]
        // exists for the last cell too. Cell sizes 2, 0, 1 give 0,2,2,3.
        grid->cellStart.push_back(0);
        for (const auto& cell : perCell) {
            grid->segments.insert(grid->segments.end(), cell.begin(), cell.end());
            grid->cellStart.push_back(static_cast<std::uint32_t>(grid->segments.size()));
        }
        return grid;
    }
};

// Exceptions from reading or building become a Failure here, so callers handle a single kind of
// error.
Result<std::shared_ptr<const WalkingGraph>> WalkingGraph::load(const std::string& path) {
    try {
        using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        Index index;
        osmium::handler::NodeLocationsForWays<Index> locations(index);
        // Without this, a way referring to a node absent from the extract would throw. Such nodes
        // now reach the builder with an invalid location, and it breaks the way there.
        locations.ignore_errors();
        WalkingGraphBuilder builder;
        osmium::io::Reader reader(path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
        // The location handler must come before the builder: it stores node positions and writes
        // them into each way before the builder sees that way. It can only do so for nodes that
        // precede the way in the extract.
        osmium::apply(reader, locations, builder);
        // Closing explicitly lets a late read error surface as an exception, which the destructor
        // could not throw.
        reader.close();
        if (builder.empty()) return Failure{"Walking graph: no walkable way in " + path};
        return std::shared_ptr<const WalkingGraph>(builder.build());
    } catch (const std::exception& error) {
        return Failure{"Walking graph: cannot read " + path + ": " + error.what()};
    }
}

// Searches square rings of cells outward from the position and projects it onto each segment
// found. A position outside the grid still works, as its rings may reach cells inside.
std::optional<WalkingGraph::Snap> WalkingGraph::snap(const LatLng& position) const {
    if (!grid_ || grid_->segments.empty()) return std::nullopt;
    const auto& grid = *grid_;
    const auto& plane = grid.plane;
    const double px = plane.x(position), py = plane.y(position);
    const int row = grid.row(position.lat), column = grid.column(position.lng);
    const double cellMetres = kCellDegrees * kMetresPerDegree * plane.cosLat;  // the narrower side
    // With cells 80 m wide, 300 / 80 rounds up to 4 and one more makes 5; the spare ring allows
    // for a position at the very edge of its own cell.
    const int maxRing = static_cast<int>(std::ceil(kMaxSnapMetres / cellMetres)) + 1;

    std::optional<Snap> best;
    // Starting at the limit means a segment must be strictly nearer than it to become the first
    // best.
    double bestSquared = kMaxSnapMetres * kMaxSnapMetres;
    for (int ring = 0; ring <= maxRing; ++ring) {
        // Every point outside the rings searched so far lies at least (ring - 1) cells away.
        if (best && ring >= 2 && (ring - 1) * cellMetres > std::sqrt(bestSquared)) break;
        for (int r = row - ring; r <= row + ring; ++r) {
            if (r < 0 || r >= grid.rows) continue;
            for (int c = column - ring; c <= column + ring; ++c) {
                if (c < 0 || c >= grid.columns) continue;
                // Visits only the border of the square, since the inside belongs to earlier rings:
                // ring 2 takes 16 of its 25 cells.
                if (std::max(std::abs(r - row), std::abs(c - column)) != ring) continue;
                const auto cell = static_cast<std::size_t>(r * grid.columns + c);
                for (auto s = grid.cellStart[cell]; s < grid.cellStart[cell + 1]; ++s) {
                    const auto [u, v] = grid.segments[s];
                    const auto& a = positions_[u];
                    const auto& b = positions_[v];
                    const double ax = plane.x(a), ay = plane.y(a);
                    const double dx = plane.x(b) - ax, dy = plane.y(b) - ay;
                    const double lengthSquared = dx * dx + dy * dy;
                    // Fraction of the way from a to b at the foot of the perpendicular; a segment
                    // of zero length uses a. With a at (0,0), b at (100,0) and the position at
                    // (130,40), t is 1.3, clamped to 1, and the distance to b is 50.
                    double t = lengthSquared > 0 ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
                    const double squared = qx * qx + qy * qy;
                    // Ties go to the segment with the smaller node indices, so snapping is
                    // deterministic whatever the cell order.
                    if (squared < bestSquared || (best && squared == bestSquared &&
                                                  std::pair(u, v) < std::pair(best->from, best->to))) {
                        bestSquared = squared;
                        const LatLng point{a.lat + t * (b.lat - a.lat), a.lng + t * (b.lng - a.lng)};
                        // The length is scaled by t so that the parts on either side of the point
                        // add up to the great-circle length used for edges. The offset stays 0
                        // until the search ends, as only the winner needs it.
                        best = Snap{point, 0, u, v, t * straightLineMetres(a, b)};
                    }
                }
            }
        }
    }
    if (best) best->offsetMetres = straightLineMetres(position, best->point);
    return best;
}

namespace {

struct Queued {
    double key;
    std::uint32_t node;
    // Compares keys alone; with std::greater this puts the smallest key on top of the priority
    // queue.
    bool operator>(const Queued& other) const { return key > other.key; }
};

using MinQueue = std::priority_queue<Queued, std::vector<Queued>, std::greater<>>;

bool sameSegment(const WalkingGraph::Snap& a, const WalkingGraph::Snap& b) {
    return std::minmax(a.from, a.to) == std::minmax(b.from, b.to);
}

// Metres between two snapped points of one segment, along it.
double alongSameSegment(const WalkingGraph::Snap& a, const WalkingGraph::Snap& b, double length) {
    // Each snap measures from its own `from` node, so opposite orientations need converting. On a
    // 100 m segment, 20 from one end and 30 from the other are at 20 and 70, hence 50 m apart.
    const double bAlong = a.from == b.from ? b.along : length - b.along;
    return std::abs(a.along - bAlong);
}

}  // namespace

// Runs A* from both ends of the source segment towards both ends of the target segment. All search
// arrays are local, so concurrent calls do not disturb each other.
std::optional<WalkingGraph::Walk> WalkingGraph::walk(const LatLng& fromPosition,
                                                     const LatLng& toPosition) const {
    const auto source = snap(fromPosition);
    const auto target = snap(toPosition);
    if (!source || !target) return std::nullopt;

    const double sourceLength = straightLineMetres(positions_[source->from], positions_[source->to]);
    const double targetLength = straightLineMetres(positions_[target->from], positions_[target->to]);
    const double targetFromExtra = target->along;
    const double targetToExtra = targetLength - target->along;

    double best = std::numeric_limits<double>::infinity();
    std::uint32_t bestEnd = kNone;  // kNone with a finite best: along the shared segment
    // Two points on one segment need not pass through a node, so the direct stretch is the first
    // candidate and already bounds the search.
    if (sameSegment(*source, *target)) best = alongSameSegment(*source, *target, sourceLength);

    const std::size_t n = positions_.size();
    std::vector<double> distance(n, std::numeric_limits<double>::infinity());
    std::vector<std::uint32_t> parent(n, kNone);
    const Plane plane = grid_->plane;
    const double tx = plane.x(target->point), ty = plane.y(target->point);
    // A slightly shortened planar distance never overestimates the great-circle one here.
    auto heuristic = [&](std::uint32_t node) {
        const double dx = plane.x(positions_[node]) - tx, dy = plane.y(positions_[node]) - ty;
        return 0.995 * std::sqrt(dx * dx + dy * dy);
    };

    MinQueue queue;
    auto start = [&](std::uint32_t node, double metres) {
        if (metres < distance[node]) {
            distance[node] = metres;
            queue.push({metres + heuristic(node), node});
        }
    };
    // The start nodes carry the metres already walked along the segment. They are given no parent
    // here, which is what ends the path reconstruction.
    start(source->from, source->along);
    start(source->to, sourceLength - source->along);
    while (!queue.empty()) {
        const auto [key, node] = queue.top();
        queue.pop();
        // Keys are lower bounds on complete walks through their nodes, so once the smallest is no
        // better than the best complete walk, nothing queued can improve it.
        if (key >= best) break;
        // An improved node is queued again instead of being updated, so outdated entries are
        // skipped here. The small margin allows for rounding.
        if (key > distance[node] + heuristic(node) + 1e-9) continue;
        // Reaching one end does not finish the search, because the other may be cheaper overall:
        // 100 + 40 loses to 110 + 10.
        if (node == target->from && distance[node] + targetFromExtra < best) {
            best = distance[node] + targetFromExtra;
            bestEnd = node;
        }
        if (node == target->to && distance[node] + targetToExtra < best) {
            best = distance[node] + targetToExtra;
            bestEnd = node;
        }
        for (auto e = edgeStart_[node]; e < edgeStart_[node + 1]; ++e) {
            const auto next = edgeTargets_[e];
            const double metres = distance[node] + edgeMetres_[e];
            if (metres < distance[next]) {
                distance[next] = metres;
                parent[next] = node;
                queue.push({metres + heuristic(next), next});
            }
        }
    }
    if (!std::isfinite(best)) return std::nullopt;

    Walk walk;
    walk.metres = best;
    walk.points.push_back(source->point);
    if (bestEnd != kNone) {
        std::vector<LatLng> nodes;
        // Parents lead from the target back to the source, so the nodes are collected backwards
        // and inserted in reverse. A snapped point lying exactly on a node can therefore appear
        // twice in a row.
        for (auto node = bestEnd; node != kNone; node = parent[node]) nodes.push_back(positions_[node]);
        walk.points.insert(walk.points.end(), nodes.rbegin(), nodes.rend());
    }
    walk.points.push_back(target->point);
    return walk;
}

// Plain Dijkstra over the whole network without a target, so that one result serves any number of
// destinations. Nodes not reached stay at infinity.
std::vector<double> WalkingGraph::distancesFrom(const Snap& source) const {
    std::vector<double> distance(positions_.size(), std::numeric_limits<double>::infinity());
    const double sourceLength = straightLineMetres(positions_[source.from], positions_[source.to]);
    MinQueue queue;
    auto start = [&](std::uint32_t node, double metres) {
        if (metres < distance[node]) {
            distance[node] = metres;
            queue.push({metres, node});
        }
    };
    start(source.from, source.along);
    start(source.to, sourceLength - source.along);
    while (!queue.empty()) {
        const auto [key, node] = queue.top();
        queue.pop();
        // The exact comparison works because the key is the very value stored in distance, with no
        // heuristic added.
        if (key > distance[node]) continue;
        for (auto e = edgeStart_[node]; e < edgeStart_[node + 1]; ++e) {
            const auto next = edgeTargets_[e];
            const double metres = key + edgeMetres_[e];
            if (metres < distance[next]) {
                distance[next] = metres;
                queue.push({metres, next});
            }
        }
    }
    return distance;
}

// The returned function holds a plain pointer to this graph, so the graph must outlive it. Copies
// of the function share one cache, which is modified without locking.
DistanceFn WalkingGraph::distanceFunction() const {
    struct Cache {
        // Keyed by exact coordinates, and failed snaps are remembered as well, so a stop off the
        // network is searched for once.
        std::map<std::pair<double, double>, std::optional<Snap>> snaps;
        // A tree stores one double per node: a network of 100,000 nodes costs about 800 kB per
        // source position.
        std::map<std::pair<double, double>, std::vector<double>> trees;
    };
    auto cache = std::make_shared<Cache>();
    return [this, cache](const LatLng& from, const LatLng& to) -> double {
        // Returns a reference into the map, which stays valid when later entries are added; `a`
        // relies on this while `b` is looked up.
        auto snapped = [&](const LatLng& p) -> const std::optional<Snap>& {
            auto key = std::pair(p.lat, p.lng);
            auto it = cache->snaps.find(key);
            if (it == cache->snaps.end()) it = cache->snaps.emplace(key, snap(p)).first;
            return it->second;
        };
        const auto& a = snapped(from);
        const auto& b = snapped(to);
        if (!a || !b) return 1.5 * straightLineMetres(from, to);
        const double length = straightLineMetres(positions_[b->from], positions_[b->to]);
        double best =
            sameSegment(*a, *b) ? alongSameSegment(*a, *b, length) : std::numeric_limits<double>::infinity();

        // The network is undirected: a tree from either end serves.
        const Snap* source = &*a;
        const Snap* target = &*b;
        // A new tree is always rooted at `from`, so argument order affects cost. One fixed `from`
        // with 20 destinations needs one tree, while 20 new origins towards a place without a tree
        // need 20.
        auto tree = cache->trees.find({from.lat, from.lng});
        if (tree == cache->trees.end()) {
            tree = cache->trees.find({to.lat, to.lng});
            if (tree != cache->trees.end()) {
                // The tree found is rooted at `to`, so the distances must be read at the ends of
                // the other snap's segment.
                std::swap(source, target);
            } else {
                tree = cache->trees.emplace(std::pair(from.lat, from.lng), distancesFrom(*a)).first;
            }
        }
        const double targetLength = straightLineMetres(positions_[target->from], positions_[target->to]);
        // Enters the target segment from either end. With 500 m to its `from`, 540 m to its `to`,
        // length 100 and along 80, the candidates are 580 and 560, so 560 is taken.
        best = std::min({best, tree->second[target->from] + target->along,
                         tree->second[target->to] + targetLength - target->along});
        return std::isfinite(best) ? best : 1.5 * straightLineMetres(from, to);
    };
}

}  // namespace peregra::geo
