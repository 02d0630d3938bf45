// Encoded path decoding and map frame painting.
//
//   bench_maps                       the figures
//   bench_maps --write-path FILE     writes the 100,000-point encoded path decoded here to FILE
//                                    (bench/polyline_node.sh decodes the same text on node)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainScreens.h"
#include "platform/maps/EncodedPath.h"
#include "platform/mapview/MapLayer.h"
#include "platform/mapview/MapView.h"
#include "platform/mapview/Marker.h"
#include "platform/mapview/Polyline.h"
#include "platform/mapview/VectorBaseMap.h"
#include "platform/ui/View.h"
#include "shell/AppSettings.h"

namespace {

using peregra::platform::maps::Coordinate;
using peregra::platform::maps::EncodedPath;
namespace mapview = peregra::platform::mapview;

// A deterministic walk through the city: small steps that wander across it.
std::vector<Coordinate> cityWalk(std::size_t points) {
    std::vector<Coordinate> path;
    path.reserve(points);
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245U + 12345U;
        return static_cast<double>((state >> 8) & 0xffff) / 65535.0 - 0.5;
    };
    double latitude = 43.7350;
    double longitude = 7.4200;
    for (std::size_t i = 0; i < points; ++i) {
        latitude = std::clamp(latitude + next() * 0.0004, 43.7200, 43.7550);
        longitude = std::clamp(longitude + next() * 0.0004, 7.4000, 7.4450);
        path.push_back({latitude, longitude});
    }
    return path;
}

// A walking route as a directions service gives it: a point every metre or so, turning gently,
// about 10 km through the city for 10,000 points.
std::vector<Coordinate> walkingRoute(std::size_t points) {
    std::vector<Coordinate> path;
    path.reserve(points);
    std::uint32_t state = 777;
    const auto next = [&] {
        state = state * 1103515245U + 12345U;
        return static_cast<double>((state >> 8) & 0xffff) / 65535.0 - 0.5;
    };
    double latitude = 43.7300;
    double longitude = 7.4150;
    double heading = 0.6;
    for (std::size_t i = 0; i < points; ++i) {
        heading += next() * 0.08;
        latitude += std::cos(heading) * 0.000009;
        longitude += std::sin(heading) * 0.000012;
        if (latitude < 43.7250 || latitude > 43.7500) heading = 3.14159 - heading;
        if (longitude < 7.4050 || longitude > 7.4400) heading = -heading;
        path.push_back({latitude, longitude});
    }
    return path;
}

const std::string& encodedWalk() {
    static const std::string text = EncodedPath::encode(cityWalk(100000));
    return text;
}

void decodeWithTheCodec(benchmark::State& state) {
    const std::string& text = encodedWalk();
    for (auto _ : state) {
        auto path = EncodedPath::decode(text);
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(decodeWithTheCodec)->Unit(benchmark::kMicrosecond);

// The format's decode loop with no checks at all, into a plain array: the floor to compare with.
extern "C" std::size_t decodeTight(const char* text, std::size_t length, double* out) {
    std::size_t i = 0;
    std::size_t k = 0;
    long latitude = 0;
    long longitude = 0;
    while (i < length) {
        long result = 0;
        int shift = 0;
        int chunk;
        do {
            chunk = text[i++] - 63;
            result |= static_cast<long>(chunk & 0x1f) << shift;
            shift += 5;
        } while (chunk >= 0x20);
        latitude += (result & 1) ? ~(result >> 1) : (result >> 1);
        result = 0;
        shift = 0;
        do {
            chunk = text[i++] - 63;
            result |= static_cast<long>(chunk & 0x1f) << shift;
            shift += 5;
        } while (chunk >= 0x20);
        longitude += (result & 1) ? ~(result >> 1) : (result >> 1);
        out[k++] = static_cast<double>(latitude) * 1e-5;
        out[k++] = static_cast<double>(longitude) * 1e-5;
    }
    return k / 2;
}

void decodeWithATightLoop(benchmark::State& state) {
    const std::string& text = encodedWalk();
    for (auto _ : state) {
        // Allocated each time, as the codec allocates its result.
        std::vector<double> out(2 * (text.size() / 2 + 1));
        benchmark::DoNotOptimize(decodeTight(text.data(), text.size(), out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(decodeWithATightLoop)->Unit(benchmark::kMicrosecond);

// One frame of a phone-sized map at zoom range(0); with range(1) a 10,000-point walking route
// and 100 markers on it; with range(2) the city's base map under it, its drawn tiles kept from
// frame to frame (1) or drawn anew every frame (2, the first frame after a jump).
void paintFrame(benchmark::State& state) {
    static const std::shared_ptr<mapview::MapLayer> city = peregra::makeBaseMap(peregra::AppSettings{});
    auto* vectorCity = dynamic_cast<mapview::VectorBaseMap*>(city.get());
    const auto zoom = static_cast<float>(state.range(0));
    mapview::MapView map(QRectF(0, 0, 390, 844), mapview::CameraPosition::make(43.7350, 7.4220, zoom));
    if (state.range(2) != 0) map.setBaseMap(city);
    if (state.range(1) != 0) {
        auto path = std::make_shared<mapview::Polyline>(walkingRoute(10000));
        path->strokeWidth = 4;
        path->strokeColor = QColor::fromRgbF(0, 0, 1, 0.6F);
        map.addPolyline(path);
        const std::vector<Coordinate> spots = walkingRoute(10000);
        for (std::size_t i = 0; i < spots.size(); i += 100) {
            auto marker = std::make_shared<mapview::Marker>(spots[i]);
            marker->icon = mapview::Marker::markerImage(Qt::red);
            map.addMarker(marker);
        }
    }
    QImage frame(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (state.range(2) == 2 && vectorCity != nullptr) vectorCity->clearImageCache();
        QPainter painter(&frame);
        map.render(painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintFrame)
    ->ArgNames({"zoom", "route", "city"})
    ->ArgsProduct({{12, 17}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-path") == 0) {
        std::ofstream out(argv[2], std::ios::binary);
        out << encodedWalk();
        return out ? 0 : 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    peregra::platform::ui::View::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
