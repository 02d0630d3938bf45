#include "Clipping.h"

#include <array>
#include <cmath>
#include <functional>

namespace peregra::basemap {

namespace {

// Liang-Barsky: the part of the segment a-b in `rect` as the parameters [enter, leave] along
// it, or false when none of it is.
bool clipSegment(const WorldPoint& a, const WorldPoint& b, const WorldRect& rect, double& enter,
                 double& leave) {
    enter = 0;
    leave = 1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const std::array<double, 4> p{-dx, dx, -dy, dy};
    const std::array<double, 4> q{a.x - rect.left, rect.right - a.x, a.y - rect.top, rect.bottom - a.y};
    for (std::size_t i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > leave) return false;
            enter = std::max(enter, t);
        } else {
            if (t < enter) return false;
            leave = std::min(leave, t);
        }
    }
    return true;
}

WorldPoint along(const WorldPoint& a, const WorldPoint& b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// One Sutherland-Hodgman pass: the polygon cut by the half-plane where `keep` holds, whose
// border `cross` finds on a segment.
std::vector<WorldPoint> cut(const std::vector<WorldPoint>& polygon,
                            const std::function<bool(const WorldPoint&)>& keep,
                            const std::function<WorldPoint(const WorldPoint&, const WorldPoint&)>& cross) {
    std::vector<WorldPoint> out;
    if (polygon.empty()) return out;
    out.reserve(polygon.size() + 4);
    WorldPoint previous = polygon.back();
    bool previousKept = keep(previous);
    for (const WorldPoint& current : polygon) {
        const bool currentKept = keep(current);
        if (currentKept != previousKept) out.push_back(cross(previous, current));
        if (currentKept) out.push_back(current);
        previous = current;
        previousKept = currentKept;
    }
    return out;
}

}  // namespace

std::vector<std::vector<WorldPoint>> clipLine(const std::vector<WorldPoint>& line, const WorldRect& rect) {
    std::vector<std::vector<WorldPoint>> parts;
    std::vector<WorldPoint> part;
    const auto finish = [&] {
        if (part.size() >= 2) parts.push_back(std::move(part));
        part.clear();
    };
    for (std::size_t i = 1; i < line.size(); ++i) {
        double enter = 0;
        double leave = 1;
        // A segment that only touches the rectangle adds nothing to a part.
        if (!clipSegment(line[i - 1], line[i], rect, enter, leave) || leave <= enter) {
            finish();
            continue;
        }
        const WorldPoint from = along(line[i - 1], line[i], enter);
        const WorldPoint to = along(line[i - 1], line[i], leave);
        // The segment goes on from where the last one left the part, or the line came back in.
        if (part.empty() || !(part.back() == from)) {
            finish();
            part.push_back(from);
        }
        part.push_back(to);
        if (leave < 1) finish();
    }
    finish();
    return parts;
}

std::vector<WorldPoint> clipRing(const std::vector<WorldPoint>& ring, const WorldRect& rect) {
    std::vector<WorldPoint> polygon = ring;
    // Closed rings repeat their first point; the passes treat every polygon as closed.
    if (polygon.size() > 1 && polygon.front() == polygon.back()) polygon.pop_back();
    const auto atX = [](double x) {
        return [x](const WorldPoint& a, const WorldPoint& b) {
            return WorldPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
        };
    };
    const auto atY = [](double y) {
        return [y](const WorldPoint& a, const WorldPoint& b) {
            return WorldPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
        };
    };
    polygon = cut(
        polygon, [&](const WorldPoint& p) { return p.x >= rect.left; }, atX(rect.left));
    polygon = cut(
        polygon, [&](const WorldPoint& p) { return p.x <= rect.right; }, atX(rect.right));
    polygon = cut(
        polygon, [&](const WorldPoint& p) { return p.y >= rect.top; }, atY(rect.top));
    polygon = cut(
        polygon, [&](const WorldPoint& p) { return p.y <= rect.bottom; }, atY(rect.bottom));
    // Twice the area: a ring that only runs along the edge covers nothing. Real pieces cover far
    // more than the file's quantum (2^-30 world) squared.
    double area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const WorldPoint& a = polygon[i];
        const WorldPoint& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (polygon.size() < 3 || std::abs(area) < 1e-24) return {};
    polygon.push_back(polygon.front());
    return polygon;
}

}  // namespace peregra::basemap
