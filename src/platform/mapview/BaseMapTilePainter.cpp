#include "platform/mapview/BaseMapTilePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/maps/BaseMapFile.h"

namespace peregra::platform::mapview {

namespace {

using maps::BaseMapClass;

const QColor land = BaseMapTilePainter::landColor();

struct AreaStyle {
    QColor fill;
    QColor outline;  // invalid: none
};

AreaStyle areaStyle(BaseMapClass featureClass) {
    switch (featureClass) {
        case BaseMapClass::sea:
        case BaseMapClass::water:
            return {QColor(179, 209, 220), {}};
        case BaseMapClass::green:
            return {QColor(211, 230, 196), {}};
        case BaseMapClass::sand:
            return {QColor(243, 232, 198), {}};
        case BaseMapClass::pedestrianArea:
            return {QColor(236, 232, 228), {}};
        case BaseMapClass::building:
            return {QColor(224, 218, 210), QColor(206, 198, 187)};
        default:
            return {land, {}};
    }
}

struct LineStyle {
    QColor fill;
    QColor casing;    // invalid: none
    double width;     // points at zoom 16
    double minWidth;  // points at any zoom
    QVector<qreal> dashes;
};

LineStyle lineStyle(BaseMapClass featureClass) {
    switch (featureClass) {
        case BaseMapClass::majorRoad:
            return {QColor(251, 227, 181), QColor(226, 194, 139), 10, 1.6, {}};
        case BaseMapClass::road:
            return {Qt::white, QColor(216, 207, 196), 8, 1.2, {}};
        case BaseMapClass::minorRoad:
            return {Qt::white, QColor(221, 214, 204), 6, 0.8, {}};
        case BaseMapClass::footway:
            return {QColor(190, 160, 132), {}, 1.4, 1.0, {3, 2}};
        case BaseMapClass::steps:
            return {QColor(170, 130, 100), {}, 3.5, 2.0, {0.6, 0.6}};
        default:
            return {Qt::gray, {}, 1, 1, {}};
    }
}

double widthAt(const LineStyle& style, double zoom) {
    // Streets widen with the zoom, but less than the ground does.
    return std::clamp(style.width * std::exp2((zoom - 16) * 0.75), style.minWidth, style.width * 3);
}

std::uint64_t cell(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(x) << 32) | static_cast<std::uint32_t>(y);
}

// The column and row of a file tile: its bounds are its square grown alike on every side.
std::pair<std::int64_t, std::int64_t> cellOf(const maps::WorldRect& bounds, int tileZoom) {
    const double tiles = std::exp2(tileZoom);
    return {static_cast<std::int64_t>(std::floor((bounds.left + bounds.right) / 2 * tiles)),
            static_cast<std::int64_t>(std::floor((bounds.top + bounds.bottom) / 2 * tiles))};
}

// One feature of a file tile as drawn, with the world rectangle it covers.
struct Piece {
    QRectF bounds;
    QPainterPath path;
};

// A file tile's features that reach `view` (lines by up to `reach` of the widest line), by class.
struct Pieces {
    std::array<std::vector<Piece>, maps::baseMapClassCount> areas;
    std::array<std::vector<Piece>, maps::baseMapClassCount> lines;
};

bool isDashed(BaseMapClass featureClass) { return !lineStyle(featureClass).dashes.isEmpty(); }

// A rectangle grown point by point (QRectF's union would skip a flat one, a straight line's).
struct Extent {
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;

    void take(const maps::WorldPoint& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    QRectF rect() const { return {QPointF(left, top), QPointF(right, bottom)}; }
};

// Adds to `path` the runs of the line whose segments reach `near`, each run a subpath, and
// widens `covered` by their points. With round caps and joins a stroke is the union of its
// segments' strokes, so a segment whose rectangle misses `near` paints nothing there: dropping
// it spares stroking the long stretches of a coarser file tile's streets that pass far outside
// a finer tile.
void addRunsNear(QPainterPath& path, Extent& covered, const std::vector<maps::WorldPoint>& ring,
                 const QRectF& near) {
    bool open = false;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const maps::WorldPoint& a = ring[i - 1];
        const maps::WorldPoint& b = ring[i];
        const bool reaches = std::min(a.x, b.x) <= near.right() && std::max(a.x, b.x) >= near.left() &&
                             std::min(a.y, b.y) <= near.bottom() && std::max(a.y, b.y) >= near.top();
        if (!reaches) {
            open = false;
            continue;
        }
        if (!open) {
            path.moveTo(a.x, a.y);
            covered.take(a);
            open = true;
        }
        path.lineTo(b.x, b.y);
        covered.take(b);
    }
}

Pieces piecesIn(const std::vector<maps::BaseMapFeature>& features, const QRectF& view, double reach,
                BaseMapTilePainter::Lines lines) {
    Pieces pieces;
    const QRectF near = view.adjusted(-reach, -reach, reach, reach);
    for (const maps::BaseMapFeature& feature : features) {
        Extent extent;
        for (const auto& ring : feature.rings) {
            for (const maps::WorldPoint& p : ring) extent.take(p);
        }
        // A straight line's rectangle may be flat: compare edges, not areas.
        const QRectF& against = feature.area ? view : near;
        if (extent.left > against.right() || extent.right < against.left() || extent.top > against.bottom() ||
            extent.bottom < against.top()) {
            continue;
        }
        Piece piece;
        piece.path.setFillRule(Qt::OddEvenFill);
        // A dash pattern runs on from a line's start: a line cut into runs would restart it.
        const bool cut = !feature.area && lines == BaseMapTilePainter::Lines::cutToTile &&
                         !isDashed(feature.featureClass) &&
                         !(extent.left >= near.left() && extent.right <= near.right() &&
                           extent.top >= near.top() && extent.bottom <= near.bottom());
        if (cut) {
            Extent covered;
            for (const auto& ring : feature.rings) addRunsNear(piece.path, covered, ring, near);
            if (piece.path.isEmpty()) continue;
            piece.bounds = covered.rect();
        } else {
            piece.bounds = extent.rect();
            for (const auto& ring : feature.rings) {
                if (ring.empty()) continue;
                piece.path.moveTo(ring[0].x, ring[0].y);
                for (std::size_t i = 1; i < ring.size(); ++i) piece.path.lineTo(ring[i].x, ring[i].y);
                if (feature.area) piece.path.closeSubpath();
            }
        }
        const auto which = static_cast<std::size_t>(feature.featureClass);
        (feature.area ? pieces.areas[which] : pieces.lines[which]).push_back(std::move(piece));
    }
    return pieces;
}

void drawPieces(QPainter& painter, const Pieces& pieces, int zoom, double pointsPerWorld,
                const QRectF& view) {
    const bool detailed = zoom >= 16;
    for (int c = 0; c < maps::baseMapClassCount; ++c) {
        const auto which = static_cast<std::size_t>(c);
        if (pieces.areas[which].empty()) continue;
        const AreaStyle style = areaStyle(static_cast<BaseMapClass>(c));
        QPen outline(style.outline, 0.8);
        outline.setCosmetic(true);
        painter.setPen(style.outline.isValid() && detailed ? outline : QPen(Qt::NoPen));
        painter.setBrush(style.fill);
        for (const Piece& piece : pieces.areas[which]) painter.drawPath(piece.path);
    }
    painter.setBrush(Qt::NoBrush);
    // Casings of all streets under the fills of all streets, so crossings join cleanly.
    for (const bool casing : {true, false}) {
        for (int c = 0; c < maps::baseMapClassCount; ++c) {
            const auto which = static_cast<std::size_t>(c);
            if (pieces.lines[which].empty()) continue;
            const LineStyle style = lineStyle(static_cast<BaseMapClass>(c));
            if (casing && !style.casing.isValid()) continue;
            const double width = widthAt(style, zoom);
            QPen pen(casing ? style.casing : style.fill, casing ? width + 1.5 : width, Qt::SolidLine,
                     Qt::RoundCap, Qt::RoundJoin);
            if (!style.dashes.isEmpty() && !casing) {
                pen.setCapStyle(Qt::FlatCap);
                pen.setDashPattern(style.dashes);
            }
            pen.setCosmetic(true);
            painter.setPen(pen);
            // Half the line's width, in world units, around the view.
            const double reach = width / pointsPerWorld;
            const QRectF near = view.adjusted(-reach, -reach, reach, reach);
            for (const Piece& piece : pieces.lines[which]) {
                if (piece.bounds.left() <= near.right() && piece.bounds.right() >= near.left() &&
                    piece.bounds.top() <= near.bottom() && piece.bounds.bottom() >= near.top()) {
                    painter.drawPath(piece.path);
                }
            }
        }
    }
}

}  // namespace

BaseMapTilePainter::BaseMapTilePainter(std::shared_ptr<const maps::BaseMapFile> file)
    : file_(std::move(file)) {
    for (const auto& band : file_->bands()) {
        auto& cells = index_.emplace_back();
        for (std::size_t t = 0; t < band.tiles.size(); ++t) {
            const auto [x, y] = cellOf(band.tiles[t].bounds, band.tileZoom);
            cells.emplace(cell(x, y), t);
        }
    }
}

BaseMapTilePainter::~BaseMapTilePainter() = default;

qint64 BaseMapTilePainter::pictureBytes(qreal scale) {
    const auto pixels = static_cast<qint64>(std::ceil(tilePoints * scale));
    return pixels * pixels * 4;
}

std::vector<BaseMapTilePainter::Source> BaseMapTilePainter::sourcesFor(const TileKey& key) const {
    const std::size_t band = file_->bandForZoom(key.zoom);
    const int tileZoom = file_->bands()[band].tileZoom;
    if (key.zoom >= tileZoom) {
        // The picture lies in one square of the band, or, beyond the band's region, of the first.
        for (const std::size_t b : {band, std::size_t{0}}) {
            const int shift = key.zoom - file_->bands()[b].tileZoom;
            if (shift < 0) break;
            const auto found = index_[b].find(cell(key.x >> shift, key.y >> shift));
            if (found != index_[b].end()) return {{b, found->second, false}};
            if (b == 0) break;
        }
        return {};
    }
    // The picture spans several squares of the band: each is drawn inside its own square.
    const double side = std::exp2(-key.zoom);
    const double left = key.x * side, top = key.y * side;
    const double tiles = std::exp2(tileZoom);
    std::vector<Source> sources;
    const auto& entries = file_->bands()[band].tiles;
    for (std::size_t t = 0; t < entries.size(); ++t) {
        const auto [x, y] = cellOf(entries[t].bounds, tileZoom);
        const double squareLeft = static_cast<double>(x) / tiles, squareTop = static_cast<double>(y) / tiles;
        if (squareLeft < left + side && squareLeft + 1 / tiles > left && squareTop < top + side &&
            squareTop + 1 / tiles > top) {
            sources.push_back({band, t, true});
        }
    }
    return sources;
}

BaseMapTilePainter::Picture BaseMapTilePainter::draw(const TileKey& key, Lines lines) const {
    Picture picture;
    const int pixels = static_cast<int>(std::ceil(tilePoints * key.scale));
    // Opaque (the land fills it first): a frame then copies a picture's rows instead of
    // blending each of its pixels over what lies under it.
    picture.image = QImage(pixels, pixels, QImage::Format_RGB32);
    picture.image.setDevicePixelRatio(key.scale);
    picture.image.fill(land);
    const double side = std::exp2(-key.zoom);
    const QRectF view(key.x * side, key.y * side, side, side);
    const double pointsPerWorld = tilePoints / side;
    // The widest line (a major road's casing) reaches this far beyond a piece's points.
    const double reach = (widthAt(lineStyle(BaseMapClass::majorRoad), key.zoom) + 1.5) / pointsPerWorld;

    QPainter painter(&picture.image);
    painter.setWorldTransform(
        QTransform(pointsPerWorld, 0, 0, pointsPerWorld, -key.x * tilePoints, -key.y * tilePoints));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Source& source : sourcesFor(key)) {
        auto features = file_->decodeTile(source.band, source.tile);
        if (!features.ok()) {
            picture.problems.push_back({source.band, source.tile, features.error()});
            continue;
        }
        if (source.clipped) {
            const int tileZoom = file_->bands()[source.band].tileZoom;
            const auto [x, y] = cellOf(file_->bands()[source.band].tiles[source.tile].bounds, tileZoom);
            const double square = std::exp2(-tileZoom);
            painter.setClipRect(
                QRectF(static_cast<double>(x) * square, static_cast<double>(y) * square, square, square));
        }
        drawPieces(painter, piecesIn(features.value(), view, reach, lines), key.zoom, pointsPerWorld, view);
    }
    painter.end();
    return picture;
}

}  // namespace peregra::platform::mapview
