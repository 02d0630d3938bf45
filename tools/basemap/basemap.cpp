// Converts an OpenStreetMap extract into Peregra's base map file: the streets, footways and
// steps, buildings, green, water and the sea (closed from the coastline) of the extract,
// projected to Web Mercator, simplified for each zoom band and clipped to the tiles they reach.
//
//   peregra-basemap INPUT.osm.pbf OUTPUT
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Clipping.h"
#include "platform/maps/BaseMapFile.h"
#include "platform/maps/PathSimplifier.h"
#include "platform/maps/WebMercator.h"

namespace {

using peregra::platform::maps::BaseMapBand;
using peregra::platform::maps::BaseMapClass;
using peregra::platform::maps::BaseMapFeature;
using peregra::platform::maps::BaseMapFile;
using peregra::platform::maps::BaseMapTile;
using peregra::platform::maps::WebMercator;
using peregra::platform::maps::WorldPoint;
using peregra::platform::maps::WorldRect;

// Longitude, latitude: the plane in which the coastline is closed (y grows northwards).
struct LonLat {
    double x;
    double y;
};

// A shape as read from the extract, not yet projected. A line has one entry in `rings`, its open
// run of points. An area has outer and inner rings side by side with no mark telling them apart,
// so it must be filled even-odd for the holes to show.
struct RawFeature {
    BaseMapClass featureClass;
    bool area;
    std::vector<std::vector<LonLat>> rings;
};

// A tag lookup gives null when the object lacks the key, so a null value simply matches nothing
// and callers can pass lookups straight in.
bool is(const char* value, std::initializer_list<const char*> options) {
    if (value == nullptr) return false;
    for (const char* option : options) {
        if (std::strcmp(value, option) == 0) return true;
    }
    return false;
}

// The first test that matches decides, so the order is a priority: an object tagged both
// building=yes and leisure=park becomes a building. building=no falls through to the later tests
// instead of ending the search.
std::optional<BaseMapClass> areaClass(const osmium::TagList& tags) {
    if (const char* building = tags["building"]; building != nullptr && std::strcmp(building, "no") != 0) {
        return BaseMapClass::building;
    }
    if (is(tags["natural"], {"water"}) || tags["water"] != nullptr ||
        is(tags["waterway"], {"riverbank", "dock", "canal"}) || is(tags["landuse"], {"basin", "reservoir"}) ||
        is(tags["leisure"], {"marina", "swimming_pool"}) || is(tags["harbour"], {"yes"})) {
        return BaseMapClass::water;
    }
    if (is(tags["leisure"], {"park", "garden", "pitch", "playground", "golf_course", "nature_reserve"}) ||
        is(tags["landuse"], {"grass", "forest", "meadow", "recreation_ground", "village_green", "cemetery",
                             "allotments", "orchard", "vineyard"}) ||
        is(tags["natural"], {"wood", "scrub", "grassland", "heath"})) {
        return BaseMapClass::green;
    }
    if (is(tags["natural"], {"beach", "sand"})) return BaseMapClass::sand;
    if (is(tags["highway"], {"pedestrian", "footway"}) || is(tags["place"], {"square"})) {
        return BaseMapClass::pedestrianArea;
    }
    return std::nullopt;
}

// Gives the class of a way drawn as a stroke, from its highway tag alone. No class means that
// way() leaves the way out.
std::optional<BaseMapClass> lineClass(const osmium::TagList& tags) {
    const char* highway = tags["highway"];
    // A way tagged area=yes is a surface. It is left to areaClass, so that its outline is not
    // drawn as a street as well.
    if (highway == nullptr || is(tags["area"], {"yes"})) return std::nullopt;
    if (is(highway, {"motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link"})) {
        return BaseMapClass::majorRoad;
    }
    if (is(highway, {"secondary", "secondary_link", "tertiary", "tertiary_link"})) return BaseMapClass::road;
    if (is(highway, {"residential", "unclassified", "living_street", "service", "road"})) {
        return BaseMapClass::minorRoad;
    }
    if (is(highway, {"pedestrian", "footway", "path", "cycleway", "bridleway", "track", "corridor"})) {
        return BaseMapClass::footway;
    }
    if (is(highway, {"steps"})) return BaseMapClass::steps;
    return std::nullopt;
}

// The first band level at which a class is drawn: close-up detail only where it can be seen.
int firstLevel(BaseMapClass featureClass) {
    // makeBand drops a class while the band's level is below this number. With the bands at 12,
    // 14, 16 and 18, a building appears in the last two, a minor road in the last three, and the
    // default classes, the sea and the major roads among them, in all four.
    switch (featureClass) {
        case BaseMapClass::building:
        case BaseMapClass::footway:
        case BaseMapClass::steps:
            return 16;
        case BaseMapClass::minorRoad:
        case BaseMapClass::sand:
        case BaseMapClass::pedestrianArea:
            return 14;
        default:
            return 0;
    }
}

// Gathers what the second read of the extract delivers: way() gets the ways from the reader,
// area() the polygons that the multipolygon manager assembles. Coastline ways are set apart,
// because they make a sea only once all of them are known.
class Collector : public osmium::handler::Handler {
public:
    std::vector<RawFeature> features;
    // The node ids stay with the points because joinChains matches the ends of ways by id, not by
    // comparing coordinates.
    std::vector<std::vector<std::pair<osmium::object_id_type, LonLat>>> coastline;

    void way(const osmium::Way& way) {
        if (is(way.tags()["natural"], {"coastline"})) {
            auto& chain = coastline.emplace_back();
            for (const auto& node : way.nodes()) {
                // An extract may name nodes that it does not contain. Those have no valid location
                // and are skipped, so a chain can begin or end short of its way's real end.
                if (node.location().valid()) chain.emplace_back(node.ref(), LonLat{node.lon(), node.lat()});
            }
            // Coastline is handled here only, so a highway tag on the same way adds no street.
            return;
        }
        const auto featureClass = lineClass(way.tags());
        if (!featureClass) return;
        std::vector<LonLat> line;
        for (const auto& node : way.nodes()) {
            if (node.location().valid()) line.push_back({node.lon(), node.lat()});
        }
        // One located node, or none, makes no line, and the steps that follow count on at least
        // two points.
        if (line.size() >= 2) features.push_back({*featureClass, false, {std::move(line)}});
    }

    void area(const osmium::Area& area) {
        // "natural" is among the filter keys in main, so a closed coastline way also comes back as
        // an area. way() has already stored it for the sea, and leaving here keeps its other tags
        // from turning it into a second shape.
        if (is(area.tags()["natural"], {"coastline"})) return;
        const auto featureClass = areaClass(area.tags());
        if (!featureClass) return;
        RawFeature feature{*featureClass, true, {}};
        // Each outer ring is followed by its own holes in one flat list. A multipolygon with two
        // outers, the first with one hole, gives outer, hole, outer.
        for (const auto& outer : area.outer_rings()) {
            feature.rings.push_back(ring(outer));
            for (const auto& inner : area.inner_rings(outer)) feature.rings.push_back(ring(inner));
        }
        if (!feature.rings.empty()) features.push_back(std::move(feature));
    }

private:
    // A template because outer and inner rings are different types in the library, though both are
    // walked as node lists.
    template <class Ring>
    static std::vector<LonLat> ring(const Ring& nodes) {
        std::vector<LonLat> points;
        for (const auto& node : nodes) {
            if (node.location().valid()) points.push_back({node.lon(), node.lat()});
        }
        return points;
    }
};

// --- The sea, from the coastline: land lies left of a coastline way, water right.

struct Box {
    // Degrees with y growing northwards, so top is greater than bottom. In WorldRect it is the
    // other way round.
    double left, bottom, right, top;
};

// Position along the box's edge, clockwise from its top-left corner.
double perimeterPosition(const Box& box, const LonLat& p) {
    // On a box 4 wide and 2 high the corners lie at 0, 4, 6 and 10, and the full round is 12. A
    // point halfway down the right edge is at 4 + 1 = 5. A point off the edge counts as on the
    // nearest side, and at a corner the tie goes to top, then right, then bottom, which puts the
    // top-left corner at 0 and not at 12.
    const double width = box.right - box.left;
    const double height = box.top - box.bottom;
    const double toLeft = std::abs(p.x - box.left);
    const double toRight = std::abs(p.x - box.right);
    const double toTop = std::abs(p.y - box.top);
    const double toBottom = std::abs(p.y - box.bottom);
    const double nearest = std::min({toLeft, toRight, toTop, toBottom});
    if (nearest == toTop) return p.x - box.left;
    if (nearest == toRight) return width + (box.top - p.y);
    if (nearest == toBottom) return 2 * width + height - (p.x - box.left);
    return 2 * width + 2 * height - (p.y - box.bottom);
}

// The point of the box's nearest edge to `p`, and the point straight out from it on the edge of
// `outer`, a box around `box`.
std::pair<LonLat, LonLat> carryToEdge(const Box& box, const Box& outer, const LonLat& p) {
    // With a box from 0 to 10 both ways and `outer` from -1 to 11, the point (3, 9.5) is nearest
    // the top, so the result is (3, 10) and (3, 11). Ties are settled in the same order as in
    // perimeterPosition.
    const double toLeft = std::abs(p.x - box.left);
    const double toRight = std::abs(p.x - box.right);
    const double toTop = std::abs(p.y - box.top);
    const double toBottom = std::abs(p.y - box.bottom);
    const double nearest = std::min({toLeft, toRight, toTop, toBottom});
    if (nearest == toTop) return {{p.x, box.top}, {p.x, outer.top}};
    if (nearest == toRight) return {{box.right, p.y}, {outer.right, p.y}};
    if (nearest == toBottom) return {{p.x, box.bottom}, {p.x, outer.bottom}};
    return {{box.left, p.y}, {outer.left, p.y}};
}

// Joins coastline ways that meet end to start into chains; closed chains come out closed.
std::vector<std::vector<LonLat>> joinChains(
    std::vector<std::vector<std::pair<osmium::object_id_type, LonLat>>> ways) {
    // Each unused way starts a chain, which then takes up further ways at either end. Ways are
    // joined only end to start and never reversed, because their direction tells on which side the
    // water lies.
    std::vector<std::vector<std::pair<osmium::object_id_type, LonLat>>> chains;
    std::vector<bool> used(ways.size(), false);
    for (std::size_t i = 0; i < ways.size(); ++i) {
        // Ways of fewer than two nodes are passed over, here and in the inner loop, since an empty
        // one has no front or back to compare.
        if (used[i] || ways[i].size() < 2) continue;
        used[i] = true;
        auto chain = ways[i];
        bool grew = true;
        // The ways come in no particular order, so the search is repeated until a whole pass adds
        // nothing. A chain whose two ends are the same node is closed and needs no more.
        while (grew && chain.front().first != chain.back().first) {
            grew = false;
            for (std::size_t j = 0; j < ways.size(); ++j) {
                if (used[j] || ways[j].size() < 2) continue;
                if (ways[j].front().first == chain.back().first) {
                    // The shared node is already in the chain and is left out of the addition:
                    // 1-2-3 and 3-4 give 1-2-3-4. Joining at the front drops the way's last node
                    // for the same reason.
                    chain.insert(chain.end(), ways[j].begin() + 1, ways[j].end());
                } else if (ways[j].back().first == chain.front().first) {
                    chain.insert(chain.begin(), ways[j].begin(), ways[j].end() - 1);
                } else {
                    continue;
                }
                used[j] = true;
                grew = true;
            }
        }
        chains.push_back(std::move(chain));
    }
    std::vector<std::vector<LonLat>> result;
    for (const auto& chain : chains) {
        auto& points = result.emplace_back();
        for (const auto& node : chain) points.push_back(node.second);
    }
    return result;
}

// The sea as even-odd rings: open chains are carried to the data's edge, then straight out to
// a box a degree around it, and closed along that box clockwise (water on the right), so the
// sea goes on past the edge of the data; closed chains are islands, holes in the sea.
std::vector<std::vector<LonLat>> buildSea(const std::vector<std::vector<LonLat>>& chains, const Box& data) {
    const Box box{data.left - 1, data.bottom - 1, data.right + 1, data.top + 1};
    struct Open {
        std::vector<LonLat> points;
        double start;
        double end;
    };
    std::vector<Open> open;
    std::vector<std::vector<LonLat>> rings;
    std::vector<std::vector<LonLat>> islands;
    for (const auto& chain : chains) {
        // A closed chain needs at least three different points and the first one repeated. The
        // exact comparison works because joinChains ends a closed chain with the very node it
        // began with.
        const bool closed =
            chain.size() > 3 && chain.front().x == chain.back().x && chain.front().y == chain.back().y;
        if (closed) {
            islands.push_back(chain);
            continue;
        }
        Open piece{chain, 0, 0};
        const auto [entry, entryOutside] = carryToEdge(data, box, chain.front());
        const auto [exit, exitOutside] = carryToEdge(data, box, chain.back());
        // The piece now runs from the outer box to the data's edge, along the coast, to the data's
        // edge again and back out to the outer box. Both ends therefore have a position along the
        // same perimeter.
        piece.points.insert(piece.points.begin(), {entryOutside, entry});
        piece.points.push_back(exit);
        piece.points.push_back(exitOutside);
        piece.start = perimeterPosition(box, piece.points.front());
        piece.end = perimeterPosition(box, piece.points.back());
        open.push_back(std::move(piece));
    }
    const double width = box.right - box.left;
    const double height = box.top - box.bottom;
    const double perimeter = 2 * (width + height);
    const std::array<std::pair<double, LonLat>, 4> corners{{{0, {box.left, box.top}},
                                                            {width, {box.right, box.top}},
                                                            {width + height, {box.right, box.bottom}},
                                                            {2 * width + height, {box.left, box.bottom}}}};
    // The clockwise way from one position to another, past the top-left corner if need be: on a
    // perimeter of 24, from 20 to 3 is -17 + 24 = 7.
    const auto ahead = [&](double from, double to) {
        double d = to - from;
        while (d < 0) d += perimeter;
        return d;
    };
    std::vector<bool> used(open.size(), false);
    // Each round builds one sea ring from the chains not used yet, so several separate stretches
    // of sea give several rings.
    for (std::size_t first = 0; first < open.size(); ++first) {
        if (used[first]) continue;
        std::vector<LonLat> ring;
        std::size_t current = first;
        for (;;) {
            used[current] = true;
            ring.insert(ring.end(), open[current].points.begin(), open[current].points.end());
            // The chain whose start comes next going clockwise from this one's end.
            std::size_t next = first;
            // The ring's own start is the goal unless an unused chain starts sooner. With this
            // chain ending at 5 and the ring starting at 20, a chain starting at 8 is taken, 3
            // ahead against 15. Passing it by would run the ring across that chain's land.
            double best = ahead(open[current].end, open[first].start);
            for (std::size_t j = 0; j < open.size(); ++j) {
                if (used[j]) continue;
                const double d = ahead(open[current].end, open[j].start);
                if (d < best) {
                    best = d;
                    next = j;
                }
            }
            // The corners passed on the way there.
            std::vector<std::pair<double, LonLat>> passed;
            // Without the corners the ring would cut straight across the box. They are sorted by
            // distance from the chain's end because the walk may wrap: on the 4 by 2 box, going
            // from 9 to 3 passes the corner at 10 first and then the one at 0.
            for (const auto& corner : corners) {
                const double d = ahead(open[current].end, corner.first);
                if (d > 0 && d < best) passed.emplace_back(d, corner.second);
            }
            std::sort(passed.begin(), passed.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& corner : passed) ring.push_back(corner.second);
            // The ring is back at its first chain. Its first point is not repeated at the end;
            // clipRing takes rings in either form.
            if (next == first) break;
            current = next;
        }
        rings.push_back(std::move(ring));
    }
    // When no coastline leaves the data there is only open sea around the islands. The whole box
    // becomes the outer ring, for otherwise the even-odd fill would paint the islands themselves
    // as sea.
    if (open.empty() && !islands.empty()) {
        rings.push_back(
            {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}});
    }
    rings.insert(rings.end(), islands.begin(), islands.end());
    return rings;
}

// --- Bands and tiles

struct BandSpec {
    // `level` is the zoom the shapes are simplified for, `tileZoom` sets the grid they are cut
    // into: 2^tileZoom tiles on each side of the world.
    int level;
    int tileZoom;
};
// The coarsest band must come first, because main gives the first band no region and so lets it
// cover everything. The third, {16, 15}, has level 16 detail in tiles of zoom 15, 32768 to a side.
constexpr std::array<BandSpec, 4> bandSpecs{{{12, 12}, {14, 14}, {16, 15}, {18, 16}}};

std::vector<WorldPoint> projected(const std::vector<LonLat>& ring) {
    std::vector<WorldPoint> points;
    points.reserve(ring.size());
    // project takes the latitude first, hence y before x. From here on y grows southwards.
    for (const LonLat& p : ring) points.push_back(WebMercator::project({p.y, p.x}));
    return points;
}

// The first point seeds the bounds, so `points` must not be empty; the callers see to that.
WorldRect boundsOf(const std::vector<WorldPoint>& points) {
    WorldRect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const WorldPoint& p : points) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.right = std::max(bounds.right, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

WorldRect united(const WorldRect& a, const WorldRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The tiles of a band's zoom, by column and row, over a rectangle of the world.
struct TileSpan {
    // Both ends are included, so a span of one tile has equal first and last numbers.
    long firstX, firstY, lastX, lastY;

    bool holds(long x, long y) const { return x >= firstX && x <= lastX && y >= firstY && y <= lastY; }
};

// With 4 tiles a side, 0.6 lies in tile 2, while 1.0 would give 4 and is held to 3. The clamping
// also takes in rectangles that a margin has pushed past the edge of the world.
TileSpan tilesMeeting(const WorldRect& rect, double tiles) {
    const auto index = [tiles](double world) {
        return std::clamp(static_cast<long>(std::floor(world * tiles)), 0L, static_cast<long>(tiles) - 1);
    };
    return {index(rect.left), index(rect.top), index(rect.right), index(rect.bottom)};
}

// The features simplified for the band's level and clipped to each tile they reach: a tile
// holds what lies in its square grown by BaseMapFile::tileMargin of its side, so that a
// drawing of the square finds every line and outline that shows in it and none of the cuts.
// The first band covers everything; the others every tile of `region` (empty ones too), and
// the first band's tiles stand in beyond it, where there is only sea and land.
BaseMapBand makeBand(const BandSpec& levels, const std::vector<RawFeature>& features,
                     const std::optional<WorldRect>& region) {
    // Half of `smallest`: leaving out points may shift an outline by about half a point at this
    // level.
    const double tolerance = 0.5 / WebMercator::scale(levels.level);
    const double smallest = 1.0 / WebMercator::scale(levels.level);  // areas under a point go
    const double tiles = std::exp2(levels.tileZoom);
    const double side = 1.0 / tiles;
    const double margin = side * BaseMapFile::tileMargin;
    // Neighbouring squares overlap by the margin on each side, so a shape near a shared edge is
    // stored in both tiles.
    const auto square = [&](long x, long y) {
        return WorldRect{static_cast<double>(x) * side - margin, static_cast<double>(y) * side - margin,
                         static_cast<double>(x + 1) * side + margin,
                         static_cast<double>(y + 1) * side + margin};
    };
    // Tiles by column and row. The map's ordering also fixes the order in the file, column after
    // column.
    std::map<std::pair<long, long>, BaseMapTile> buckets;
    std::optional<TileSpan> span;
    if (region) {
        span = tilesMeeting(*region, tiles);
        // A tile more on every side, for the lines drawn across the region's edge.
        span->firstX = std::max(0L, span->firstX - 1);
        span->firstY = std::max(0L, span->firstY - 1);
        span->lastX = std::min(static_cast<long>(tiles) - 1, span->lastX + 1);
        span->lastY = std::min(static_cast<long>(tiles) - 1, span->lastY + 1);
        // Creating the entries now gives even a tile without features its bounds. Without a
        // region, a tile exists only once a piece falls into it.
        for (long y = span->firstY; y <= span->lastY; ++y) {
            for (long x = span->firstX; x <= span->lastX; ++x) buckets[{x, y}].bounds = square(x, y);
        }
    }
    for (const RawFeature& raw : features) {
        if (levels.level < firstLevel(raw.featureClass)) continue;
        std::vector<std::pair<std::vector<WorldPoint>, WorldRect>> rings;
        for (const auto& ring : raw.rings) {
            const std::vector<WorldPoint> points = projected(ring);
            std::vector<WorldPoint> kept;
            for (std::size_t index : peregra::platform::maps::simplifyPath(points, tolerance)) {
                kept.push_back(points[index]);
            }
            // A closed ring needs three corners and the repeated first point. One that
            // simplification leaves with fewer has no inside any more.
            if (kept.size() < (raw.area ? 4U : 2U)) continue;
            const WorldRect ringBounds = boundsOf(kept);
            // Both sides must be under a point, so a long thin shape stays. Rings are judged one
            // by one: a tiny courtyard goes while its building remains, now filled.
            if (raw.area && ringBounds.right - ringBounds.left < smallest &&
                ringBounds.bottom - ringBounds.top < smallest) {
                continue;
            }
            rings.emplace_back(std::move(kept), ringBounds);
        }
        if (rings.empty()) continue;
        WorldRect bounds = rings[0].second;
        for (const auto& ring : rings) bounds = united(bounds, ring.second);
        // The bounds grow by the margin because the squares do. With 4 tiles a side and a margin
        // of 0.02, a line at x = 0.51 lies in column 2 but also in the square of column 1, which
        // reaches to 0.52; 0.51 - 0.02 = 0.49 finds it.
        const TileSpan reach = tilesMeeting(
            {bounds.left - margin, bounds.top - margin, bounds.right + margin, bounds.bottom + margin},
            tiles);
        for (long y = reach.firstY; y <= reach.lastY; ++y) {
            for (long x = reach.firstX; x <= reach.lastX; ++x) {
                if (span && !span->holds(x, y)) continue;
                const WorldRect cut = square(x, y);
                BaseMapFeature piece{raw.featureClass, raw.area, {}};
                for (const auto& [points, ringBounds] : rings) {
                    if (!ringBounds.intersects(cut)) continue;
                    if (raw.area) {
                        // Each ring is clipped alone, and the even-odd fill still comes out right.
                        // For a tile wholly inside a hole, outer and inner ring both become the
                        // full square and cancel out.
                        std::vector<WorldPoint> clipped = peregra::basemap::clipRing(points, cut);
                        if (!clipped.empty()) piece.rings.push_back(std::move(clipped));
                    } else {
                        for (auto& part : peregra::basemap::clipLine(points, cut))
                            piece.rings.push_back(std::move(part));
                    }
                }
                // This has to come before the lookup below, which would create an empty tile.
                if (piece.rings.empty()) continue;
                BaseMapTile& tile = buckets[{x, y}];
                tile.bounds = cut;
                tile.features.push_back(std::move(piece));
            }
        }
    }
    BaseMapBand band{levels.level, levels.tileZoom, {}};
    // The sort is stable, so features of one class keep the order in which they were collected.
    for (auto& entry : buckets) {
        // Drawn in class order within a tile too.
        std::stable_sort(
            entry.second.features.begin(), entry.second.features.end(),
            [](const BaseMapFeature& a, const BaseMapFeature& b) { return a.featureClass < b.featureClass; });
        band.tiles.push_back(std::move(entry.second));
    }
    return band;
}

}  // namespace

// Reads the extract twice, first for its relations and then for everything else, builds the sea
// and the bands, and writes the result in one go. Exits with 2 for wrong usage and 1 for a
// failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: peregra-basemap INPUT.osm.pbf OUTPUT\n");
        return 2;
    }
    try {
        const osmium::io::File input{argv[1]};
        osmium::TagsFilter filter{false};
        // These are the keys areaClass looks at. A key added there must be added here too, or
        // objects that carry only that key are never assembled into areas.
        for (const char* key : {"building", "natural", "water", "waterway", "landuse", "leisure", "harbour",
                                "highway", "place"}) {
            filter.add_rule(true, key);
        }
        osmium::area::Assembler::config_type config;
        osmium::area::MultipolygonManager<osmium::area::Assembler> areas{config, filter};
        // The manager must know which ways belong to which relation before the ways pass by, so
        // this read comes before the main one.
        osmium::relations::read_relations(input, areas);

        using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        Index index;
        osmium::handler::NodeLocationsForWays<Index> locations{index};
        // A way whose node is absent from the extract would otherwise stop the conversion with an
        // exception. The collector checks each location for validity instead.
        locations.ignore_errors();
        Collector collector;
        osmium::io::Reader reader{input, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way |
                                             osmium::osm_entity_bits::relation};
        const osmium::Box header = reader.header().box();
        // The order of the handlers matters: `locations` notes the nodes and fills in each way's
        // coordinates before the collector and the area assembly see that way. Finished areas
        // arrive in buffers of their own and are passed to the same collector.
        osmium::apply(reader, locations, collector,
                      areas.handler([&collector](osmium::memory::Buffer&& buffer) {
                          osmium::apply(buffer, collector);
                      }));
        reader.close();

        // The box the sea is closed along: the extract's, grown to hold every coastline node.
        Box box{header.bottom_left().lon(), header.bottom_left().lat(), header.top_right().lon(),
                header.top_right().lat()};
        // A reversed box, so that the first node sets all four sides: a node at 7, 43 gives
        // min(180, 7) = 7 and max(-180, 7) = 7. With no coastline either, it stays reversed and is
        // left out of the region below.
        if (!header.valid()) box = {180, 90, -180, -90};
        for (const auto& way : collector.coastline) {
            for (const auto& node : way) {
                box.left = std::min(box.left, node.second.x);
                box.right = std::max(box.right, node.second.x);
                box.bottom = std::min(box.bottom, node.second.y);
                box.top = std::max(box.top, node.second.y);
            }
        }
        std::size_t seaRings = 0;
        if (!collector.coastline.empty()) {
            RawFeature sea{BaseMapClass::sea, true, buildSea(joinChains(collector.coastline), box)};
            seaRings = sea.rings.size();
            collector.features.insert(collector.features.begin(), std::move(sea));
        }

        // The region the finer bands cover: the extract's box and every feature but the sea.
        std::optional<WorldRect> region;
        // The first rectangle becomes the region as it is. Starting from a zero rectangle would
        // stretch the region to the corner of the world.
        const auto include = [&region](const WorldRect& rect) {
            region = region ? united(*region, rect) : rect;
        };
        if (box.left <= box.right && box.bottom <= box.top) {
            include(boundsOf(
                {WebMercator::project({box.top, box.left}), WebMercator::project({box.bottom, box.right})}));
        }
        for (const RawFeature& feature : collector.features) {
            // The sea reaches a degree beyond the data, and counting it would fill the finer bands
            // with tiles far outside the extract.
            if (feature.featureClass == BaseMapClass::sea) continue;
            for (const auto& ring : feature.rings) {
                if (!ring.empty()) include(boundsOf(projected(ring)));
            }
        }
        std::vector<BaseMapBand> bands;
        std::size_t tileCount = 0;
        for (const BandSpec& levels : bandSpecs) {
            // `bands` is empty only on the first round, so just the coarsest band is made without
            // a region.
            bands.push_back(makeBand(levels, collector.features, bands.empty() ? std::nullopt : region));
            tileCount += bands.back().tiles.size();
        }
        // The whole file is built in memory before the output is opened, so a conversion that
        // fails leaves an existing file as it was.
        const std::string bytes = BaseMapFile::write(bands);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check flushes what is still buffered, so a full disk is noticed here
        // and not lost in the destructor.
        out.close();
        if (!out) {
            std::fprintf(stderr, "peregra-basemap: cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("peregra-basemap: %zu features, %zu sea rings, %zu tiles, %zu bytes\n",
                    collector.features.size(), seaRings, tileCount, bytes.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peregra-basemap: %s\n", error.what());
        return 1;
    }
    return 0;
}
