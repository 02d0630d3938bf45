#include "platform/mapview/VectorBaseMap.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/foundation/Diagnostic.h"
#include "platform/foundation/MainQueue.h"
#include "platform/maps/BaseMapFile.h"
#include "platform/mapview/MapProjection.h"
#include "platform/mapview/MapViewLog.h"

namespace peregra::platform::mapview {

namespace {

const QColor land = BaseMapTilePainter::landColor();
constexpr int tilePoints = BaseMapTilePainter::tilePoints;
// How many levels up a stand-in is looked for: beyond that it would be a blur.
constexpr int standInLevels = 4;

}  // namespace

VectorBaseMap::VectorBaseMap(std::shared_ptr<const maps::BaseMapFile> file, QString attribution)
    : painter_(std::make_shared<const BaseMapTilePainter>(std::move(file))),
      attribution_(std::move(attribution)),
      pictures_(pictureCacheBytes) {
    // Two threads keep well ahead of a pan and leave the other cores to the rest.
    workers_.setMaxThreadCount(2);
}

VectorBaseMap::~VectorBaseMap() {
    // Pictures still on their way are dropped: the closures that would bring them find no layer.
    workers_.clear();
    workers_.waitForDone();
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
    const bool scaled = drawnSize != tilePoints;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    const double side = drawnSize + (scaled ? 0.5 : 0.0);
    const auto targetOf = [&](int x, int y) {
        return QRectF(projection.toView({x * tileWorld, y * tileWorld}), QSizeF(side, side));
    };

    std::vector<TileKey> missing;
    bool anyShown = false;
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const TileKey key{zoom, x, y, scale};
            if (const QImage* picture = pictures_.object(key)) {
                painter.drawImage(targetOf(x, y), *picture);
                anyShown = true;
            } else {
                missing.push_back(key);
            }
        }
    }
    for (const TileKey& key : missing) {
        if (drawStandIn(painter, key, targetOf(key.x, key.y))) anyShown = true;
    }
    if (!anyShown || QCoreApplication::instance() == nullptr) {
        // Nothing to show yet (a first frame, a jump): better one slow frame than an empty map.
        for (const TileKey& key : missing) {
            BaseMapTilePainter::Picture picture = painter_->draw(key);
            report(picture);
            painter.drawImage(targetOf(key.x, key.y), picture.image);
            keep(key, std::move(picture.image));
        }
        missing.clear();
    }
    lastFrameComplete_ = missing.empty();

    // What to draw next: the tiles in view, then the ring around them while all of it fits in
    // the cache with room to spare (else the ring would push out what is in view), then what
    // earlier frames (of this view or another showing the layer) still wait for.
    std::vector<Wanted> wanted;
    QSet<TileKey> asked;
    for (const TileKey& key : missing) {
        wanted.push_back({key, true});
        asked.insert(key);
    }
    const qint64 ringTiles = static_cast<qint64>(lastX - firstX + 3) * (lastY - firstY + 3);
    if (ringTiles * BaseMapTilePainter::pictureBytes(scale) <= pictureCacheBytes / 2) {
        for (int y = std::max(0, firstY - 1); y <= std::min(count - 1, lastY + 1); ++y) {
            for (int x = std::max(0, firstX - 1); x <= std::min(count - 1, lastX + 1); ++x) {
                if (x >= firstX && x <= lastX && y >= firstY && y <= lastY) continue;
                const TileKey key{zoom, x, y, scale};
                if (pictures_.contains(key)) continue;
                wanted.push_back({key, false});
                asked.insert(key);
            }
        }
    }
    for (const Wanted& earlier : wanted_) {
        if (wanted.size() >= maxWanted) break;
        if (!asked.contains(earlier.key) && !pictures_.contains(earlier.key)) wanted.push_back(earlier);
    }
    wanted_ = std::move(wanted);
    drawNext();
}

bool VectorBaseMap::drawStandIn(QPainter& painter, const TileKey& key, const QRectF& target) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    bool drawn = false;
    // The coarser levels' picture that covers the tile, the nearest first.
    for (int up = 1; up <= standInLevels && up <= key.zoom && !drawn; ++up) {
        const TileKey coarser{key.zoom - up, key.x >> up, key.y >> up, key.scale};
        if (const QImage* picture = pictures_.object(coarser)) {
            const double part = picture->width() / std::exp2(up);
            const QRectF source((key.x - (coarser.x << up)) * part, (key.y - (coarser.y << up)) * part, part,
                                part);
            painter.drawImage(target, *picture, source);
            drawn = true;
        }
    }
    // Else the finer level's pictures, coming back from a closer look, each in its quarter.
    if (!drawn && key.zoom < 22) {
        const double half = target.width() / 2;
        for (int quarter = 0; quarter < 4; ++quarter) {
            const TileKey finer{key.zoom + 1, key.x * 2 + quarter % 2, key.y * 2 + quarter / 2, key.scale};
            if (const QImage* picture = pictures_.object(finer)) {
                painter.drawImage(QRectF(target.left() + (quarter % 2) * half,
                                         target.top() + (quarter / 2) * half, half, half),
                                  *picture);
                drawn = true;
            }
        }
    }
    painter.restore();
    return drawn;
}

void VectorBaseMap::drawNext() {
    if (QCoreApplication::instance() == nullptr) return;
    for (const Wanted& wanted : wanted_) {
        if (drawing_.size() >= tilesInFlight) break;
        if (drawing_.contains(wanted.key) || pictures_.contains(wanted.key)) continue;
        drawing_.insert(wanted.key, wanted.inView);
        workers_.start([painter = painter_, key = wanted.key, layer = QPointer<VectorBaseMap>(this)] {
            auto picture = std::make_shared<BaseMapTilePainter::Picture>(painter->draw(key));
            foundation::dispatchMain([layer, key, picture] {
                if (!layer.isNull()) layer->finishDrawing(key, std::move(*picture));
            });
        });
    }
}

void VectorBaseMap::finishDrawing(const TileKey& key, BaseMapTilePainter::Picture picture) {
    const bool inView = drawing_.take(key);
    report(picture);
    if (!pictures_.contains(key)) keep(key, std::move(picture.image));
    drawNext();
    // A frame stood in for it: the next one shows it.
    if (inView) emit changed();
}

void VectorBaseMap::keep(const TileKey& key, QImage image) {
    const auto cost = static_cast<qint64>(image.sizeInBytes());
    pictures_.insert(key, new QImage(std::move(image)), cost);
}

void VectorBaseMap::report(const BaseMapTilePainter::Picture& picture) {
    for (const auto& problem : picture.problems) {
        // Once per damaged tile of the file, not once per picture that meets it.
        const QString tile = QString("%1/%2").arg(problem.band).arg(problem.tile);
        if (reported_.contains(tile)) continue;
        reported_.insert(tile);
        foundation::diagnostic(lcMapView(), QtWarningMsg, "Error: " + problem.reason);
    }
}

}  // namespace peregra::platform::mapview
