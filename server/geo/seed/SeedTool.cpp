// Builds the route server's seed places from the city's OpenStreetMap extract: the named places
// of interest of the central part of the city, their catalogue tags, address, description,
// rating, limitations and contacts, as a JSON array of place records, plus a readable summary.
//
//   peregra-seed-places --extract FILE --descriptions FILE --output FILE --summary FILE

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include "SeedRules.h"
#include "geo/LatLng.h"
#include "model/CoordinateText.h"
#include "model/DBPlace.h"

namespace {

using peregra::geo::LatLng;
using namespace peregra::geo::seed;

// The central part of the city.
constexpr double kMinLng = 7.405, kMaxLng = 7.442, kMinLat = 43.723, kMaxLat = 43.752;
// With fewer places than this, all of them become Trending.
constexpr std::size_t kTrendingCount = 12;
// A street has to be strictly nearer than this to be used.
constexpr double kStreetSearchMetres = 250;
constexpr double kDuplicateMetres = 200;

// Filled in two stages: Collector sets osm, tags, position and timestamp, and run fills in the
// rest once duplicates are gone. Collector keeps only objects that earned a tag, so tags holds a
// non-empty name, which later code reads with at().
struct Place {
    std::string osm;  // "node/123" or "way/123"
    OsmTags tags;
    LatLng position;
    std::string timestamp;
    std::vector<std::string> englishTags;
    std::string description;
    double rating = 0;
};

// One straight segment of a named way, not the whole street: a way of five located nodes gives
// four of these with the same name.
struct Street {
    std::string name;
    LatLng a, b;
};

// Copies the strings, because the object lives in a reader buffer that does not last beyond its
// handling.
OsmTags tagsOf(const osmium::OSMObject& object) {
    OsmTags tags;
    for (const auto& tag : object.tags()) tags[tag.key()] = tag.value();
    return tags;
}

// A coarse first filter; earnedTags makes the final choice. A tourism=hotel object passes here but
// is dropped there unless another tag earns it a place.
bool isPlaceOfInterest(const OsmTags& tags) {
    auto has = [&](const char* key) { return tags.count(key) > 0; };
    auto value = [&](const char* key) { return has(key) ? tags.at(key) : std::string(); };
    static const std::set<std::string> amenities{"restaurant", "cafe",    "bar",
                                                 "pub",        "theatre", "arts_centre"};
    return has("tourism") || has("historic") || amenities.count(value("amenity")) ||
           value("leisure") == "park" || value("leisure") == "garden";
}

// Receives each node and way from osmium::apply. Places are kept only inside the central box, but
// street segments are kept from the whole extract, so a place near the edge of the box can still
// find a street beyond it. The way method depends on node locations having been filled in by the
// handler that runs before this one.
class Collector : public osmium::handler::Handler {
public:
    std::vector<Place> places;
    std::vector<Street> streets;

    void node(const osmium::Node& node) {
        if (node.location().valid()) consider(node, "node/", {node.location().lat(), node.location().lon()});
    }

    // Adds the way's street segments when it is a named highway, then offers the mean position of
    // its nodes as a possible place.
    void way(const osmium::Way& way) {
        double lat = 0, lng = 0;
        int count = 0;
        const auto& nodes = way.nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // A node missing from the extract has no valid location; it is left out of both the
            // sum and the count, so the mean stays right.
            if (!nodes[i].location().valid()) continue;
            lat += nodes[i].location().lat();
            lng += nodes[i].location().lon();
            ++count;
        }
        // Without any located node there is no position, and the division below would be by zero.
        if (count == 0) return;
        const char* highway = way.tags()["highway"];
        const char* name = way.tags()["name"];
        // A tunnel runs under the place rather than past its door.
        const char* tunnel = way.tags()["tunnel"];
        // Tag lookups give a null pointer for a missing key, so each pointer is tested before use.
        // An explicit tunnel=no counts as an ordinary street.
        if (highway && name && (!tunnel || std::string_view(tunnel) == "no")) {
            for (std::size_t i = 1; i < nodes.size(); ++i) {
                // A missing node drops the segments on both sides of it; the gap is not bridged by
                // a line that no street follows.
                if (!nodes[i - 1].location().valid() || !nodes[i].location().valid()) continue;
                streets.push_back({name,
                                   {nodes[i - 1].location().lat(), nodes[i - 1].location().lon()},
                                   {nodes[i].location().lat(), nodes[i].location().lon()}});
            }
        }
        // A closed way's first node comes again at the end; its centroid counts it once.
        if (way.is_closed() && count > 1) {
            // A four-cornered building lists five nodes; taking the first one off leaves four to
            // average.
            lat -= nodes.front().location().lat();
            lng -= nodes.front().location().lon();
            --count;
        }
        // The divisor is at least 1: zero returned earlier, and the closing step runs only from 2
        // upwards.
        consider(way, "way/", {lat / count, lng / count});
    }

private:
    // Both kinds of object end here. The edges of the box belong to it, and the position test
    // comes first so that tags are copied only for objects inside.
    void consider(const osmium::OSMObject& object, const char* type, LatLng position) {
        if (position.lng < kMinLng || position.lng > kMaxLng || position.lat < kMinLat ||
            position.lat > kMaxLat)
            return;
        auto tags = tagsOf(object);
        // A non-empty result also guarantees a name and a first tag, which withoutDuplicates and
        // run rely on.
        if (!isPlaceOfInterest(tags) || earnedTags(tags).empty()) return;
        std::string stamp = object.timestamp().to_iso();  // 2015-07-12T10:03:44Z
        // The record's time carries milliseconds and no zone letter: 2015-07-12T10:03:44Z is
        // stored as 2015-07-12T10:03:44.000.
        if (!stamp.empty() && stamp.back() == 'Z') stamp.pop_back();
        // The values follow the field order of Place, so a field added or moved there has to be
        // matched here.
        places.push_back(
            {type + std::to_string(object.id()), std::move(tags), position, stamp + ".000", {}, {}, 0});
    }
};

// Works on a flat map with p at the origin. Degrees of longitude are shrunk by the cosine of the
// latitude, about 0.72 at 43.7°, so that both axes have the same scale; over the short distances
// that matter here the curve of the earth can be ignored.
double segmentMetres(const LatLng& p, const LatLng& a, const LatLng& b) {
    const double cosLat = std::cos(p.lat * std::numbers::pi / 180);
    const double ax = (a.lng - p.lng) * cosLat, ay = a.lat - p.lat;
    const double dx = (b.lng - a.lng) * cosLat, dy = b.lat - a.lat;
    const double length = dx * dx + dy * dy;
    // The fraction of the way from a to b at which the segment comes nearest to p. With a at (-1,
    // 0) and b at (3, 0) it is 4 / 16 = 0.25. Clamping keeps the point on the segment, and a
    // segment of no length uses a.
    const double t = length > 0 ? std::clamp(-(ax * dx + ay * dy) / length, 0.0, 1.0) : 0;
    // The fraction is the same in scaled and plain degrees, so the nearest point is taken in plain
    // ones.
    return peregra::geo::straightLineMetres(p, {a.lat + t * (b.lat - a.lat), a.lng + t * (b.lng - a.lng)});
}

// Starting from the search limit makes one comparison serve as both range check and minimum; with
// nothing in range the result is empty. At equal distance the street met first stays.
std::optional<std::string> nearestStreet(const LatLng& p, const std::vector<Street>& streets) {
    std::optional<std::string> best;
    double bestMetres = kStreetSearchMetres;
    for (const auto& street : streets) {
        const double metres = segmentMetres(p, street.a, street.b);
        if (metres < bestMetres) {
            bestMetres = metres;
            best = street.name;
        }
    }
    return best;
}

// Same name and same first tag close together: one place mapped twice (a node and an area);
// the one with more tags stays.
std::vector<Place> withoutDuplicates(std::vector<Place> places) {
    // The richest copy comes first and is therefore the one kept below. Ties are settled by the
    // OSM id, so the result does not depend on the order of the input.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.tags.size() != b.tags.size() ? a.tags.size() > b.tags.size() : a.osm < b.osm;
    });
    std::vector<Place> kept;
    for (auto& place : places) {
        // Compares with places already kept only. All three conditions must hold, so a café and a
        // museum of the same name both stay.
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const Place& other) {
            return other.tags.at("name") == place.tags.at("name") &&
                   earnedTags(other.tags).front() == earnedTags(place.tags).front() &&
                   peregra::geo::straightLineMetres(other.position, place.position) < kDuplicateMetres;
        });
        if (!duplicate) kept.push_back(std::move(place));
    }
    return kept;
}

// The description replaces the generated one unless it is empty, while the tags are added to those
// the place earned.
struct HandEntry {
    std::string title;  // the place's name, so that an entry cannot silently fit another object
    std::string description;
    std::vector<std::string> tags;
};

// Throws on an unreadable file, a missing required field or an unknown tag, which main turns into
// a message and exit code 1.
std::map<std::string, HandEntry> readHandEntries(const std::string& path) {
    std::ifstream in(path);
    // A stream that fails to open does not throw by itself; this names the path instead of leaving
    // a parse error.
    if (!in) throw std::runtime_error("cannot read " + path);
    const auto json = nlohmann::json::parse(in);
    std::map<std::string, HandEntry> entries;
    for (const auto& entry : json.at("places")) {
        HandEntry hand;
        hand.title = entry.at("title").get<std::string>();
        if (const auto it = entry.find("description"); it != entry.end())
            hand.description = it->get<std::string>();
        std::vector<std::string> tags;
        if (const auto it = entry.find("tags"); it != entry.end()) tags = it->get<std::vector<std::string>>();
        for (const auto& tag : tags) {
            const auto& known = catalogue();
            // A tag must match an English catalogue title exactly. Trending is in the catalogue
            // but refused here, because run gives it by rating.
            if (std::none_of(known.begin(), known.end(),
                             [&](const CatalogueTag& t) { return tag == t.english; }) ||
                tag == "Trending") {
                throw std::runtime_error(path + ": " + tag + " is not a tag a place can be given");
            }
            hand.tags.push_back(tag);
        }
        // The key has the form of Place::osm, such as "node/123"; a second entry for the same
        // object replaces the first.
        entries[entry.at("osm").get<std::string>()] = hand;
    }
    return entries;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

// 43.73123456789 becomes 43.7312346; the mean position of a way would otherwise carry long tails
// of digits.
double roundTo7(double degrees) { return std::round(degrees * 1e7) / 1e7; }

std::string markdownCell(std::string text) {
    // Steps over the backslash and the bar just written; a step of one would find the same bar
    // again and never end.
    for (std::size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2)
        text.replace(at, 1, "\\|");
    return text;
}

// Reads the extract, removes duplicates, completes each place, picks Trending and only then
// writes. Bad input throws before either output file is opened, so earlier output stays untouched.
int run(const std::map<std::string, std::string>& options) {
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations(index);
    // Ways in an extract can refer to nodes outside it. Without this the handler would throw on
    // them; Collector skips such nodes itself.
    locations.ignore_errors();
    Collector collector;
    osmium::io::Reader reader(options.at("--extract"),
                              osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
    // The order of the handlers matters: locations must put the coordinates into a way before
    // collector reads them.
    osmium::apply(reader, locations, collector);
    // Closing explicitly lets a late read error surface as an exception.
    reader.close();

    auto hand = readHandEntries(options.at("--descriptions"));
    // Only the places are moved out; the collector's streets are still needed below. Duplicates go
    // before the hand-kept entries are matched, so an entry for a dropped copy is reported as
    // unused.
    auto places = withoutDuplicates(std::move(collector.places));
    std::set<std::string> unused;
    for (const auto& [osm, entry] : hand) unused.insert(osm);
    for (auto& place : places) {
        place.rating = ratingOf(place.tags);
        place.englishTags = earnedTags(place.tags);
        // The street of the place's own address when it has one, so that the two never disagree.
        const auto tagged = place.tags.find("addr:street");
        const auto street = tagged != place.tags.end() ? std::optional<std::string>(tagged->second)
                                                       : nearestStreet(place.position, collector.streets);
        place.description = describe(place.tags, street);
        if (auto it = hand.find(place.osm); it != hand.end()) {
            if (it->second.title != place.tags.at("name")) {
                throw std::runtime_error("hand-kept entry " + place.osm + " names \"" + it->second.title +
                                         "\" but the place is \"" + place.tags.at("name") + "\"");
            }
            unused.erase(place.osm);
            if (!it->second.description.empty()) place.description = it->second.description;
            for (const auto& tag : it->second.tags) {
                // A tag the place already earned is not added twice.
                if (std::find(place.englishTags.begin(), place.englishTags.end(), tag) ==
                    place.englishTags.end()) {
                    place.englishTags.push_back(tag);
                }
            }
        }
    }
    // Catches a mistyped id or a place that has left the extract; the message names the first such
    // entry.
    if (!unused.empty())
        throw std::runtime_error("hand-kept entry for a place not in the seed: " + *unused.begin());

    // Trending: the highest ratings, ties to the OSM object named first.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        // Ratings are rounded to one decimal, so comparing them exactly finds real ties. Ids
        // compare as text, so "node/10" precedes "node/9". This is also the order of the records
        // and the summary.
        return a.rating != b.rating ? a.rating > b.rating : a.osm < b.osm;
    });
    for (std::size_t i = 0; i < places.size() && i < kTrendingCount; ++i)
        places[i].englishTags.push_back("Trending");

    nlohmann::json records = nlohmann::json::array();
    std::string summary = "| # | Title | Tags | Rating | Address | OSM |\n|---|---|---|---|---|---|\n";
    std::map<std::string, int> perTag;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& place = places[i];
        std::vector<std::string> english, russian;
        // Walking the catalogue instead of the place's own list puts hand-added tags and Trending
        // in their proper position and keeps the English and Russian lists in step.
        for (const auto& tag : catalogue()) {
            if (std::find(place.englishTags.begin(), place.englishTags.end(), tag.english) !=
                place.englishTags.end()) {
                english.push_back(tag.english);
                russian.push_back(tag.russian);
                ++perTag[tag.english];
            }
        }
        peregra::DBPlace record;
        std::string osmId = place.osm;
        // "way/123" becomes the id "osm-way-123".
        std::replace(osmId.begin(), osmId.end(), '/', '-');
        record.id = "osm-" + osmId;
        record.title = place.tags.at("name");
        record.coordinates =
            peregra::PlaceCoordinates({roundTo7(place.position.lat), roundTo7(place.position.lng)});
        record.address = addressFromTags(place.tags);
        // Falls back to a bare street name, and stays empty when no named street is in range.
        if (!record.address) record.address = nearestStreet(place.position, collector.streets);
        record.description = place.description;
        record.contacts = contactsOf(place.tags);
        record.englishTags = joined(english, ";");
        record.tags = joined(russian, ";");
        record.limitations = limitationsOf(place.tags);
        record.rating = place.rating;
        record.source = "OpenStreetMap";
        record.dateTime = place.timestamp;
        records.push_back(record.toJson());

        char rating[16];
        std::snprintf(rating, sizeof rating, "%.1f", place.rating);
        summary += "| " + std::to_string(i + 1) + " | " + markdownCell(*record.title) + " | " +
                   joined(english, ", ") + " | " + rating + " | " +
                   markdownCell(record.address.value_or("")) + " | " + place.osm + " |\n";
    }
    std::string counts = std::to_string(places.size()) + " places;";
    for (const auto& tag : catalogue())
        counts += " " + std::string(tag.english) + " " + std::to_string(perTag[tag.english]) + ",";
    // Each tag in the loop ends with a comma; the last one becomes the full stop.
    counts.back() = '.';

    std::ofstream(options.at("--output")) << records.dump(2) << "\n";
    std::ofstream(options.at("--summary"))
        << "# Seed places\n\nGenerated at build time from `data/monaco.osm.pbf` (© OpenStreetMap "
           "contributors, "
           "ODbL 1.0) by `server/geo/seed`; the rules are in `server/geo/README.md`. "
        << counts << "\n\n"
        << summary;
    std::cout << "Seed places: " << counts << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    // Takes options in pairs. A last option without its value is ignored here and then reported as
    // missing by the check below.
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    for (const char* required : {"--extract", "--descriptions", "--output", "--summary"}) {
        if (!options.count(required)) {
            std::cerr << "usage: peregra-seed-places --extract FILE --descriptions FILE --output FILE "
                         "--summary FILE\n";
            return 2;
        }
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "peregra-seed-places: " << error.what() << "\n";
        return 1;
    }
}
