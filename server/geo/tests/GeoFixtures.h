#pragma once

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "geo/WalkingGraph.h"

namespace peregra::geo::test {

// A file in a fresh temporary directory, removed with it.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& content) {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("peregra-geo-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        path_ = dir_ / name;
        std::ofstream(path_) << content;
    }
    ~TempFile() { std::filesystem::remove_all(dir_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path dir_;
    std::filesystem::path path_;
};

// A 3 × 3 grid of nodes about 100 m apart, 1 2 3 along the bottom (south), 7 8 9 along the top:
//
//   7 ──foot── 8 ──foot── 9
//   ┆foot=no   ║trunk       │res.
//   4 ─prim─── 5 ──prim── 6
//   ┆foot=no   ╳ trunk 2–5, service access=no 3–5, motorway 1–5–9
//   1 ──foot── 2 ──foot── 3
//
// Walkable: the footways 1–2–3 and 7–8–9, residential 3–6–9, primary 4–5–6 and the trunk 8–5
// with foot=yes. Barred: the motorway, foot=no 1–4–7, the trunk 2–5 without foot=yes and the
// service road 3–5 with access=no. A short footway 60 m west of node 1 is a separate island.
constexpr double kLat0 = 43.73, kLng0 = 7.42, kStepLat = 0.0009, kStepLng = 0.00125;

inline LatLng gridNode(int id) {
    const int index = id - 1;
    return {kLat0 + (index / 3) * kStepLat, kLng0 + (index % 3) * kStepLng};
}

inline std::string gridOsm() {
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n";
    auto node = [&](int id, LatLng p) {
        xml += "<node id=\"" + std::to_string(id) + "\" version=\"1\" lat=\"" + std::to_string(p.lat) +
               "\" lon=\"" + std::to_string(p.lng) + "\"/>\n";
    };
    for (int id = 1; id <= 9; ++id) node(id, gridNode(id));
    node(10, {kLat0, kLng0 - 0.00075});
    node(11, {kLat0 + 0.0005, kLng0 - 0.00075});
    auto way = [&](int id, std::initializer_list<int> nodes,
                   std::initializer_list<std::pair<const char*, const char*>> tags) {
        xml += "<way id=\"" + std::to_string(id) + "\" version=\"1\">";
        for (int n : nodes) xml += "<nd ref=\"" + std::to_string(n) + "\"/>";
        for (const auto& [k, v] : tags) xml += std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>";
        xml += "</way>\n";
    };
    way(1, {1, 2, 3}, {{"highway", "footway"}});
    way(2, {3, 6, 9}, {{"highway", "residential"}, {"oneway", "yes"}});
    way(3, {1, 5, 9}, {{"highway", "motorway"}});
    way(4, {1, 4, 7}, {{"highway", "footway"}, {"foot", "no"}});
    way(5, {4, 5, 6}, {{"highway", "primary"}});
    way(6, {7, 8, 9}, {{"highway", "footway"}});
    way(7, {2, 5}, {{"highway", "trunk"}});
    way(8, {8, 5}, {{"highway", "trunk"}, {"foot", "yes"}});
    way(9, {3, 5}, {{"highway", "service"}, {"access", "no"}});
    way(10, {10, 11}, {{"highway", "footway"}});
    way(11, {1, 2, 5, 4, 1}, {{"building", "yes"}});
    return xml + "</osm>\n";
}

// The grid above, loaded once for the whole test program.
inline const WalkingGraph& gridGraph() {
    static const auto graph = [] {
        TempFile file("grid.osm", gridOsm());
        auto loaded = WalkingGraph::load(file.path());
        if (!loaded.ok()) throw std::runtime_error(loaded.error());
        return loaded.value();
    }();
    return *graph;
}

// The city's extract, loaded once for the whole test program.
inline const WalkingGraph& cityGraph() {
    static const auto graph = [] {
        auto loaded = WalkingGraph::load(PEREGRA_CITY_EXTRACT);
        if (!loaded.ok()) throw std::runtime_error(loaded.error());
        return loaded.value();
    }();
    return *graph;
}

}  // namespace peregra::geo::test
