// Panning the city's base map into new ground, frame by frame at 60 frames a second.
//
//   bench_pan [--seconds S]      S seconds of frames at each zoom (5)
//
// For each of zooms 13, 15 and 17 a phone-sized map (390 x 844 points, one pixel a point) gets
// a base map of its own with nothing drawn yet, shows the city centre until the layer has
// nothing more to bring (no change for a quarter of a second), and times 100 frames of that
// view: the cached frame (its slowest frame shows the machine's own jitter). Then it pans a
// scripted path: a square spiral out of the centre at 1,000 points a second, the same on screen
// at every zoom (east 1,000, south 800, west 2,000, north 1,600, east 3,000 points, ...), so
// that each zoom keeps meeting new ground. A frame is painted every 1/60 s by the clock; between
// frames the event loop runs, as it would under a window (the cached frames are paced alike).
// Each frame's time is the paint alone, by the clock and as this thread's processor time (the
// clock's figure on a busy machine also holds the time other programs had the processor).
// Printed per zoom: the cached frame's median and slowest frame and its frames over 3x its own
// median (what the machine's jitter alone makes of a frame that does the same work each time),
// the pan's median, 95th percentile and slowest frame, the last two as multiples of the cached
// median, and the pan's frames over 2x and 3x, once by the clock and once by processor time.
// Figures are reported, never asserted.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Alternating.h"
#include "app/MainScreens.h"
#include "platform/maps/WebMercator.h"
#include "platform/mapview/MapLayer.h"
#include "platform/mapview/MapView.h"
#include "platform/ui/View.h"
#include "shell/AppSettings.h"

namespace {

namespace mapview = peregra::platform::mapview;
using peregra::platform::maps::WebMercator;
using peregra::platform::maps::WorldPoint;

constexpr double framesPerSecond = 60;
constexpr double pointsPerSecond = 1000;
constexpr int cachedFrames = 100;
const peregra::platform::maps::Coordinate cityCentre{43.7370, 7.4230};

// Runs the event loop for `milliseconds` (at least until what is due has been handled).
void runEventsFor(double milliseconds) {
    if (milliseconds <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::ceil(milliseconds)));
    loop.exec();
}

// One frame's time in milliseconds: by the clock, and on the processor by this thread (which
// leaves out the time other programs of a busy machine had the processor).
struct FrameTime {
    double wall;
    double cpu;
};

FrameTime paintFrame(mapview::MapView& map, QImage& frame) {
    FrameTime time{};
    time.wall = 1000 * peregra::bench::secondsOf([&] {
                    time.cpu = 1000 * peregra::bench::cpuSecondsOf([&] {
                                   QPainter painter(&frame);
                                   map.render(painter);
                                   painter.end();
                               });
                });
    return time;
}

// Offset in screen points from the start after `distance` points along the square spiral:
// legs east, south, west, north, ... of 1,000, 800, 2,000, 1,600, 3,000, 2,400, ... points.
QPointF spiralOffset(double distance) {
    const std::array<QPointF, 4> headings{QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1)};
    QPointF at(0, 0);
    for (int leg = 0;; ++leg) {
        const double length = leg % 2 == 0 ? 1000.0 * (leg / 2 + 1) : 800.0 * ((leg + 1) / 2);
        const QPointF heading = headings[static_cast<std::size_t>(leg % 4)];
        if (distance <= length) return at + heading * distance;
        at += heading * length;
        distance -= length;
    }
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void panAtZoom(float zoom, double seconds) {
    const std::shared_ptr<mapview::MapLayer> city = peregra::makeBaseMap(peregra::AppSettings{});
    if (!city) {
        std::fprintf(stderr, "bench_pan: no base map\n");
        std::exit(1);
    }
    mapview::MapView map(QRectF(0, 0, 390, 844),
                         mapview::CameraPosition::make(cityCentre.latitude, cityCentre.longitude, zoom));
    map.setBaseMap(city);
    QImage frame(390, 844, QImage::Format_ARGB32_Premultiplied);

    // Shown until the layer has been quiet for a quarter of a second, repainted on each change.
    QElapsedTimer quiet;
    quiet.start();
    bool changed = true;
    QObject::connect(city.get(), &mapview::MapLayer::changed, [&] { changed = true; });
    while (changed || quiet.elapsed() < 250) {
        if (changed) {
            changed = false;
            paintFrame(map, frame);
            quiet.restart();
        }
        runEventsFor(5);
    }
    // Paced like the pan, so that both meet the processor in the same state between frames.
    const auto paced = [&](int frames, const std::function<void(int)>& place, std::vector<FrameTime>& times) {
        const auto began = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            place(i);
            times.push_back(paintFrame(map, frame));
            const auto due = began + std::chrono::duration<double>((i + 1) / framesPerSecond);
            runEventsFor(
                std::chrono::duration<double, std::milli>(due - std::chrono::steady_clock::now()).count());
        }
    };
    std::vector<FrameTime> cached;
    paced(
        cachedFrames, [](int) {}, cached);

    const WorldPoint start = WebMercator::project(cityCentre);
    const double scale = WebMercator::scale(zoom);
    const int frames = static_cast<int>(std::lround(seconds * framesPerSecond));
    std::vector<FrameTime> panned;
    paced(
        frames,
        [&](int i) {
            const QPointF offset = spiralOffset(i / framesPerSecond * pointsPerSecond);
            map.setCamera(
                {WebMercator::unproject({start.x + offset.x() / scale, start.y + offset.y() / scale}), zoom});
        },
        panned);

    for (const bool wall : {true, false}) {
        const auto milliseconds = [wall](const std::vector<FrameTime>& times) {
            std::vector<double> values;
            for (const FrameTime& time : times) values.push_back(wall ? time.wall : time.cpu);
            return values;
        };
        const std::vector<double> still = milliseconds(cached);
        const std::vector<double> moving = milliseconds(panned);
        const double median = quantile(still, 0.5);
        const double p95 = quantile(moving, 0.95);
        const double slowest = *std::max_element(moving.begin(), moving.end());
        const auto over = [&](double times, const std::vector<double>& values = {}) {
            const std::vector<double>& of = values.empty() ? moving : values;
            return static_cast<long>(
                std::count_if(of.begin(), of.end(), [&](double ms) { return ms > times * median; }));
        };
        std::printf(
            "zoom %2.0f %s  cached median %5.2f ms (max %5.2f, over 3x %2ld of %d)"
            " | pan median %5.2f  p95 %6.2f (%5.2fx)  max %6.2f (%5.2fx)  over 2x %3ld, over 3x %3ld of %d\n",
            static_cast<double>(zoom), wall ? "wall" : "cpu ", median,
            *std::max_element(still.begin(), still.end()), over(3, still), cachedFrames,
            quantile(moving, 0.5), p95, p95 / median, slowest, slowest / median, over(2), over(3), frames);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_pan [--seconds S]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    peregra::platform::ui::View::setAnimationsEnabled(false);
    for (const float zoom : {13.0F, 15.0F, 17.0F}) panAtZoom(zoom, seconds);
    return 0;
}
