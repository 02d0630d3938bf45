#include "platform/mapview/VectorBaseMap.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/foundation/Diagnostic.h"
#include "platform/mapview/MapProjection.h"
#include "platform/mapview/MapViewLog.h"

namespace peregra::platform::mapview {

namespace {

using maps::BaseMapClass;

const QColor land(244, 241, 234);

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

}  // namespace

namespace {
constexpr int tilePoints = 256;
constexpr qint64 imageCacheBytes = 96LL * 1024 * 1024;
}  // namespace

VectorBaseMap::VectorBaseMap(std::shared_ptr<const maps::BaseMapFile> file, QString attribution)
    : file_(std::move(file)), attribution_(std::move(attribution)), images_(imageCacheBytes) {
    for (const auto& band : file_->bands()) tiles_.emplace_back(band.tiles.size());
}

VectorBaseMap::~VectorBaseMap() = default;

const VectorBaseMap::TilePaths& VectorBaseMap::tile(std::size_t band, std::size_t index) {
    std::optional<TilePaths>& slot = tiles_[band][index];
    if (slot) return *slot;
    slot.emplace();
    auto features = file_->decodeTile(band, index);
    if (!features.ok()) {
        foundation::diagnostic(lcMapView(), QtWarningMsg, "Error: " + features.error());
        return *slot;
    }
    for (const maps::BaseMapFeature& feature : features.value()) {
        const auto which = static_cast<std::size_t>(feature.featureClass);
        Piece piece;
        piece.path.setFillRule(Qt::OddEvenFill);
        for (const auto& ring : feature.rings) {
            if (ring.empty()) continue;
            piece.path.moveTo(ring[0].x, ring[0].y);
            for (std::size_t i = 1; i < ring.size(); ++i) piece.path.lineTo(ring[i].x, ring[i].y);
            if (feature.area) piece.path.closeSubpath();
        }
        piece.bounds = piece.path.controlPointRect();
        (feature.area ? slot->areas[which] : slot->lines[which]).push_back(std::move(piece));
    }
    return *slot;
}

void VectorBaseMap::paint(QPainter& painter, const MapProjection& projection) {
    const QSizeF size = projection.size();
    painter.fillRect(QRectF(QPointF(0, 0), size), land);
    const int zoom = std::clamp(static_cast<int>(std::lround(projection.zoom())), 0, 22);
    const int count = 1 << zoom;
    const double tileWorld = 1.0 / count;
    const double drawnSize = tileWorld * projection.scale();
    const QRectF visible = projection.visibleWorld();
    const int firstX = std::max(0, static_cast<int>(std::floor(visible.left() / tileWorld)));
    const int lastX = std::min(count - 1, static_cast<int>(std::floor(visible.right() / tileWorld)));
    const int firstY = std::max(0, static_cast<int>(std::floor(visible.top() / tileWorld)));
    const int lastY = std::min(count - 1, static_cast<int>(std::floor(visible.bottom() / tileWorld)));
    const qreal scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Scaled by the fraction of a zoom level: smooth, and a hair wider than the tile so that
    // neighbours leave no seam.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, drawnSize != tilePoints);
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const QPointF topLeft = projection.toView({x * tileWorld, y * tileWorld});
            const double side = drawnSize + (drawnSize != tilePoints ? 0.5 : 0.0);
            painter.drawImage(QRectF(topLeft, QSizeF(side, side)), tileImage(zoom, x, y, scale));
        }
    }
}

const QImage& VectorBaseMap::tileImage(int zoom, int x, int y, qreal scale) {
    const QString key = QString("%1/%2/%3@%4").arg(zoom).arg(x).arg(y).arg(scale);
    if (const QImage* cached = images_.object(key)) return *cached;
    const int pixels = static_cast<int>(std::ceil(tilePoints * scale));
    auto image = std::make_unique<QImage>(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(scale);
    QPainter painter(image.get());
    const double tileWorld = std::exp2(-zoom);
    paintGeometry(painter, MapProjection({(x + 0.5) * tileWorld, (y + 0.5) * tileWorld}, zoom,
                                         QSizeF(tilePoints, tilePoints)));
    painter.end();
    const QImage* stored = image.get();
    const auto cost = static_cast<qint64>(image->sizeInBytes());
    images_.insert(key, image.release(), cost);
    return *stored;
}

void VectorBaseMap::paintGeometry(QPainter& painter, const MapProjection& projection) {
    const QSizeF size = projection.size();
    painter.fillRect(QRectF(QPointF(0, 0), size), land);

    const std::size_t band = file_->bandForZoom(projection.zoom());
    const QRectF visible = projection.visibleWorld();
    const maps::WorldRect view{visible.left(), visible.top(), visible.right(), visible.bottom()};
    std::vector<const TilePaths*> shown;
    const auto& entries = file_->bands()[band].tiles;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].bounds.intersects(view)) shown.push_back(&tile(band, i));
    }

    const double scale = projection.scale();
    const maps::WorldPoint center = projection.center();
    const QTransform toView(scale, 0, 0, scale, size.width() / 2 - center.x * scale,
                            size.height() / 2 - center.y * scale);
    painter.save();
    painter.setWorldTransform(toView, true);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool detailed = projection.zoom() >= 16;
    for (int c = 0; c < maps::baseMapClassCount; ++c) {
        const AreaStyle style = areaStyle(static_cast<BaseMapClass>(c));
        QPen outline(style.outline, 0.8);
        outline.setCosmetic(true);
        painter.setPen(style.outline.isValid() && detailed ? outline : QPen(Qt::NoPen));
        painter.setBrush(style.fill);
        for (const TilePaths* paths : shown) {
            for (const Piece& piece : paths->areas[c]) {
                if (piece.bounds.intersects(visible)) painter.drawPath(piece.path);
            }
        }
    }
    painter.setBrush(Qt::NoBrush);
    // Casings of all streets under the fills of all streets, so crossings join cleanly.
    for (const bool casing : {true, false}) {
        for (int c = 0; c < maps::baseMapClassCount; ++c) {
            const LineStyle style = lineStyle(static_cast<BaseMapClass>(c));
            if (casing && !style.casing.isValid()) continue;
            const double width = widthAt(style, projection.zoom());
            QPen pen(casing ? style.casing : style.fill, casing ? width + 1.5 : width, Qt::SolidLine,
                     Qt::RoundCap, Qt::RoundJoin);
            if (!style.dashes.isEmpty() && !casing) {
                pen.setCapStyle(Qt::FlatCap);
                pen.setDashPattern(style.dashes);
            }
            pen.setCosmetic(true);
            painter.setPen(pen);
            // Half the line's width, in world units, around the view.
            const double reach = width / projection.scale();
            const QRectF near = visible.adjusted(-reach, -reach, reach, reach);
            for (const TilePaths* paths : shown) {
                for (const Piece& piece : paths->lines[c]) {
                    // A straight line's rectangle may be flat: compare edges, not areas.
                    if (piece.bounds.left() <= near.right() && piece.bounds.right() >= near.left() &&
                        piece.bounds.top() <= near.bottom() && piece.bounds.bottom() >= near.top()) {
                        painter.drawPath(piece.path);
                    }
                }
            }
        }
    }
    painter.restore();
}

}  // namespace peregra::platform::mapview
